// The mission side, in the headless game on an in-memory save: loading a mission (the play
// button to the first controllable frame: wall time and frames), the frames of a flight (the
// whole frame and the mission side's share: objectives, scoring, timer), LevelComplete with its
// saves, and the mission runner's speed (game seconds per wall second) on level 1 with aircraft 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameRun.h"
#include "app/MissionRun.h"
#include "content/scene/GameScene.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "missions/ScoreJudgement.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"

using namespace tv;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevel = 1, kPlane = 0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Game {
 public:
  Game() {
    Log::SetEcho(false);
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
    std::string error;
    if (!LoadGameContent(DefaultContentDirectory(), content_, error)) throw std::runtime_error("content: " + error);
    engine_ = std::make_unique<Engine>();
    AddHeadlessSystems(*engine_);
    RegisterScenes(*engine_, content_);
    engine_->LoadScene("scene_loader");
    driver_ = std::make_unique<HeadlessDriver>(*engine_, kFrame);
    driver_->StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; },
                       2000);
    PlaneManager::Instance->SilentPurchaseMarkUsedPlane(kPlane);
  }
  ~Game() {
    engine_->Shutdown();
    Preferences::Install(nullptr);
    Log::SetEcho(true);
  }
  // The play button, then frames until the aircraft is the player's; the frames it took.
  int Load() {
    LevelManager* lm = LevelManager::Instance;
    lm->QuitLevel();
    lm->SetActiveLevelID(kLevel);
    lm->SetLevelState(LevelManager::PlayerLevelStates::PlaneSelection);
    PlaneManager::Instance->SelectPlane(kPlane, true);
    lm->PrepareMission(kPlane, kLevel);
    int frames = 0;
    while (
        !(lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame && FlightManager::Instance->IsControllable)) {
      if (++frames > 5000) throw std::runtime_error("the mission never started");
      Step();
    }
    return frames;
  }
  void Step() { driver_->Step(); }

 private:
  GameContent content_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<HeadlessDriver> driver_;
};

void MissionLoad(benchmark::State& state) {
  Game game;
  double frames = 0, ms = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    frames += game.Load();
    ms += Ms(Clock::now() - start);
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(MissionLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A parked aircraft on the runway: the whole frame (the flight, scoring, objectives, the HUD).
void InFlightFrame(benchmark::State& state) {
  Game game;
  game.Load();
  for (auto _ : state) game.Step();
}
BENCHMARK(InFlightFrame)->Unit(benchmark::kMicrosecond);

// LevelComplete on a loaded mission: stars, coins, the records and their saves.
void LevelCompleteWithSaves(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    state.PauseTiming();
    game.Load();
    state.ResumeTiming();
    LevelManager::Instance->LevelComplete();
  }
}
BENCHMARK(LevelCompleteWithSaves)->Unit(benchmark::kMillisecond)->Iterations(5);

// The runner flying level 1 with aircraft 0: game seconds per wall second.
void RunnerSpeed(benchmark::State& state) {
  double sim = 0, wall = 0;
  for (auto _ : state) {
    AppOptions o;
    o.Headless = true;
    o.MissionLevel = kLevel;
    o.Aircraft = kPlane;
    o.Seed = 5;
    Log::SetEcho(false);
    const auto start = Clock::now();
    const MissionReport r = FlyMission(o);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    Log::SetEcho(true);
    for (const std::string& line : r.Lines)
      if (line.rfind("sim_seconds: ", 0) == 0) sim += std::atof(line.c_str() + 13);
  }
  state.counters["game_s_per_wall_s"] = wall > 0 ? sim / wall : 0;
}
BENCHMARK(RunnerSpeed)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
