// The special missions' per-frame and per-step costs: the alert check in level flight over a
// flat world, the tutorial's frame while a hint shows, the sprayer's downward sphere cast over
// the fire-fighting city, and placing a free flight's 100 rings with their markers.
#include <benchmark/benchmark.h>

#include "flight/FlightHandler.h"
#include "missions/LevelManager.h"
#include "missions/WaterSprayHandler.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/GameHarness.h"
#include "support/flight/FlightWorld.h"
#include "tutorial/TutorialManager.h"
#include "views/MinimapManager.h"

namespace {
using namespace tv;

// Only the check is repeated: the world is not stepped inside the loop, so the aircraft stays
// where the two steps before it left it.
void AlertCheck(benchmark::State& state) {
  FlightWorld w(5, 1.0f / 60);
  w.StartFlight({0, 300, 0});
  w.Step(2);
  for (auto _ : state) w.Plane().AltitudeAlertCheck();
  state.SetLabel("per frame");
}

// A game with a mission loaded and a hint on screen.
struct Game {
  // The harness is a member and so already constructed here, but Start has to run before the
  // singleton is used.
  Game() {
    Log::SetEcho(false);
    harness.Start();
    for (auto& p : SaveDataManager::Instance->PlaneInfo) p.HasCompletedTraining = true;
  }
  // Steps the game until the level is in play. It gives up after 900 steps and returns without
  // reporting which of the two happened.
  void Play(int plane, int level) {
    LevelManager::Instance->PrepareMission(plane, level);
    for (int i = 0; i < 900 && LevelManager::Instance->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame; ++i)
      harness.Step(1);
  }
  GameHarness harness;
};

void TutorialFrame(benchmark::State& state) {
  Game g;
  g.Play(0, 5);
  TutorialManager* tm = TutorialManager::Instance;
  tm->ShowMessage({.Heading = "[FF8800]Hint[-]",
                   .Description = "text",
                   .Types = TutorialManager::TutorialTypes::Light_Minimap,
                   .SelectedFocusType = TutorialManager::FocusType::LightCircle});
  // Lets the message come up before timing starts. The loop then calls OnFrame directly, which
  // leaves the rest of the engine out of the figure.
  g.harness.Step(90);
  for (auto _ : state) tm->OnFrame();
  state.SetLabel("per frame, one hint showing");
}

void SprayerCast(benchmark::State& state) {
  Game g;
  g.Play(7, 7);
  Scene& scene = g.harness.GetEngine().GetScene();
  GameObject* s = scene.CreateObject("Sprayer");
  s->GetTransform().SetPosition({29600, 400, 4300});
  auto* sprayer = s->AddComponent<WaterSprayHandler>();
  // Limits the cast to the Fire layer; set before the first step.
  sprayer->AllowsLayers = Layers::GetMask({"Fire"});
  g.harness.Step(1);
  for (auto _ : state) sprayer->OnPhysicsStep();
  // IsAboveFire is read after the last call, so the label shows which case was measured.
  state.SetLabel(sprayer->IsAboveFire ? "per physics step, over a fire" : "per physics step");
}

void RingPlacement(benchmark::State& state) {
  Game g;
  LevelManager* lm = LevelManager::Instance;
  // A copy, not a reference: the list is put back from it before each placement, so every
  // iteration starts with the same candidates whatever the previous one did to them.
  const std::vector<Vector3> candidates = lm->CollectableRingPositions;
  lm->ActiveLevelID = 4;
  SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected = 0;
  for (auto _ : state) {
    // Removing the previous rings and markers stays outside the timing; only PlaceRingsForLevel is
    // measured.
    state.PauseTiming();
    for (auto& r : lm->CollectableRings)
      if (r) g.harness.GetEngine().GetScene().Destroy(r.Get());
    lm->CollectableRings.clear();
    MinimapManager::Instance->ClearMarkers(MinimapManager::MarkerType::Collectable);
    // Gives the engine a frame to deal with the destroyed rings before new ones are placed.
    g.harness.Step(1);
    lm->CollectableRingPositions = candidates;
    state.ResumeTiming();
    lm->PlaceRingsForLevel();
  }
  state.SetLabel(std::to_string(lm->CollectableRings.size()) + " rings");
}
}  // namespace

BENCHMARK(AlertCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(TutorialFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SprayerCast)->Unit(benchmark::kMicrosecond);
// The fixed count bounds the untimed cleanup, which the library would not weigh when choosing
// iterations itself.
BENCHMARK(RingPlacement)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
