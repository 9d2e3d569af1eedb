/*
 * Checks how a mission moves through its objectives: landing goals, gates flown in order, airport
 * hopping and the clock. The Objectives struct builds a small level by hand in a test world, hooks
 * it up to the level and flight managers and starts a flight. Tests then feed it events, a stop in
 * the landing zone, a gate hit or a hop, and read back the stage, the target and the states of the
 * objects. The clock's text format is tested without any world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/RunwayData.h"
#include "missions/WaypointHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Transform.h"
#include "shell/TimerManager.h"
#include "support/flight/FlightWorld.h"
#include "views/MinimapManager.h"

using namespace tv;

namespace {
using States = LevelManager::PlayerLevelStates;

// The flat test world with a level's objectives laid out by hand: goals each under an inactive
// parent, gates in a row.
struct Objectives {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // lines below already use the level manager and the scene of this world.
  FlightWorld w{0};
  LevelManager* lm = LevelManager::Instance;
  LevelDataHandler* level = nullptr;
  Scene& scene = w.GetEngine().GetScene();

  explicit Objectives(int goals, int gates = 0) {
    GameObject* root = scene.CreateObject("lev_test");
    level = root->AddComponent<LevelDataHandler>();
    GameObject* start =
        scene.CreateObject("Start", &scene.CreateObject("Start Holder", &root->GetTransform())->GetTransform());
    level->SpawnPoints.emplace_back(start);
    for (int i = 0; i < goals; ++i) {
      GameObject* holder = scene.CreateObject("Goal Holder", &root->GetTransform());
      // A goal stays active itself but is hidden through its holder. Tests therefore ask for
      // ActiveInHierarchy, which turns true once the holder is switched on.
      holder->SetActive(false);
      GameObject* goal = scene.CreateObject("Goal " + std::to_string(i), &holder->GetTransform());
      goal->GetTransform().SetPosition({0, 0, 1000.0f * static_cast<float>(i + 1)});
      level->GoalPositions.emplace_back(goal);
    }
    for (int i = 0; i < gates; ++i)
      level->Waypoints.emplace_back(
          scene.CreateObject("Gate " + std::to_string(i), &root->GetTransform())->AddComponent<WaypointHandler>());
    // Both managers need the same handler, along with the level and the stage, before the spawn
    // point is chosen and the flight starts.
    lm->CurLevelDataHandler = level;
    w.FM().LoadedLevelHandler = level;
    lm->ActiveLevelID = 1;
    lm->ActiveLevelStage = 0;
    level->SelectSpawnPoint();
    w.StartFlight();
  }
  // A stop in the current landing zone after a flight.
  void Stop() {
    w.FM().HasLeftGround = true;
    w.FM().IsInLandingZone = true;
    w.FM().IsOnGround = true;
    w.Step(1);
  }
};

TEST(Objectives, EachStopBeforeTheLastMovesToTheNextGoal) {
  Objectives o(3);
  Log::Capture cap;
  o.Stop();
  EXPECT_EQ(o.lm->ActiveLevelStage, 1);
  EXPECT_FALSE(o.w.FM().IsInLandingZone) << "the aircraft leaves the zone it reached";
  EXPECT_TRUE(o.level->GoalPositions[1]->ActiveInHierarchy());
  EXPECT_FALSE(o.level->GoalPositions[0]->ActiveInHierarchy());
  // Goals stand 1000 apart along z, so the second, index 1, is at 2000.
  EXPECT_LT(Vector3::Distance(o.w.FM().CurrentTargetDestination, {0, 0, 2000}), 0.01f) << "the arrow moves on";
  o.Stop();
  EXPECT_EQ(o.lm->ActiveLevelStage, 2);
  int updates = 0;
  for (const LogEntry& e : cap.Entries()) updates += e.Message.find("GPS 更新下一个目的地!") != std::string::npos;
  // Three goals make two moves; the third stop ends the mission and announces no further
  // destination.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(o.lm->ActiveLevelState, States::Ingame);
  o.Stop();
  EXPECT_NE(o.lm->ActiveLevelState, States::Ingame) << "the last goal completes the mission";
}

TEST(Objectives, OneGoalIsWonAtTheFirstStop) {
  Objectives o(1);
  o.Stop();
  EXPECT_NE(o.lm->ActiveLevelState, States::Ingame);
}

TEST(Objectives, OnlyTheActiveGateCountsTowardsTheChain) {
  Objectives o(1, 3);
  using S = WaypointHandler::WaypointStates;
  auto state = [&](int i) { return o.level->Waypoints[static_cast<size_t>(i)]->WaypointState; };
  EXPECT_EQ(state(0), S::Active);
  EXPECT_EQ(state(1), S::Inactive);
  o.level->WaypointHit(*o.level->Waypoints[2]);
  EXPECT_EQ(state(2), S::Inactive) << "a gate out of turn is not collected";
  // TotalWaypointsCollected counts hits, including this early one, so it can differ from the
  // number of gates in the Collected state.
  EXPECT_EQ(o.level->TotalWaypointsCollected, 1) << "but it is counted";
  o.level->WaypointHit(*o.level->Waypoints[0]);
  EXPECT_EQ(state(0), S::Collected);
  EXPECT_EQ(state(1), S::Active);
  // Gate 2 is hit a second time after gate 1, and now that its turn has come it is collected.
  o.level->WaypointHit(*o.level->Waypoints[1]);
  o.level->WaypointHit(*o.level->Waypoints[2]);
  EXPECT_EQ(state(2), S::Collected);
  EXPECT_TRUE(o.level->GoalPositions[0]->ActiveInHierarchy()) << "the last gate shows the goal";
  EXPECT_TRUE(o.level->HasCollectedAllWaypoints());
}

TEST(Objectives, TheLastGateOfALevelWithoutGoalsIsHarmless) {
  Objectives o(0, 1);
  Log::Capture cap;
  // With no goal to show, the last gate must log a message rather than reach into the empty goal
  // list.
  o.level->WaypointHit(*o.level->Waypoints[0]);
  EXPECT_TRUE(cap.Contains("has no goal"));
}

// Airport hopping: four runways at two airports; each stop draws an airport of the other one
// and adds time by the stage reached.
TEST(Objectives, HoppingAlternatesAirportsAndAddsTimeByStage) {
  Objectives o(0);
  Scene& scene = o.scene;
  auto* timer = scene.CreateObject("Timer")->AddComponent<TimerManager>();
  // The hopping level has ID 39, so the list needs at least 40 entries for that index to exist.
  o.lm->Levels.resize(40);
  std::vector<GameObject*> airports;
  for (int a = 0; a < 2; ++a) airports.push_back(scene.CreateObject("Airport_" + std::to_string(a)));
  for (int i = 0; i < 4; ++i) {
    // Runways 0 and 2 belong to the first airport, 1 and 3 to the second.
    GameObject* runway = scene.CreateObject("Runway", &airports[static_cast<size_t>(i % 2)]->GetTransform());
    auto* data = runway->AddComponent<RunwayData>();
    GameObject* zone = scene.CreateObject("RunwayPos", &runway->GetTransform());
    data->RunwayPos = zone;
    AirportData use;
    use.Obj = runway;
    o.lm->Levels[39].DestinationAirport.push_back(use);
  }
  o.lm->ActiveLevelID = 39;
  struct Case {
    // The least time added falls by 5 for each stage and stops at 20: 100 - 5 x 4 = 80, 100 - 5 x
    // 15 = 25, and stage 30 still gets 20.
    int stage, low;
  } cases[] = {{0, 100}, {4, 80}, {15, 25}, {16, 20}, {30, 20}};
  // A fixed seed makes the draws the same in each run, so a failure can be repeated.
  Random::Shared().Seed(7);
  for (const Case& c : cases)
    for (int draw = 0; draw < 40; ++draw) {
      o.lm->ActiveLevelStage = c.stage;
      o.lm->LastDestinationAirportID = draw % 4;
      // Matches the runway set above: draw 7 gives runway 7 % 4 = 3 and airport 7 % 2 = 1, where
      // runway 3 stands.
      GameObject* reachedAt = airports[static_cast<size_t>(draw % 2)];
      // Starting from zero, the time remaining afterwards is exactly the time this hop added.
      timer->TimeRemaining = 0;
      o.lm->AdvanceAirportHop(o.w.FM());
      EXPECT_GE(timer->TimeRemaining, c.low) << "stage " << c.stage;
      EXPECT_LT(timer->TimeRemaining, 150) << "stage " << c.stage;
      EXPECT_EQ(o.lm->ActiveLevelStage, c.stage + 1);
      GameObject* next =
          o.lm->Levels[39].DestinationAirport[static_cast<size_t>(o.lm->LastDestinationAirportID)].Obj.Get();
      EXPECT_NE(&next->GetTransform().Parent()->GetGameObject(), reachedAt) << "the next airport is another one";
      EXPECT_TRUE(next->ActiveSelf());
    }
  // This world has no minimap, so the hops above also show that advancing works without one.
  EXPECT_EQ(MinimapManager::Instance, nullptr);
}

TEST(Objectives, TimerShowsMinutesAndSeconds) {
  // Fractions are cut off, not rounded: 59.9 stays at 00:59. Negative time shows as zero, and
  // minutes run past 59 without turning into hours, so 3600 seconds read 60:00.
  struct Case {
    float seconds;
    const char* shown;
  } cases[] = {{125.5f, "02:05"}, {59.9f, "00:59"}, {0, "00:00"}, {-3, "00:00"}, {3600, "60:00"}};
  for (const Case& c : cases) EXPECT_EQ(TimerManager::FormatTime(c.seconds), c.shown) << c.seconds;
}

}  // namespace
