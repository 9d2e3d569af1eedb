/*
 * Checks the sound manager from its settings down to rendered samples: mixer levels and pitch,
 * source setup, fades, reversed playback, random chatter and sound values outside the list. Param
 * reads mixer parameters back by name, while Listen pulls output from a null backend to be
 * measured frame by frame. Changes reach the mixer during a game step, so a measurement keeps the
 * order change, step, pull, and first discards the frames in which levels still glide. Time scale
 * and log echo are global, which is why TearDown puts both back.
 */
#include "ui/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/scene/GameObject.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"

using namespace tv;

namespace {
using S = SoundManager::SoundList;
using D = SoundManager::Directions;
using G = AudioMixer::Group;
// Output frames per second. A probe clip made at this rate is read one clip frame per output
// frame, and the reverse test divides by it to get its reading step.
constexpr int Rate = 48000;

class SoundManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    sm = SoundManager::Instance;
    gm = GameManager::Instance;
    sdm = SaveDataManager::Instance;
    ASSERT_TRUE(sm && gm && sdm);
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Log::SetEcho(true);
  }

  // The index is not checked, so the list must reach as far as the sound asked for. That matters
  // in the last test, which cuts the list to 10.
  AudioSource* Source(S s) { return sm->SourceList[static_cast<size_t>(s)].Get(); }
  float Param(const char* name) {
    float v = 1;
    EXPECT_TRUE(AudioSystem::CurrentMixer()->GetFloat(name, v)) << name;
    return v;
  }
  // Hands this frame's changes to the mixer, then renders the next frames: the left channel.
  std::vector<float> Listen(int frames) {
    game.AudioOut().SetMode(NullAudioBackend::Modes::OnDemand);
    game.Step(1);
    const auto& buf = game.AudioOut().Pull(frames);
    std::vector<float> left(static_cast<size_t>(frames));
    // The pulled buffer holds left and right samples in turn, so the left one of frame i is at 2 *
    // i.
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = buf[static_cast<size_t>(2 * i)];
    return left;
  }
  // Every sound of the game silent, for measurements with sources of a test's own.
  void SilenceTheGame() {
    for (int i = 0; i < SoundManager::SoundCount; ++i) sm->StopSound(static_cast<S>(i));
  }
  AudioSource* ConstantSource(G group, float level) {
    auto* src = game.GetEngine().GetScene().CreateObject("Level probe")->AddComponent<AudioSource>();
    // With the same value in all samples and a loop, the output has no waveform of its own: any
    // rendered sample is the level times the gains on its way. The caller starts the source.
    src->SetClip(AudioClip::FromSamples("dc", std::vector<float>(256, level), 1, Rate));
    src->SetOutputGroup(group);
    src->SetLoop(true);
    return src;
  }

  GameHarness game;
  SoundManager* sm = nullptr;
  GameManager* gm = nullptr;
  SaveDataManager* sdm = nullptr;
};

float Linear(float db) { return AudioMixer::DecibelsToLinear(db); }

