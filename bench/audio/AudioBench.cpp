// The mixer's cost for one 10 ms block with 56 voices at mixed pitches (realtime_factor: seconds
// of sound mixed per second of CPU, so the block's share of real time is its inverse), and the
// audio thread's underruns over 60 s of a headless flight on SDL's dummy driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/GameRun.h"
#include "app/TestFlight.h"
#include "content/scene/GameScene.h"
#include "flight/FlightManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerCore.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderBackend.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"

using namespace tv;

namespace {

// All voices are set up once before timing and loop, so each iteration mixes the same full set and
// none runs out partway through the measurement.
void MixerBlock(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  MixerCore core(48000);
  core.SetGroups({1.0f, 0.8f, 0.7f, 0.5f}, 1.3f);
  auto mono = AudioClip::SynthesizeNoise("mono", 4.0f, 3000, 0.3f, 3, 48000);
  std::vector<float> stereoSamples(2 * 48000 * 4);
  // Index i / 2 copies each mono sample to both channels of one frame: entries 6 and 7 both read
  // sample 3. The 384,000 entries thus need 192,000 mono samples, which is 4 s at 48 kHz.
  for (size_t i = 0; i < stereoSamples.size(); ++i) stereoSamples[i] = mono->Samples()[i / 2];
  auto stereo = AudioClip::FromSamples("stereo", std::move(stereoSamples), 2, 48000);
  // The fixed seed gives every repetition the same pitches, so the figures stay comparable.
  Random rng(5);
  for (int v = 0; v < voices; ++v) {
    VoiceParams p;
    // With 56 voices, v % 8 picks the stereo clip for 7 of them and the mono clip for 49; v % 5
    // below gives 12 voices a negative pitch.
    p.Clip = v % 8 == 0 ? stereo : mono;
    p.Generation = 1;
    p.Playing = true;
    p.Loop = true;
    p.Volume = 0.5f;
    const float pitch = rng.Range(0.3f, 2.0f);
    p.Pitch = v % 5 == 0 ? -pitch : pitch;
    p.Group = static_cast<AudioMixer::Group>(1 + v % 3);
    core.SetVoice(static_cast<uint64_t>(v + 1), p);
  }
  // 480 frames of two interleaved channels make 10 ms at 48 kHz, the 0.01 s credited to each
  // iteration in the counter below.
  std::vector<float> out(2 * 480);
  for (auto _ : state) {
    core.Render(out.data(), 480);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(0.01 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MixerBlock)->Arg(56)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A minute of the test flight paced like the game (60 frames a second) with SDL pulling the mix.
void SdlDummyFlightUnderruns(benchmark::State& state) {
  // Set before the audio system is created, since SDL picks its driver when audio is initialised.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log::SetEcho(false);
  for (auto _ : state) {
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
    GameContent content;
    std::string error;
    if (!LoadGameContent(DefaultContentDirectory(), content, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The inner scope destroys the engine before the preference store is taken away.
    int64_t underruns = -1;
    {
      Engine engine;
      engine.AddSystem(std::make_unique<InputSystem>());
      engine.AddSystem(std::make_unique<PhysicsWorld>());
      auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
      auto& audio = engine.AddSystem(SdlAudioBackend::CreateAudioSystem());
      auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderBackend>()));
      render.SetUiOverlay(&ui);
      // The cast gives null when the audio system runs on another backend, which has no SDL
      // underrun count to read.
      auto* sdl = dynamic_cast<SdlAudioBackend*>(audio.Backend());
      if (!sdl) {
        state.SkipWithError("SDL's dummy audio driver did not open");
        return;
      }
      RegisterScenes(engine, content);
      engine.LoadScene("scene_loader");
      TestFlight flight(0);
      const auto frame = std::chrono::microseconds(16667);
      auto next = std::chrono::steady_clock::now();
      bool engineOn = false;
      // 3720 frames at 60 a second last 62 s, the start of the flight included.
      for (int f = 0; f < 60 * 62; ++f) {
        engine.RunFrame(1.0 / 60.0);
        if (!flight.Started()) flight.Update(content.Airports);
        // The flag limits the toggle to one call, made in the first frame where the flight has
        // started and its manager exists.
        if (flight.Started() && !engineOn && FlightManager::Instance) {
          FlightManager::Instance->ToggleEngine(false);
          engineOn = true;
        }
        // The deadline advances by a fixed step instead of restarting from the current time, so
        // one slow frame doesn't shift the later ones: the sleeps shorten until the loop has
        // caught up.
        next += frame;
        std::this_thread::sleep_until(next);
      }
      // Read before Shutdown, while the backend behind this borrowed pointer is still running.
      underruns = sdl->Underruns();
      engine.Shutdown();
    }
    Preferences::Install(nullptr);
    state.counters["underruns"] = static_cast<double>(underruns);
  }
}
BENCHMARK(SdlDummyFlightUnderruns)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
