// The whole game as the headless run has it (null backends), or with the OpenGL renderer
// drawing every frame offscreen at 1280 x 720: a test flight on the island's first runway flown
// by the autopilot through the cockpit's own controls. Per frame: the whole frame (with and
// without a 64 MB cache flush between frames), the simulation while the GL renderer draws (the
// frame without its render phase), and the UI's share of the render phase with the head-up
// display open. Frames are timed one by one (median and p95); a flight that ends starts again
// outside the timing.
//
// `bench_game --callgrind-frames N [--plane P] [--flush]` runs N headless frames of that flight
// inside MeasuredFrames() for `valgrind --tool=callgrind --toggle-collect=*MeasuredFrames*`
// (bench/game/callgrind.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "app/TestFlight.h"
#include "autopilot/Autopilot.h"
#include "content/aircraft/AircraftBuilder.h"
#include "content/aircraft/AircraftLook.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/data/LevelData.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PartsRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"
#include "ui/MenuButtonHandler.h"

using namespace tv;

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<OffscreenContext> Context() {
  static std::shared_ptr<OffscreenContext> ctx = OffscreenContext::Create();
  return ctx;
}

// Marks where the render phase starts (added before every other system) or ends (after them).
struct RenderStopwatch : EngineSystem {
  Clock::time_point* Mark = nullptr;
  void Render(Engine&) override { *Mark = Clock::now(); }
};

class GameFlight {
 public:
  explicit GameFlight(int planeId, bool gl = false) : planeId_(planeId) {
    Log::SetEcho(false);
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
    std::string error;
    if (!LoadGameContent(DefaultContentDirectory(), content_, error)) throw std::runtime_error("content: " + error);
    engine_ = std::make_unique<Engine>();
    AddSystems(gl);
    RegisterScenes(*engine_, content_);
    engine_->LoadScene("scene_loader");
    HeadlessDriver driver(*engine_, kFrame);
    if (!driver.StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; },
                          2000))
      throw std::runtime_error("start-up did not finish");
    Restart();
  }
  ~GameFlight() {
    engine_.reset();
    Preferences::Install(nullptr);
  }

  void Restart() {
    TestFlight flight(planeId_);
    const auto& airports = content_.Airports;
    for (int i = 0; i < 5 && !flight.Started() && flight.Failure().empty(); ++i) {
      flight.Update(airports);
      engine_->RunFrame(kFrame);
    }
    if (!flight.Started()) throw std::runtime_error("the test flight did not start: " + flight.Failure());
    FlightManager& fm = *FlightManager::Instance;
    FlightHandler& plane = *fm.CurrentFlightHandler();
    pilot_ = std::make_unique<Autopilot>(fm, plane, Controls());
    const RunwaySiteData& runway = airports.front().Runways.front();
    pilot_->RunwayStart = fm.StartPosition;
    pilot_->RunwayHeading = runway.Heading;
    const float scale = fm.GetActivePlaneConfig().MaxSpeed / 140;
    pilot_->CruiseAltitude = 120 * scale;
    pilot_->UpwindLength = 2500 * scale;
    pilot_->DownwindLength = 1200 * scale;
  }

  bool Finished() const { return pilot_->Finished(); }
  void Frame() {
    engine_->RunFrame(kFrame);
    pilot_->Update(kFrame);
  }
  Engine& GetEngine() { return *engine_; }
  // The last frame's render phase (GL runs only).
  double RenderSeconds() const { return std::chrono::duration<double>(renderEnd_ - renderStart_).count(); }

  static constexpr float kFrame = 1.0f / 60.0f;

 private:
  static void Press(const char* name) {
    GameObject* o = Engine::Current().GetScene().Find(name);
    MenuButtonHandler* b = o ? o->GetComponent<MenuButtonHandler>() : nullptr;
    if (!b) throw std::runtime_error(std::string("no cockpit button ") + name);
    b->OnPress(true);
    b->OnPress(false);
  }
  static Autopilot::Controls Controls() {
    Autopilot::Controls c;
    c.PressEngine = [] { Press("Engine Button"); };
    c.PressGear = [] { Press("Gear Button"); };
    c.SetThrottle = [](float v) {
      if (ScrollBar* lever = ThrottleStateHandler::Instance->MiddleThrottle.Get()) lever->SetValue(v);
    };
    c.SetStick = [](float x, float y) {
      InputManager::Instance->SetAxis("Horizontal", x);
      InputManager::Instance->SetAxis("Vertical", y);
    };
    return c;
  }

  void AddSystems(bool gl) {
    if (!gl) {
      AddHeadlessSystems(*engine_);
      return;
    }
    auto backend = Context() ? GlRenderBackend::Create(Context()) : nullptr;
    if (!backend) throw std::runtime_error("no offscreen OpenGL renderer");
    Screen::SetSize(1280, 720);
    engine_->AddSystem(std::make_unique<RenderStopwatch>()).Mark = &renderStart_;
    engine_->AddSystem(std::make_unique<InputSystem>());
    engine_->AddSystem(std::make_unique<PhysicsWorld>());
    auto& ui = engine_->AddSystem(std::make_unique<UiSystem>());
    ui.UseInputSystem = true;
    engine_->AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    auto& render = engine_->AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    render.SetUiOverlay(&ui);
    engine_->AddSystem(std::make_unique<RenderStopwatch>()).Mark = &renderEnd_;
  }

  int planeId_;
  GameContent content_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Autopilot> pilot_;
  Clock::time_point renderStart_, renderEnd_;
};