TEST_F(SoundManagerTest, MixerLevelsFollowTheSettingsOnTheParametersAndInTheOutput) {
  struct Case {
    const char* name;
    bool sound = true, music = true, effects = true, chatter = true;
    float musicVolume = 1, effectsVolume = 1;
    int pauses = 0;  // 1: paused, 2: paused and resumed
    // Expected levels in decibels, 0 being full and -80 silent. They have no defaults, so each row
    // names all four.
    float master, musicDb, effectDb, chatterDb;
  };
  const Case cases[] = {
      {.name = "all on", .master = 0, .musicDb = 0, .effectDb = 0, .chatterDb = 0},
      {.name = "sound off", .sound = false, .master = -80, .musicDb = 0, .effectDb = 0, .chatterDb = 0},
      {.name = "music slider half", .musicVolume = 0.5f, .master = 0, .musicDb = -10, .effectDb = 0, .chatterDb = 0},
      {.name = "music slider 0", .musicVolume = 0, .master = 0, .musicDb = -80, .effectDb = 0, .chatterDb = 0},
      {.name = "music off", .music = false, .master = 0, .musicDb = -80, .effectDb = 0, .chatterDb = 0},
      {.name = "music off, slider half",
       .music = false,
       .musicVolume = 0.5f,
       .master = 0,
       .musicDb = -80,
       .effectDb = 0,
       .chatterDb = 0},
      {.name = "effects slider half",
       .effectsVolume = 0.5f,
       .master = 0,
       .musicDb = 0,
       .effectDb = -10,
       .chatterDb = 0},
      {.name = "effects slider 0", .effectsVolume = 0, .master = 0, .musicDb = 0, .effectDb = -80, .chatterDb = 0},
      {.name = "effects off", .effects = false, .master = 0, .musicDb = 0, .effectDb = -80, .chatterDb = 0},
      {.name = "chatter disabled", .chatter = false, .master = 0, .musicDb = 0, .effectDb = 0, .chatterDb = -80},
      {.name = "paused", .pauses = 1, .master = -80, .musicDb = 0, .effectDb = 0, .chatterDb = 0},
      {.name = "paused and resumed", .pauses = 2, .master = 0, .musicDb = 0, .effectDb = 0, .chatterDb = 0},
      {.name = "sound off, paused and resumed",
       .sound = false,
       .pauses = 2,
       .master = -80,
       .musicDb = 0,
       .effectDb = 0,
       .chatterDb = 0},
  };
  // The game's own sounds would add to the probe's level and spoil the measurement.
  SilenceTheGame();
  const float level = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This is a plain field, written before the setters so that they find the new value when they
    // bring the levels up to date.
    sdm->PlayerSettings.RadioChatterEnabled = c.chatter;
    gm->SetSound(c.sound);
    gm->SetSoundMusic(c.music);
    gm->SetSoundEffects(c.effects);
    gm->SetSoundMusicVolume(c.musicVolume);
    gm->SetSoundEffectsVolume(c.effectsVolume);
    // TogglePause without an argument flips the state: one call pauses, two pause and resume.
    for (int i = 0; i < c.pauses; ++i) gm->TogglePause();
    EXPECT_EQ(Param("MasterVolume"), c.master);
    EXPECT_EQ(Param("MusicVolume"), c.musicDb);
    EXPECT_EQ(Param("EffectVolume"), c.effectDb);
    EXPECT_EQ(Param("RadioChatterVolume"), c.chatterDb);

    const std::pair<G, float> groups[] = {
        {G::Music, c.musicDb}, {G::Effects, c.effectDb}, {G::RadioChatter, c.chatterDb}};
    for (auto [group, db] : groups) {
      SCOPED_TRACE(AudioMixer::GroupName(group));
      AudioSource* probe = ConstantSource(group, level);
      probe->Play();
      Listen(MixerCore::RampFrames);  // level changes glide
      // The gains of the master and the group multiply. With the music slider at half, that is 0.5
      // * 1 * 10^(-10 / 20), or about 0.158.
      const float want = level * Linear(c.master) * Linear(db);
      for (float v : Listen(64)) {
        if (want == 0)
          ASSERT_EQ(v, 0.0f) << "a group at -80 dB is exactly silent";
        else
          ASSERT_NEAR(v, want, want * 1e-4f);
      }
      // Removed at once, since a probe left looping would add its level to the next group's
      // reading.
      game.GetEngine().GetScene().DestroyImmediate(&probe->GetGameObject());
    }
    // A row with a single pause ends paused, and the next row counts its toggles from a running
    // game.
    if (gm->IsPaused) gm->TogglePause();
  }
  // Half a slider is 10 dB below a full one, measured.
  EXPECT_NEAR(20 * std::log10(Linear(-10) / Linear(0)), -10, 1e-4);
}

TEST_F(SoundManagerTest, EffectPitchFollowsTheGameSpeed) {
  const std::pair<float, float> speeds[] = {{1, 1}, {2, 2}, {0, 0}};
  for (auto [scale, pitch] : speeds) {
    Time::SetTimeScale(scale);
    game.Step(1);
    EXPECT_EQ(Param("EffectPitch"), pitch) << scale;
  }
  // The last speed in the list was 0, so this pause begins at scale 0 and the resume goes back to
  // 0, not to 1.
  gm->TogglePause();
  game.Step(1);
  EXPECT_EQ(Param("EffectPitch"), 0) << "paused";
  gm->TogglePause();
  game.Step(1);
  EXPECT_EQ(Param("EffectPitch"), 0) << "resumes at the scale it paused at";
}

