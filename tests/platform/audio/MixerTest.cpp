/*
 * Checks playback by sample values: clips filled with known numbers are rendered without a sound
 * card and compared with hand-worked output. In the fixture, a step of the engine hands over what
 * was changed on sources and mixer, and a pull from the null backend then renders it, so the order
 * of step and pull matters. Other tests drive the mixer core directly, comparing stems with the
 * master and advancing with rendering, and the last one records two identical runs to files and
 * compares their bytes. Level changes glide over MixerCore::RampFrames, which is why many tests
 * render that many frames before expecting a settled level or silence.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace tv {
namespace {

using G = AudioMixer::Group;
constexpr int Rate = 48000;

// At the default rate and pitch 1, one clip sample becomes one output frame, so expected values
// can be read straight off the clip.
std::shared_ptr<const AudioClip> MonoClip(std::vector<float> s, int rate = Rate) {
  return AudioClip::FromSamples("test", std::move(s), 1, rate);
}

// s[i] = (i + 1) / 100: every sample tells where it came from.
std::shared_ptr<const AudioClip> RampClip(int n) {
  std::vector<float> s(n);
  for (int i = 0; i < n; ++i) s[i] = (i + 1) / 100.0f;
  return MonoClip(std::move(s));
}

// An engine with the audio system on a null backend that renders only when the test pulls.
struct MixerFixture : ::testing::Test {
  // Must stay above the driver, which is constructed with a reference to it; members are built in
  // order of declaration.
  Engine engine;
  // Neither this pointer nor the next owns anything: the audio system takes the backend and the
  // engine takes the audio system.
  NullAudioBackend* out = nullptr;
  AudioSystem* audio = nullptr;
  HeadlessDriver driver{engine, 1.0 / 60.0};

  MixerFixture() {
    auto backend = std::make_unique<NullAudioBackend>(NullAudioBackend::Modes::OnDemand);
    // Taken before the move below, which leaves the unique_ptr empty.
    out = backend.get();
    audio = &engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend), Rate));
  }

  AudioSource* Source(std::shared_ptr<const AudioClip> clip, G group = G::Master, bool loop = false) {
    // Each call makes a new object in the same scene, and earlier sources stay there. A test that
    // calls this repeatedly has to let the previous source end or fade before it listens to the
    // next.
    auto* s = engine.GetScene().CreateObject("source")->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->SetOutputGroup(group);
    s->SetLoop(loop);
    return s;
  }
  // The left channel of the next frames, after handing over this frame's changes.
  std::vector<float> Listen(int frames) {
    // Without this step, a Play, Stop or volume change made just before would not yet be part of
    // what is pulled.
    driver.Step();
    const auto& buf = out->Pull(frames);
    std::vector<float> left(frames);
    for (int i = 0; i < frames; ++i) {
      // The buffer is interleaved stereo: frame i has its left sample at 2 * i and its right one
      // after it.
      left[i] = buf[2 * i];
      EXPECT_EQ(buf[2 * i], buf[2 * i + 1]) << "mono reaches both sides, frame " << i;
    }
    return left;
  }
  AudioMixer& Mixer() { return audio->Mixer(); }
};

// The values follow 10^(dB / 20), so -6 gives 10^-0.3 = 0.501187. At -80 the curve is cut to
// exactly 0, although the formula would still give 0.0001; -79.9 is above the cut and keeps its
// 0.00010116.
TEST(AudioMixerTest, DecibelsToLinear) {
  struct Case {
    float db, linear;
  };
  const Case cases[] = {{0, 1},   {-6, 0.501187f}, {-20, 0.1f},   {6, 1.995262f}, {-79.9f, 1.0116e-4f},
                        {-80, 0}, {-200, 0},       {-INFINITY, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    // The tolerance scales with the expected value, so it shrinks to zero for the silent cases and
    // they must match exactly.
    EXPECT_NEAR(AudioMixer::DecibelsToLinear(c.db), c.linear, c.linear * 1e-4f);
  }
  EXPECT_EQ(AudioMixer::DecibelsToLinear(-80), 0.0f);
}

TEST(AudioMixerTest, ParametersByName) {
  AudioMixer m;
  Log::Capture cap;
  // A value no parameter is given here, so a read that reports success without writing would show
  // up.
  float v = 123;
  EXPECT_TRUE(m.SetFloat("MusicVolume", -20));
  EXPECT_TRUE(m.GetFloat("MusicVolume", v));
  EXPECT_EQ(v, -20);
  EXPECT_TRUE(m.SetFloat("EffectPitch", 0));
  EXPECT_TRUE(m.GetFloat("EffectPitch", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(m.SetFloat("MasterVolume", -500));  // clamped to silence
  EXPECT_TRUE(m.GetFloat("MasterVolume", v));
  EXPECT_EQ(v, AudioMixer::MinDecibels);

  // Names must match exactly, including case, and the effects parameter is spelled without an s:
  // EffectVolume exists, EffectsVolume does not.
  EXPECT_FALSE(m.SetFloat("masterVolume", 0));
  EXPECT_FALSE(m.SetFloat("EffectsVolume", 0));
  EXPECT_FALSE(m.GetFloat("Volume", v));
  // NaN is refused and the old value stays, as the read of 0 below confirms.
  EXPECT_FALSE(m.SetFloat("EffectVolume", NAN));
  EXPECT_TRUE(m.GetFloat("EffectVolume", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "EffectsVolume"));
  EXPECT_EQ(AudioMixer::FindGroup("RadioChatter"), G::RadioChatter);
  EXPECT_FALSE(AudioMixer::FindGroup("Voice").has_value());
}

TEST_F(MixerFixture, GroupVolumesInDecibels) {
  struct Case {
    const char* param;
    float db;
    G group;
    float volume;
    // The clip is all ones, so the output equals the gain: -6 dB on the group with a source volume
    // of 0.5 gives 0.501187 * 0.5 = 0.2505936.
    float gain;
  };
  const Case cases[] = {
      {"MasterVolume", -6, G::Music, 1, 0.501187f},  // Master -6 dB halves everything under it
      {"MasterVolume", -6, G::Master, 1, 0.501187f},
      {"MasterVolume", -80, G::Effects, 1, 0},  // and -80 silences
      {"MusicVolume", -80, G::Music, 1, 0},
      {"MusicVolume", -80, G::Effects, 1, 1},  // other groups keep their level
      {"EffectVolume", -20, G::Effects, 1, 0.1f},
      {"EffectVolume", -20, G::Music, 0.5f, 0.5f},
      {"RadioChatterVolume", -6, G::RadioChatter, 0.5f, 0.2505936f},
      {"RadioChatterVolume", 0, G::RadioChatter, 0, 0},
  };
  auto clip = MonoClip(std::vector<float>(64, 1.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.param << " " << c.db << " into " << AudioMixer::GroupName(c.group));
    // Drops the parameter set by the previous row, so each row is measured against the defaults.
    Mixer().ClearFloats();
    ASSERT_TRUE(Mixer().SetFloat(c.param, c.db));
    Listen(MixerCore::RampFrames);  // the master glides to its new level
    AudioSource* s = Source(clip, c.group, true);
    s->SetVolume(c.volume);
    s->Play();
    // Checked from the first frame on: a voice that has just started is at its full level at once
    // and does not fade in.
    for (float v : Listen(32)) EXPECT_NEAR(v, c.gain, 1e-5f);
    s->Stop();
    // Lets the stopped source fade out completely, or its tail would be added to the next row's
    // output.
    Listen(MixerCore::RampFrames);
  }
}

TEST_F(MixerFixture, VolumeChangesGlideInsteadOfJumping) {
  AudioSource* s = Source(MonoClip(std::vector<float>(64, 1.0f)), G::Music, true);
  s->Play();
  Listen(16);
  Mixer().SetFloat("MusicVolume", -80);
  auto fade = Listen(MixerCore::RampFrames + 8);
  // A fall from 1 to 0 spread evenly over the ramp drops by 1 / RampFrames per frame; a bigger
  // step would be a jump. The eight frames past the ramp show that it arrives at exactly 0.
  for (size_t i = 1; i < fade.size(); ++i) EXPECT_LE(fade[i - 1] - fade[i], 1.0f / MixerCore::RampFrames + 1e-6f);
  EXPECT_EQ(fade.back(), 0.0f);
}

TEST_F(MixerFixture, PitchDirectionAndSpeed) {
  struct Case {
    const char* name;
    float pitch;
    // Pitch is the step through the clip per output frame, with values between samples
    // interpolated. At -0.5 playback starts on the last sample, 0.05, then gives the midpoint
    // 0.045, and needs nine frames to get back to 0.01.
    std::vector<float> expected;  // then silence
  };
  const Case cases[] = {
      {"forward", 1, {0.01f, 0.02f, 0.03f, 0.04f, 0.05f}},
      {"reversed from the end", -1, {0.05f, 0.04f, 0.03f, 0.02f, 0.01f}},
      {"double speed", 2, {0.01f, 0.03f, 0.05f}},
      {"half speed backwards", -0.5f, {0.05f, 0.045f, 0.04f, 0.035f, 0.03f, 0.025f, 0.02f, 0.015f, 0.01f}},
  };
  auto clip = RampClip(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource* s = Source(clip);
    s->SetPitch(c.pitch);
    s->Play();
    auto got = Listen(12);
    for (size_t i = 0; i < got.size(); ++i) {
      float want = i < c.expected.size() ? c.expected[i] : 0.0f;
      EXPECT_NEAR(got[i], want, 1e-6f) << "frame " << i;
    }
    // The pull that used up the clip came after this frame's step, so the source learns of its end
    // only in the next one.
    EXPECT_TRUE(s->IsPlaying());
    driver.Step();
    EXPECT_FALSE(s->IsPlaying()) << "ends in the frame after the clip ran out";
  }
}

TEST_F(MixerFixture, PitchZeroIsSilentAndHoldsItsPlace) {
  AudioSource* s = Source(RampClip(100));
  s->SetPitch(0);
  s->Play();
  for (float v : Listen(256)) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(s->IsPlaying());
  s->SetPitch(1);
  auto resumed = Listen(4);
  // Fades back in from the first sample: nothing was skipped while it stood still.
  EXPECT_NEAR(resumed[0], 0.01f / MixerCore::RampFrames, 1e-6f);
  // The fade-in gain counts from 1, so the fourth frame plays the fourth sample, 0.04, at 4 /
  // RampFrames.
  EXPECT_NEAR(resumed[3], 0.04f * 4 / MixerCore::RampFrames, 1e-6f);
}

TEST_F(MixerFixture, EffectPitchZeroStallsOnlyEffectsWithoutClicks) {
  // At 48000 Hz this is 0.1 s, which holds exactly 44 cycles of 440 Hz, so the looped tone has no
  // step of its own where it wraps.
  std::vector<float> sine(4800);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / Rate);
  auto tone = MonoClip(sine);
  AudioSource* effect = Source(tone, G::Effects, true);
  AudioSource* music = Source(RampClip(1000), G::Music, true);
  effect->Play();
  music->Play();
  Listen(100);
  // The music ran only alongside the effect; after one ramp it has faded, and the last frame heard
  // belongs to the tone alone.
  music->Stop();
  float before = Listen(MixerCore::RampFrames).back();
  // The tone must be well away from a zero crossing here, or an abrupt stop would cause no step
  // and the click check would prove nothing.
  ASSERT_GT(std::fabs(before), 0.1f);

  Mixer().SetFloat("EffectPitch", 0);
  auto stall = Listen(1000);
  stall.insert(stall.begin(), before);  // the step into the stall counts too
  float maxStep = 0;
  for (size_t i = 1; i < stall.size(); ++i) {
    ASSERT_TRUE(std::isfinite(stall[i]));
    maxStep = std::max(maxStep, std::fabs(stall[i] - stall[i - 1]));
  }
  // The tone itself moves by at most 0.5 * 2 * pi * 440 / 48000, about 0.029 per frame, so the
  // limit leaves room for it but not for a cut from full level.
  EXPECT_LT(maxStep, 0.05f) << "no click when stalling";
  // Starts one later than the ramp length because the sample from before the stall was inserted at
  // index 0.
  for (size_t i = MixerCore::RampFrames + 1; i < stall.size(); ++i) EXPECT_EQ(stall[i], 0.0f);
  EXPECT_TRUE(effect->IsPlaying());

  // Music is not an effect: it plays on at its own rate while effects stand still.
  music->Play();
  auto musicOnly = Listen(3);
  EXPECT_NEAR(musicOnly[0], 0.01f, 1e-6f);
  EXPECT_NEAR(musicOnly[2], 0.03f, 1e-6f);
  music->Stop();
  Listen(MixerCore::RampFrames);

  Mixer().SetFloat("EffectPitch", 1);
  auto back = Listen(2 * MixerCore::RampFrames);
  // Two neighbouring samples are added because a single one may fall on a zero crossing of the
  // sine.
  EXPECT_GT(std::fabs(back.back()) + std::fabs(back[back.size() - 2]), 0.0f);
}

TEST_F(MixerFixture, EffectPitchTwoDoublesOnlyTheEffectsRate) {
  Mixer().SetFloat("EffectPitch", 2);
  auto clip = RampClip(10);
  AudioSource* effect = Source(clip, G::Effects);
  effect->Play();
  auto fast = Listen(12);
  // Reading every second sample of ten gives 0.01, 0.03 up to 0.09, and the clip is over after
  // five frames.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(fast[i], (2 * i + 1) / 100.0f, 1e-6f);
  for (int i = 5; i < 12; ++i) EXPECT_EQ(fast[i], 0.0f);

  AudioSource* chatter = Source(clip, G::RadioChatter);
  chatter->Play();
  auto normal = Listen(12);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(normal[i], (i + 1) / 100.0f, 1e-6f);

  // The group's multiplier stacks on the source's own pitch.
  effect->SetPitch(0.5f);
  effect->Play();
  auto even = Listen(10);
  // The multiplier of 2 and the source's 0.5 cancel out, so every sample of the clip is heard
  // once.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(even[i], (i + 1) / 100.0f, 1e-6f);
}

TEST_F(MixerFixture, LoopingWrapsAndStopFadesOut) {
  AudioSource* s = Source(RampClip(3), G::Master, true);
  s->Play();
  auto got = Listen(7);
  const float want[] = {0.01f, 0.02f, 0.03f, 0.01f, 0.02f, 0.03f, 0.01f};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f);
  driver.Step();
  EXPECT_TRUE(s->IsPlaying());

  // Looping backwards wraps from the start to the end.
  s->SetPitch(-1);
  // The source is still playing, and Play starts it over. With a negative pitch the start is the
  // last sample, so 0.03 comes first.
  s->Play();
  got = Listen(4);
  const float back[] = {0.03f, 0.02f, 0.01f, 0.03f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], back[i], 1e-6f);

  s->Stop();
  // The source counts as stopped at once, while its voice is still heard fading in the frames
  // pulled next.
  EXPECT_FALSE(s->IsPlaying());
  auto tail = Listen(MixerCore::RampFrames + 10);
  EXPECT_GT(tail[0], 0.0f);
  for (size_t i = MixerCore::RampFrames; i < tail.size(); ++i) EXPECT_EQ(tail[i], 0.0f);
  // The voice is released only after its fade has been rendered, so this holds after the pull
  // above and not directly after Stop.
  EXPECT_EQ(audio->ActiveVoices(), 0);

  // Play after a stop starts over.
  s->SetPitch(1);
  s->Play();
  EXPECT_NEAR(Listen(1)[0], 0.01f, 1e-6f);
}

TEST_F(MixerFixture, SourcesStopWithTheirObjectAndLeaveWhenDestroyed) {
  Log::Capture cap;
  AudioSource* s = Source(MonoClip(std::vector<float>(64, 1.0f)), G::Master, true);
  s->Play();
  Listen(8);
  s->GetGameObject().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  Listen(MixerCore::RampFrames + 1);
  EXPECT_EQ(audio->ActiveVoices(), 0);
  s->Play();  // an inactive source refuses
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(cap.Contains(LogType::Warning, "disabled audio source"));

  s->GetGameObject().SetActive(true);
  s->Play();
  Listen(8);
  s->SetEnabled(false);  // a disabled component goes quiet as well
  Listen(MixerCore::RampFrames + 1);
  EXPECT_FALSE(s->IsPlaying());
  s->SetEnabled(true);
  s->Play();
  Listen(8);
  EXPECT_EQ(audio->ActiveVoices(), 1);
  // The source dies with its object, so from here on only the audio system may be asked. One
  // further frame is enough for the voice to be gone, with no full ramp needed.
  engine.GetScene().DestroyImmediate(&s->GetGameObject());
  Listen(1);
  EXPECT_EQ(audio->ActiveVoices(), 0);
}

TEST_F(MixerFixture, ClipsAtOtherRatesAreResampled) {
  AudioSource* s = Source(MonoClip({0.0f, 1.0f, 0.0f}, Rate / 2));
  s->Play();
  auto got = Listen(8);
  // The clip has half the output rate, so it advances half a sample per frame: 0, the midpoint
  // 0.5, then 1, and back down the same way.
  const float want[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f);
}

TEST(AudioSystemTest, WithoutADeviceOneShotsStillEndOnTime) {
  struct NoDevice : AudioBackend {
    // Refusing to start is what makes the system run without a device; the other members only
    // satisfy the interface.
    bool Start(int, RenderFn) override { return false; }
    void Shutdown() override {}
    int SampleRate() const override { return 0; }
    const char* Name() const override { return "none"; }
  };
  Log::Capture cap;
  // Both passes must end the one-shot at the same time, whether the backend moves the voices on or
  // there is none.
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "null backend advancing itself" : "no device");
    Engine engine;
    std::unique_ptr<AudioBackend> backend;
    if (device)
      backend = std::make_unique<NullAudioBackend>(NullAudioBackend::Modes::Advance);
    else
      backend = std::make_unique<NoDevice>();
    auto& audio = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    EXPECT_EQ(audio.HasDevice(), device);
    auto* s = engine.GetScene().CreateObject("one-shot")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::SynthesizeTone("beep", 440, 0.1f));
    s->Play();
    HeadlessDriver driver(engine, 1.0 / 60.0);
    // The beep lasts 0.1 s, or six frames of 1/60 s. After three it is halfway through, and after
    // nine it is past its end with some frames to spare.
    driver.Step(3);
    EXPECT_TRUE(s->IsPlaying());
    driver.Step(6);
    EXPECT_FALSE(s->IsPlaying());
  }
  // The capture spans both passes, and the warning belongs to the one without a device.
  EXPECT_TRUE(cap.Contains(LogType::Warning, "no output device"));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The core alone: what a backend pulls.
VoiceParams Voice(std::shared_ptr<const AudioClip> clip, G group, float volume = 1, bool loop = true) {
  VoiceParams p;
  p.Clip = std::move(clip);
  // A fixed number will do as each voice is started only once; the stop sent later for the same id
  // carries it too.
  p.Generation = 1;
  p.Playing = true;
  p.Loop = loop;
  p.Volume = volume;
  p.Group = group;
  return p;
}

TEST(MixerCoreTest, StemsCarryEachGroupAfterItsOwnGainAndTheMasterTheSum) {
  MixerCore core(Rate);
  // Master -6 dB, Music -20 dB, Effects 0 dB, RadioChatter silent.
  core.SetGroups({0.5f, 0.1f, 1.0f, 0.0f}, 1);
  core.SetVoice(1, Voice(MonoClip(std::vector<float>(64, 0.5f)), G::Music));
  core.SetVoice(2, Voice(MonoClip(std::vector<float>(64, 0.25f)), G::Effects));
  core.SetVoice(3, Voice(MonoClip(std::vector<float>(64, 1.0f)), G::RadioChatter));
  // The first half lets the master glide to its level and the second half is compared with fixed
  // values.
  const int frames = 2 * MixerCore::RampFrames;
  std::vector<float> master(frames * 2), music(frames * 2), effects(frames * 2), chatter(frames * 2);
  RenderTarget t{.Master = master.data()};
  t.Groups[static_cast<size_t>(G::Music)] = music.data();
  t.Groups[static_cast<size_t>(G::Effects)] = effects.data();
  t.Groups[static_cast<size_t>(G::RadioChatter)] = chatter.data();
  core.Render(t, frames);
  for (int i = MixerCore::RampFrames; i < frames; ++i) {  // the master has glided from 1 to 0.5
    // A stem holds its group's gain but not the master's: 0.5 * 0.1 = 0.05 for music. The master
    // is then 0.5 * (0.05 + 0.25) = 0.15, with nothing from the silent chatter.
    EXPECT_NEAR(music[2 * i], 0.05f, 1e-6f);
    EXPECT_NEAR(effects[2 * i + 1], 0.25f, 1e-6f);
    EXPECT_EQ(chatter[2 * i], 0.0f);
    EXPECT_NEAR(master[2 * i], 0.5f * (0.05f + 0.25f), 1e-6f);
  }
  EXPECT_GT(master[0], master[2 * (frames - 1)]) << "the master glides rather than jumps";
}

TEST(MixerCoreTest, AdvancingKeepsTimeLikeRendering) {
  // Voices at mixed pitches, one-shots and loops, a stop in the middle: moving them on without
  // mixing leaves every voice where rendering would, and one-shots end on the same block.
  auto clip = RampClip(5000);
  struct Case {
    float pitch;
    bool loop;
    G group;
  };
  const Case cases[] = {{1, false, G::Effects},
                        {-0.5f, false, G::Effects},
                        {1.7f, true, G::Music},
                        {-1, true, G::RadioChatter},
                        {0.3f, false, G::Master}};
  MixerCore rendered(Rate), advanced(Rate);
  for (MixerCore* core : {&rendered, &advanced}) {
    core->SetGroups({1, 1, 1, 1}, 1.5f);
    for (size_t i = 0; i < std::size(cases); ++i) {
      VoiceParams p = Voice(clip, cases[i].group, 1, cases[i].loop);
      p.Pitch = cases[i].pitch;
      // Voice ids start at 1, so id 3 below is the third case, the looping music voice.
      core->SetVoice(i + 1, p);
    }
  }
  std::vector<float> scratch(2 * 480);
  // Forty blocks of 480 make 19200 frames. The slowest one-shot needs about 5000 / 0.3 = 16667, so
  // every one of them ends within the loop.
  for (int block = 0; block < 40; ++block) {
    rendered.Render(scratch.data(), 480);
    advanced.Advance(480);
    if (block == 10) {
      for (MixerCore* core : {&rendered, &advanced}) {
        // Repeats the clip, group, loop and pitch of case three, so that Playing is the only thing
        // that changes for the voice.
        VoiceParams stop = Voice(clip, G::Music, 1, true);
        stop.Pitch = 1.7f;
        stop.Playing = false;
        core->SetVoice(3, stop);
      }
    }
    ASSERT_EQ(rendered.ActiveVoices(), advanced.ActiveVoices()) << "block " << block;
    for (uint64_t id = 1; id <= std::size(cases); ++id)
      ASSERT_EQ(rendered.FinishedGeneration(id), advanced.FinishedGeneration(id)) << "voice " << id;
  }
  // Both go on from the same place: the next block sounds the same.
  MixerCore* cores[] = {&rendered, &advanced};
  std::vector<float> a(2 * 256), b(2 * 256);
  // By now the one-shots have run out and voice 3 has been stopped, so what is compared here is
  // the loop running backwards.
  cores[0]->Render(a.data(), 256);
  cores[1]->Render(b.data(), 256);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-4f) << i;
}

TEST(NullAudioBackendTest, RecordsMasterStemsAndMarksInStepWithTheClock) {
  const auto dir = std::filesystem::temp_directory_path() / ("tv-record-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, so old files cannot pass
  // for new ones.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Each call builds its own engine, backend and mixer, so the second run inherits nothing from
  // the first but the directory.
  auto run = [&](const std::string& name) {
    Engine engine;
    auto backend = std::make_unique<NullAudioBackend>();
    NullAudioBackend* out = backend.get();
    auto& audio = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend), Rate));
    std::string error;
    // Started before the first step, so the recording and its marks count from time zero.
    EXPECT_TRUE(out->StartRecording(
        {.Master = dir / (name + ".wav"), .StemsDir = dir / name, .Marks = dir / (name + ".txt")}, &error))
        << error;
    audio.Mixer().SetFloat("MusicVolume", -80);
    auto* s = engine.GetScene().CreateObject("tone")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::SynthesizeTone("tone", 440, 0.5f, AudioClip::Waveform::Sine, 0.5f, Rate));
    s->SetOutputGroup(G::Effects);
    s->SetLoop(true);
    s->Play();
    auto* m = engine.GetScene().CreateObject("music")->AddComponent<AudioSource>();
    // Both sources play the same clip, so a difference between their stems can only come from the
    // groups.
    m->SetClip(s->Clip());
    m->SetOutputGroup(G::Music);
    m->SetLoop(true);
    m->Play();
    HeadlessDriver driver(engine, 1.0 / 60.0);
    driver.Step(30);
    AudioSystem::Mark("half second");
    driver.Step(30);
    // Called while the engine and its backend still exist, and before the files are read back
    // below.
    EXPECT_TRUE(out->FinishRecording(&error)) << error;
    return out->FramesRendered();
  };
  EXPECT_EQ(run("a"), Rate);  // sixty frames of 1/60 s: one second exactly
  run("b");
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const char* f : {".wav", "/Music.wav", "/Effects.wav", "/RadioChatter.wav", ".txt"}) {
    SCOPED_TRACE(f);
    // A file that cannot be opened reads as an empty string, and two of those would compare equal,
    // so each file must first be shown to have content.
    EXPECT_FALSE(bytes(dir / (std::string("a") + f)).empty());
    EXPECT_EQ(bytes(dir / (std::string("a") + f)), bytes(dir / (std::string("b") + f))) << "same run, same bytes";
  }
  // Thirty steps of 1/60 s put the mark at 0.5 s; the space in its name is written as an
  // underscore, which keeps the line at three words.
  EXPECT_EQ(bytes(dir / "a.txt"), "mark half_second 0.500000\n");
  auto master = AudioClip::LoadWav((dir / "a.wav").string());
  auto music = AudioClip::LoadWav((dir / "a/Music.wav").string());
  auto effects = AudioClip::LoadWav((dir / "a/Effects.wav").string());
  ASSERT_TRUE(master && music && effects);
  EXPECT_EQ(master->Channels(), 2);
  EXPECT_EQ(master->Frames(), Rate);
  float musicPeak = 0, effectsPeak = 0;
  for (float v : music->Samples()) musicPeak = std::max(musicPeak, std::fabs(v));
  for (float v : effects->Samples()) effectsPeak = std::max(effectsPeak, std::fabs(v));
  EXPECT_EQ(musicPeak, 0.0f) << "a group at -80 dB is exactly silent";
  EXPECT_NEAR(effectsPeak, 0.5f, 0.01f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
