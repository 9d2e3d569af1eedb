#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace tv {
namespace {

// SDL's dummy driver consumes sound at the real rate on its own thread, so a one-shot that
// ends proves the callback pulls the mixer.
TEST(SdlAudioTest, DummyDriverPullsTheMixerFromItsThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Engine engine;
  auto& audio = engine.AddSystem(SdlAudioBackend::CreateAudioSystem());
  ASSERT_STREQ(audio.BackendName(), "sdl");
  EXPECT_GT(audio.SampleRate(), 0);
  auto* s = engine.GetScene().CreateObject("beep")->AddComponent<AudioSource>();
  s->SetClip(AudioClip::SynthesizeTone("beep", 880, 0.05f));
  s->SetOutputGroup(AudioMixer::Group::Effects);
  s->Play();
  HeadlessDriver driver(engine);
  for (int i = 0; i < 300 && s->IsPlaying(); ++i) {
    driver.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(s->IsPlaying());
}

TEST(SdlAudioTest, NoUsableDeviceFallsBackToTheNullOutput) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log::Capture cap;
  Engine engine;
  auto& audio = engine.AddSystem(SdlAudioBackend::CreateAudioSystem());
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_STREQ(audio.BackendName(), "null");
  // One line for the player; SDL's and ALSA's reasons only at debug level.
  int lines = 0;
  for (const LogEntry& e : cap.Entries()) lines += e.Type == LogType::Debug ? 0 : 1;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "Audio: no output device; playing silently"));
  EXPECT_TRUE(cap.Contains(LogType::Debug, "falling back"));
  auto* s = engine.GetScene().CreateObject("beep")->AddComponent<AudioSource>();
  s->SetClip(AudioClip::SynthesizeTone("beep", 880, 0.05f));
  s->Play();
  HeadlessDriver(engine, 1.0 / 60.0).Step(5);
  EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
}  // namespace tv