TEST_F(SoundManagerTest, EverySoundHasItsSourceInItsGroupAndTheMusicLoopsFromTheStart) {
  ASSERT_EQ(sm->SourceList.size(), static_cast<size_t>(SoundManager::SoundCount));
  for (int i = 0; i < SoundManager::SoundCount; ++i) {
    const S s = static_cast<S>(i);
    AudioSource* src = Source(s);
    ASSERT_NE(src, nullptr) << SoundManager::SoundName(s);
    EXPECT_NE(src->Clip(), nullptr) << SoundManager::SoundName(s);
    // The range test relies on the ten chatter values standing next to each other in the enum.
    const G want = s == S::MenuMusic                                 ? G::Music
                   : s >= S::RadioChatter1 && s <= S::RadioChatter10 ? G::RadioChatter
                                                                     : G::Effects;
    EXPECT_EQ(src->OutputGroup(), want) << SoundManager::SoundName(s);
  }
  // Engine and wind sources belong to the flight handlers and are not in SourceList, so their
  // group is checked separately. In another group the effects slider would not reach them.
  for (const Ref<FlightHandler>& ref : FlightManager::Instance->FlightHandlerList) {
    FlightHandler* fh = ref.Get();
    ASSERT_NE(fh, nullptr);
    for (AudioSource* src : {fh->EngineSource.Get(), fh->WindSource.Get()}) {
      ASSERT_NE(src, nullptr) << fh->GetGameObject().Name();
      EXPECT_EQ(src->OutputGroup(), G::Effects) << fh->GetGameObject().Name();
      EXPECT_TRUE(src->Loop());
    }
  }
  EXPECT_TRUE(Source(S::MenuMusic)->IsPlaying());
  EXPECT_TRUE(Source(S::MenuMusic)->Loop());
}

TEST_F(SoundManagerTest, FadesTakeTheirTimeOnRealTimeOneAtATime) {
  const S spray = S::WaterSpray;
  auto volume = [&] { return Source(spray)->Volume(); };
  // Turns seconds into frames at 60 per second, which takes the harness's default step to be 1/60
  // s.
  auto seconds = [&](double s) { game.Step(static_cast<int>(std::lround(s * 60))); };

  // A full fade-in takes about 3.3 s of real time, also while the game stands still.
  gm->TogglePause();
  sm->FadeInAudio(spray, 1, 1, true);
  EXPECT_TRUE(Source(spray)->IsPlaying());
  EXPECT_TRUE(Source(spray)->Loop());
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::In);
  // Fades move by 0.3 per second: 3.1 s gives 0.93, and full volume comes at 3.33 s, within the
  // 0.3 s stepped next.
  seconds(3.1);
  EXPECT_LT(volume(), 1);
  EXPECT_NEAR(volume(), 0.3f * 3.1f, 0.02f);
  seconds(0.3);
  EXPECT_EQ(volume(), 1);
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::None);
  gm->TogglePause();

  // A fade-in over a running fade-out rises from where that one got to.
  sm->FadeOutAudio(spray, true);
  seconds(1);
  EXPECT_NEAR(volume(), 0.7f, 0.02f);
  sm->FadeInAudio(spray, 1, 1, true);
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::In);
  seconds(0.5);
  // 0.7 + 0.5 * 0.3 = 0.85, whereas a fade restarted from zero would read 0.15.
  EXPECT_NEAR(volume(), 0.85f, 0.02f);

  // A second fade the same way does not add to the first.
  sm->FadeOutAudio(spray, false);
  seconds(1);
  const float from = volume();
  // The volume is about 0.55 here. Three fades adding up would bring it to 0 within the next
  // second; a single one brings it to 0.25.
  sm->FadeOutAudio(spray, false);
  sm->FadeOutAudio(spray, false);
  seconds(1);
  EXPECT_NEAR(from - volume(), 0.3f, 0.02f);

  // Playing or stopping ends a fade on the spot.
  sm->PlaySound(spray, 1, 0.4f, true);
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::None);
  seconds(0.5);
  EXPECT_EQ(volume(), 0.4f);
  sm->FadeInAudio(spray, 1, 1, true);
  sm->StopSound(spray);
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::None);
  const float stoppedAt = volume();
  seconds(0.5);
  EXPECT_EQ(volume(), stoppedAt);
  EXPECT_FALSE(Source(spray)->IsPlaying());

  // Fading out a stopped source does nothing; with StopWhenDone a faded source stops.
  sm->FadeOutAudio(spray, true);
  EXPECT_EQ(sm->GetWantedFadeDirection(spray), D::None);
  sm->PlaySound(spray, 1, 0.3f, true);
  sm->FadeOutAudio(spray, true);
  // From 0.3 the fade lasts one second: after 0.9 s the source is still playing at about 0.03, and
  // by 1.1 s it has reached 0 and stopped.
  seconds(0.9);
  EXPECT_TRUE(Source(spray)->IsPlaying());
  seconds(0.2);
  EXPECT_EQ(volume(), 0);
  EXPECT_FALSE(Source(spray)->IsPlaying());
  sm->PlaySound(spray, 1, 0.3f, true);
  sm->FadeOutAudio(spray, false);
  seconds(1.2);
  EXPECT_EQ(volume(), 0);
  EXPECT_TRUE(Source(spray)->IsPlaying()) << "without StopWhenDone it keeps playing silently";
}