// Touches every cache line of a buffer larger than the caches, as a renderer's frame would.
void FlushCaches() {
  static std::vector<char> buffer(64u << 20);
  static char value = 0;
  ++value;
  for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = value;
  benchmark::ClobberMemory();
}

void Percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p95_us"] = us[us.size() * 95 / 100];
}

void FlightFrame(benchmark::State& state, bool flush) {
  const int id = static_cast<int>(state.range(0));
  GameFlight flight(id);
  std::vector<double> us;
  for (auto _ : state) {
    if (flight.Finished()) flight.Restart();
    if (flush) FlushCaches();
    auto t0 = Clock::now();
    flight.Frame();
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  Percentiles(state, us);
  Scene& scene = flight.GetEngine().GetScene();
  state.counters["objects"] = static_cast<double>(scene.ObjectCount());
  state.counters["components"] = static_cast<double>(scene.FindComponents<Component>(true).size());
  state.counters["live"] = static_cast<double>(scene.FindComponents<Component>().size());
  state.SetLabel(id == 0 ? "light single-prop" : "four-engine superjumbo");
}

void BM_FlightFrame(benchmark::State& state) { FlightFrame(state, false); }

// The simulation's share of a frame while the GL renderer draws each frame at 720p: the frame's
// time without its render phase (the renderer's own work is not what is measured).
void BM_FlightSimulationWhileRendering(benchmark::State& state) {
  if (!Context()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  GameFlight flight(static_cast<int>(state.range(0)), true);
  for (int i = 0; i < 120; ++i) flight.Frame();  // the meshes' uploads are spread over the first frames
  std::vector<double> us;
  for (auto _ : state) {
    if (flight.Finished()) flight.Restart();
    auto t0 = Clock::now();
    flight.Frame();
    double s = std::chrono::duration<double>(Clock::now() - t0).count() - flight.RenderSeconds();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  Percentiles(state, us);
}
void BM_FlightFrameCacheFlush(benchmark::State& state) { FlightFrame(state, true); }

// The whole frame with the GL renderer at 720p and the given quality preset (Low: no shadow;
// Mid and High: the aircraft's shadow map), read back each frame so the rasterizer has finished.
void BM_FlightFrameGl(benchmark::State& state) {
  if (!Context()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  GameFlight flight(static_cast<int>(state.range(0)), true);
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(1)));
  // The same frame with the aircraft casting no shadow: what the shadow costs, in one run.
  const bool shadows = state.range(2) != 0;
  auto castShadows = [&] {
    if (shadows) return;
    GameObject& plane = FlightManager::Instance->CurrentFlightHandler()->GetGameObject();
    for (MeshRenderer* r : plane.GetComponentsInChildren<MeshRenderer>(true)) r->CastsShadow = false;
  };
  castShadows();
  RenderSystem& render = *flight.GetEngine().GetSystem<RenderSystem>();
  for (int i = 0; i < 120; ++i) flight.Frame();
  Image frame;
  std::vector<double> us;
  for (auto _ : state) {
    if (flight.Finished()) {
      flight.Restart();
      castShadows();
    }
    auto t0 = Clock::now();
    flight.Frame();
    render.ReadFrame(frame);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  Percentiles(state, us);
  state.counters["draw_calls"] = render.LastFrameStats().DrawCalls;
  state.counters["triangles"] = render.LastFrameStats().Triangles;
  QualitySettings::Reset();
}

// What the render phase asks of the UI each frame (the UI system's own render step, then the
// renderer's request for the overlay's draw list), between real flight frames.
void BM_UiFrameFlightHud(benchmark::State& state) {
  GameFlight flight(0);
  Engine& engine = flight.GetEngine();
  UiSystem& ui = *engine.GetSystem<UiSystem>();
  UiDrawList list;
  std::vector<double> us;
  for (auto _ : state) {
    if (flight.Finished()) flight.Restart();
    flight.Frame();
    auto t0 = Clock::now();
    ui.Render(engine);
    ui.BuildDrawList(1280, 720, list);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  Percentiles(state, us);
  state.counters["widgets_drawn"] = static_cast<double>(ui.LastStats().Widgets);
  state.counters["draw_calls"] = static_cast<double>(list.Batches.size());
}

}  // namespace

BENCHMARK(BM_FlightFrame)->Arg(0)->Arg(3)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightFrameCacheFlush)->Arg(0)->Arg(3)->UseManualTime()->Iterations(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightSimulationWhileRendering)->Arg(0)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
// What the look of all twelve aircraft costs start-up: their meshes generated from the models.
void BM_AircraftLooks(benchmark::State& state) {
  Log::SetEcho(false);
  GameContent content;
  std::string error;
  if (!LoadGameContent(DefaultContentDirectory(), content, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    std::vector<GameObject*> built;
    for (int id = 0; id < static_cast<int>(content.Planes.size()); ++id)
      built.push_back(AircraftBuilder::Build(engine.GetScene(), id, content.Planes[static_cast<size_t>(id)],
                                             std::make_shared<PhysicsMaterial>()));
    state.ResumeTiming();
    triangles = 0;
    for (size_t id = 0; id < built.size(); ++id)
      if (PartsRenderer* look = AircraftLook::Dress(*built[id], content.AircraftModels[id]))
        triangles += look->GetMesh()->TriangleCount();
    state.PauseTiming();
    engine.Shutdown();
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_AircraftLooks)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK(BM_FlightFrameGl)
    ->ArgNames({"plane", "quality", "shadows"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 2, 1})
    ->Args({3, 1, 1})
    ->Args({3, 1, 0})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameFlightHud)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Kept out of line so callgrind can count exactly these frames.
__attribute__((noinline)) void MeasuredFrames(GameFlight& flight, int frames, bool flush) {
  for (int i = 0; i < frames; ++i) {
    if (flight.Finished()) flight.Restart();
    flight.Frame();
    if (flush) FlushCaches();
  }
}

int main(int argc, char** argv) {
  int frames = 0, plane = 0;
  bool flush = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--callgrind-frames") && i + 1 < argc)
      frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--plane") && i + 1 < argc)
      plane = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--flush"))
      flush = true;
  }
  if (frames > 0) {
    GameFlight flight(plane);
    MeasuredFrames(flight, frames, flush);
    std::printf("frames: %d\n", frames);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