// Waypoints play their chime backwards, from the end of the clip at |pitch| speed.
TEST_F(SoundManagerTest, ReversePitchPlaysTheClipBackwardsAtItsSpeed) {
  SilenceTheGame();
  // Besides letting the silenced sounds die away, this call puts the backend into on-demand mode,
  // which the direct Pull calls below depend on.
  Listen(MixerCore::RampFrames);
  const AudioClip& clip = *Source(S::WaypointCollected)->Clip();
  const int n = clip.Frames();
  const double step = static_cast<double>(clip.Frequency()) / Rate;  // clip frames per output frame
  auto* audio = game.GetEngine().GetSystem<AudioSystem>();
  for (float pitch : {-1.0f, -0.5f}) {
    sm->PlaySound(S::WaypointCollected, pitch, 1, false);
    game.Step(1);  // hands the play to the mixer
    std::vector<double> got, want;
    // The voice ends by itself when it has passed the clip's start. The cap of 4 * n frames keeps
    // one that never ends from hanging the test.
    while (audio->ActiveVoices() > 0 && got.size() < static_cast<size_t>(4 * n)) {
      got.push_back(game.AudioOut().Pull(1)[0]);
      // What the clip reversed sounds like at this speed, read the way the mixer reads it.
      const double pos = (n - 1) + pitch * step * static_cast<double>(want.size());
      const int i0 = static_cast<int>(std::floor(pos));
      const double f = pos - i0;
      // Both ends are clamped: at the first position i0 + 1 is already n, and near the clip's
      // start i0 can fall to -1.
      const double a = clip.Sample(std::max(i0, 0), 0), b = clip.Sample(std::min(i0 + 1, n - 1), 0);
      want.push_back(a + (b - a) * f);
    }
    double sg = 0, sw = 0, sgg = 0, sww = 0, sgw = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      sg += got[i], sw += want[i], sgg += got[i] * got[i], sww += want[i] * want[i], sgw += got[i] * want[i];
    }
    const double m = static_cast<double>(got.size());
    // Pearson correlation of the two signals. It ignores overall gain and offset, so only the
    // shape and timing of the samples count.
    const double corr = (sgw - sg * sw / m) / std::sqrt((sgg - sg * sg / m) * (sww - sw * sw / m));
    // Played at half speed the clip takes twice as long, so pitch -0.5 must give a ratio near 2
    // and pitch -1 a ratio near 1.
    const double ratio = m * step / n;  // of the clip's own length
    std::printf("reverse pitch=%g corr=%.4f duration_ratio=%.2f\n", pitch, corr, ratio);
    EXPECT_GE(corr, 0.99) << pitch;
    EXPECT_NEAR(ratio, 1 / -pitch, 0.005) << pitch;
  }
}

TEST_F(SoundManagerTest, ChatterIsDrawnUniformlyOnlyWhenWantedAndStopsTogether) {
  // A fixed seed makes the draws the same in each run, so the statistical check below cannot fail
  // by chance now and then.
  Random::Shared().Seed(17);
  constexpr int Draws = 5000;
  int counts[SoundManager::ChatterCount] = {};
  for (int n = 0; n < Draws; ++n) {
    sm->PlayChatter();
    int playing = 0;
    for (int i = 0; i < SoundManager::ChatterCount; ++i)
      if (Source(SoundManager::Chatter(i))->IsPlaying()) {
        ++counts[i];
        ++playing;
      }
    ASSERT_EQ(playing, 1) << "draw " << n;
    // Stopped after each draw, so that the next count finds just the newly drawn line playing.
    sm->StopChatter();
  }
  // Chi-square with 9 degrees of freedom: above 27.9 happens by chance once in a thousand.
  double chi2 = 0;
  const double expected = Draws / static_cast<double>(SoundManager::ChatterCount);
  // With 500 draws expected for each line, an exact 500 adds nothing and a count of 550 adds 50 *
  // 50 / 500 = 5.
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 27.9);

  sdm->PlayerSettings.RadioChatterEnabled = false;
  for (int n = 0; n < 100; ++n) sm->PlayChatter();
  for (int i = 0; i < SoundManager::ChatterCount; ++i)
    EXPECT_FALSE(Source(SoundManager::Chatter(i))->IsPlaying()) << "disabled";
  // Back on before the listening part, because the flag also decides the chatter group's mixer
  // level, as the level test shows.
  sdm->PlayerSettings.RadioChatterEnabled = true;

  // All ten at once, then StopChatter: the chatter group goes silent.
  SilenceTheGame();
  for (int i = 0; i < SoundManager::ChatterCount; ++i) sm->PlaySound(SoundManager::Chatter(i), 1, 1, true);
  bool heard = false;
  for (float v : Listen(4800)) heard = heard || v != 0;
  // Without this, the silence checked below would prove nothing, as the chatter might never have
  // been audible.
  EXPECT_TRUE(heard);
  sm->StopChatter();
  // Discards the frames in which the stopped voices may still be fading.
  Listen(MixerCore::RampFrames);
  for (float v : Listen(4800)) ASSERT_EQ(v, 0.0f);
}

TEST_F(SoundManagerTest, SoundsOutsideTheListAreLoggedOnceAndIgnored) {
  Log::Capture cap;
  // StarCollected has index 51, so it is a valid sound that now lies past the end of the list.
  sm->SourceList.resize(10);  // a short scene list
  for (int round = 0; round < 3; ++round) {
    sm->PlaySound(S::StarCollected, 1, 1, false);
    sm->FadeInAudio(S::StarCollected, 1, 1, false);
    sm->StopSound(static_cast<S>(SoundManager::SoundCount + 3));
    sm->AdjustSound(static_cast<S>(-1), 1, 1);
    EXPECT_EQ(sm->GetWantedFadeDirection(S::StarCollected), D::None);
  }
  int lines = 0;
  for (const LogEntry& e : cap.Entries())
    lines += e.Message.find("SourceList has no audio source") != std::string::npos;
  // The rounds make 15 calls but use only three bad values: StarCollected, SoundCount + 3 and -1.
  // The log line is limited per value, not per call or method.
  EXPECT_EQ(lines, 3) << "one line for each value";
  EXPECT_TRUE(cap.Contains(LogType::Error, "sound 51 (StarCollected; the list holds 10)"));
  sm->PlaySound(S::MenuButtonClick, 1, 1, false);  // inside the short list it still plays
  EXPECT_TRUE(Source(S::MenuButtonClick)->IsPlaying());
}

}  // namespace
