/*
 * Plays missions through a running game and checks what the level manager leaves behind in the
 * flight, the screens and the save data. The fixture starts the game and keeps pointers to its
 * managers; Play and RunUntilIngame step it until the player has control, and a test then ends the
 * flight by winning, crashing, quitting or skipping. The two reward tests do without the loading:
 * they set the in-flight state by hand and call LevelComplete directly. Several tests call
 * SettleScreens before looking at a screen, because screens slide in and out over time.
 */
#include <gtest/gtest.h>

#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/RunwayData.h"
#include "missions/ScoreJudgement.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "shell/TimerManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "views/MinimapManager.h"

using namespace tv;

namespace {
using States = LevelManager::PlayerLevelStates;
using Screens = MenuScreenManager::ScreenNames;

// GoogleTest builds a new fixture for each test, so `game` is started anew every time. The manager
// pointers are borrowed: the fixture reads them after the start and never deletes them.
class MissionFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs with the
    // pointers below still null.
    ASSERT_TRUE(game.Start());
    fm = FlightManager::Instance;
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
    planes = PlaneManager::Instance;
    screens = MenuScreenManager::Instance;
    // A pilot past the first flight: no control choice interrupts the missions.
    for (auto& p : sdm->PlaneInfo) p.HasCompletedTraining = true;
  }
  // The echo switch is static and outlives the fixture, so it is turned back on here for whatever
  // test runs next.
  void TearDown() override { Log::SetEcho(true); }

  // The play button: prepare, then let the loading run until the flight is handed over.
  bool Play(int plane, int level) {
    lm->PrepareMission(plane, level);
    return RunUntilIngame();
  }
  // Looks before it steps, at most 600 times, so a load that never finishes gives false and fails
  // the caller's ASSERT_TRUE instead of hanging. The level state and the control flag must both be
  // set, and the result is then whether the screens settled.
  bool RunUntilIngame() {
    for (int i = 0; i < 600; ++i) {
      // The head-up display slides in once the screens before it have slid out.
      if (lm->ActiveLevelState == States::Ingame && fm->IsControllable) return game.SettleScreens();
      game.Step(1);
    }
    return false;
  }
  // The level number indexes Levels directly and the first airport is taken unchecked, so the
  // level must exist and have a destination.
  const AirportData& Destination(int level) const {
    return lm->Levels[static_cast<size_t>(level)].DestinationAirport[0];
  }
  const AirportData& Spawn(int level) const { return lm->Levels[static_cast<size_t>(level)].SpawnAirports[0]; }

  GameHarness game;
  FlightManager* fm = nullptr;
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
  PlaneManager* planes = nullptr;
  MenuScreenManager* screens = nullptr;
};

TEST_F(MissionFlowTest, LoadingStartsOnTheSpawnRunwayAimedAtTheDestination) {
  // Level 1 may also start in the air, by a draw: played again until the runway is drawn.
  int plays = 0;
  // A level in progress has to be quit, and its screens settled, before the next Play. Ten plays
  // bound the loop, so a draw that never gives airport 0 ends in the assertion below.
  do {
    if (plays > 0) {
      lm->QuitLevel();
      ASSERT_TRUE(game.SettleScreens());
    }
    ASSERT_TRUE(Play(0, 1));
    ++plays;
  } while (lm->SelectedSpawnAirportID != 0 && plays < 10);
  ASSERT_EQ(lm->SelectedSpawnAirportID, 0) << "the runway start was never drawn";
  ASSERT_TRUE(lm->IngameMapData);
  ASSERT_TRUE(lm->CurLevelDataHandler);
  EXPECT_EQ(fm->LoadedLevelHandler.Get(), lm->CurLevelDataHandler.Get());
  EXPECT_TRUE(screens->IsScreenOpen(Screens::Ingame));
  EXPECT_FALSE(screens->IsScreenOpen(Screens::Loading));
  // Abandoned plays count as well: if the runway comes up on the third play, plays is 3 and
  // TotalAttempts must be 3.
  EXPECT_EQ(sdm->LevelInfo[1].TotalAttempts, plays);

  // On the spawn runway's forward start, facing along it.
  RunwayData* start = Spawn(1).Obj->GetComponent<RunwayData>();
  const Vector3 at = fm->CurrentFlightHandler()->SelfRigidbody->Position();
  const Vector3 spawn = start->SpawnPosFwd->GetTransform().Position();
  // The distance leaves out the height, because the aircraft rests lower than the start marker;
  // the next line checks that difference by itself.
  EXPECT_LT(Vector2::Distance({at.x, at.z}, {spawn.x, spawn.z}), 2.0f);
  EXPECT_LT(at.y, spawn.y) << "placed on the ground below the start point";
  EXPECT_TRUE(Spawn(1).Obj->ActiveSelf()) << "the chosen start's runway is switched on";
  EXPECT_FALSE(start->RunwayPos->ActiveSelf()) << "no landing where the flight starts";

  // The destination: its runway switched on with its landing zone, the arrow and the map on it.
  const AirportData& dest = Destination(1);
  ASSERT_TRUE(dest.Obj);
  EXPECT_TRUE(dest.Obj->ActiveInHierarchy());
  RunwayData* goal = dest.Obj->GetComponent<RunwayData>();
  EXPECT_TRUE(goal->RunwayPos->ActiveInHierarchy());
  EXPECT_TRUE(goal->RunwayPos->HasTag("Landing Zone"));
  ASSERT_FALSE(lm->CurLevelDataHandler->GoalPositions.empty());
  // The handler must refer to the very object that was switched on, not to another landing zone at
  // the same place.
  EXPECT_EQ(lm->CurLevelDataHandler->GoalPositions[0].Get(), goal->RunwayPos.Get());
  EXPECT_LT(Vector3::Distance(fm->CurrentTargetDestination, goal->RunwayPos->GetTransform().Position()), 0.01f);
  EXPECT_EQ(MinimapManager::Instance->MarkerCount(MinimapManager::MarkerType::LandingZone), 1);
  EXPECT_EQ(MinimapManager::Instance->MarkerCount(MinimapManager::MarkerType::Collectable), 1) << "the bonus star";
}

TEST_F(MissionFlowTest, QuitLevelPutsEverythingAwayAndCanRunTwice) {
  ASSERT_TRUE(Play(0, 1));
  GameObject* content = lm->IngameMapData.Get();
  // Half a second of flight gives the level some played time, which the last check of this test
  // needs. Double speed and pause are then both switched on, so that quitting has two separate
  // things to undo.
  game.Step(30);
  fm->ToggleDoubleSpeed(true);
  GameManager::Instance->TogglePause(true);
  // The second pass quits with no level loaded, so QuitLevel must cope with an empty level handler
  // and with no aircraft chosen.
  for (int pass = 0; pass < 2; ++pass) {
    lm->QuitLevel();
    EXPECT_EQ(lm->ActiveLevelState, States::Menu);
    EXPECT_FALSE(lm->CurLevelDataHandler);
    EXPECT_FALSE(fm->LoadedLevelHandler);
    EXPECT_EQ(planes->CurrentPlane, -1);
    EXPECT_FALSE(screens->IsScreenOpen(Screens::Ingame));
    EXPECT_FALSE(screens->MainMap->ActiveSelf());
    EXPECT_FALSE(GameManager::Instance->IsPaused);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1) << "the menus do not run at the flight's double speed";
    game.Step(1);
  }
  EXPECT_FALSE(lm->IngameMapData);
  // The search includes inactive objects, so content that was merely hidden would still be found
  // and fail the test. `content` may point to a destroyed object by now; it is compared with null
  // and not followed.
  EXPECT_EQ(game.GetEngine().GetScene().FindIncludingInactive(content ? "lev_1" : "?"), nullptr);
  EXPECT_GT(sdm->LevelInfo[1].TotalTimePlayed, 0);
}

TEST_F(MissionFlowTest, ALevelWhoseContentIsMissingReturnsToTheLevelSelect) {
  lm->LevelResourcePrefix = "missing_";
  // The capture has to exist before the mission is prepared, or the message about the content
  // would not be in it. The name looked for is the prefix plus the level number: "missing_" and 2
  // give "missing_2".
  Log::Capture cap;
  lm->PrepareMission(0, 2);
  game.Step(120);
  EXPECT_EQ(lm->ActiveLevelState, States::Menu);
  EXPECT_TRUE(screens->IsScreenOpen(Screens::LevelSelect));
  EXPECT_FALSE(screens->IsScreenOpen(Screens::Loading));
  EXPECT_TRUE(cap.Contains("missing_2"));
}

TEST_F(MissionFlowTest, RetryAfterAWinFliesTheSameLevelWithTheLastAircraft) {
  sdm->PlaneInfo[2].IsOwned = true;
  // LevelComplete sets CurrentPlane back to -1, so the retry cannot take the aircraft from there.
  // The saved last used plane still says 2, the aircraft expected after the retry.
  sdm->PlayerAnalytics.LastUsedPlaneID = 2;
  ASSERT_TRUE(Play(2, 1));
  lm->LevelComplete();
  EXPECT_EQ(planes->CurrentPlane, -1) << "the win put the flight away";
  game.SettleScreens();
  EXPECT_TRUE(screens->IsScreenOpen(Screens::Pass));
  lm->RetryLevel();
  ASSERT_TRUE(RunUntilIngame());
  EXPECT_EQ(planes->CurrentPlane, 2);
  EXPECT_EQ(lm->ActiveLevelID, 1);
  // The first play and the retry are one attempt each.
  EXPECT_EQ(sdm->LevelInfo[1].TotalAttempts, 2);
}

TEST_F(MissionFlowTest, ACrashThenTheClockCountsOneFailure) {
  ASSERT_TRUE(Play(0, 11));
  ASSERT_TRUE(TimerManager::Instance->IsTimerRunning) << "the hopping level is timed";
  fm->OnCrashed(FlightManager::CrashTypes::Other);
  game.Step(3);
  // The crash itself books the failure although the flight may go on. When the time then runs out,
  // the state and the reason change but TotalFails stays at 1, so one attempt cannot fail twice.
  EXPECT_EQ(sdm->LevelInfo[11].TotalFails, 1);
  EXPECT_EQ(lm->ActiveLevelState, States::Ingame) << "a crash offers a respawn";
  lm->OutOfTime();
  EXPECT_EQ(lm->ActiveLevelState, States::Fail);
  EXPECT_EQ(sdm->LevelInfo[11].TotalFails, 1);
  EXPECT_EQ(lm->LastFailureReason, LevelManager::FailureReason::TimeUp);
}

// What a win pays: the base reward, each newly earned star, the difficulty bonus and the
// hopping stages.
TEST_F(MissionFlowTest, WinsPayByNewStarsDifficultyAndStage) {
  using D = DifficultyLevels;
  // The bonus is a share of base plus star reward. On Normal two new stars give 1000 + 2 x 250 =
  // 1500, and a fifth more makes 1800; on Hard a tenth makes 1650. With two stars already saved
  // nothing is new, so Normal pays 1000 + 200 = 1200.
  struct Case {
    const char* name;
    int level;
    D difficulty;
    int savedStars;
    float lowFlight, nearTerrain;  // seconds of each alert; none: a clean flight, two stars
    bool bonusStar;
    int stage;
    int paid, newStars;
  } cases[] = {
      {"normal, first win", 1, D::Normal, 0, 0, 0, false, 0, 1800, 2},
      {"hard", 1, D::Hard, 0, 0, 0, false, 0, 1650, 2},
      {"easy", 1, D::Easy, 0, 0, 0, false, 0, 1500, 2},
      {"bonus star on a first win", 1, D::Easy, 0, 0, 0, true, 0, 1750, 3},
      {"two stars again", 1, D::Normal, 2, 0, 0, false, 0, 1200, 0},
      {"a low and close one-star flight", 1, D::Easy, 0, 25, 25, false, 0, 1250, 1},
      {"hopping, four airports", 11, D::Easy, 0, 0, 0, false, 4, 1500 + 6000, 2},
  };
  // The cases share one game, so whatever a case depends on is set again here. Without
  // ResetAllValues the 25 seconds of alerts from the one-star case would cost the hopping case a
  // star.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelData& level = lm->Levels[static_cast<size_t>(c.level)];
    level.BaseReward = 1000;
    level.RewardPerStar = 250;
    sdm->PlayerSettings.DifficultyLevel = c.difficulty;
    // A fresh record makes TotalMoneyEarned equal to this one payment. Coins do carry over from
    // case to case, which is why they are compared as a difference.
    sdm->LevelInfo[static_cast<size_t>(c.level)] = LevelDataStore();
    sdm->LevelInfo[static_cast<size_t>(c.level)].StarsUnlocked = c.savedStars;
    lm->ActiveLevelID = c.level;
    lm->ActiveLevelStage = c.stage;
    lm->DifficultyChangedDuringLevel = false;
    lm->SetLevelState(States::Ingame);
    ScoreJudgement::Instance->ResetAllValues();
    ScoreJudgement::Instance->TotalLowFlightTime = c.lowFlight;
    ScoreJudgement::Instance->TotalDangerousNearTerrain = c.nearTerrain;
    fm->BonusStarCollected = c.bonusStar;
    const int coins = sdm->CoinInfo;
    lm->LevelComplete();
    EXPECT_EQ(sdm->CoinInfo - coins, c.paid);
    EXPECT_EQ(lm->LastCompletion.NewStars, c.newStars);
    EXPECT_EQ(lm->LastCompletion.Amount, c.paid);
    EXPECT_EQ(sdm->LevelInfo[static_cast<size_t>(c.level)].TotalMoneyEarned, c.paid);
    EXPECT_TRUE(sdm->LevelInfo[static_cast<size_t>(c.level)].HasCompleted);
    EXPECT_EQ(lm->ActiveLevelState, States::Menu) << "the pass screen stays over the menus";
  }
}

TEST_F(MissionFlowTest, ChangingTheDifficultyInFlightCancelsItsBonus) {
  LevelData& level = lm->Levels[1];
  level.BaseReward = 1000;
  level.RewardPerStar = 250;
  sdm->PlayerSettings.DifficultyLevel = DifficultyLevels::Normal;
  lm->ActiveLevelID = 1;
  // Without this flag the same flight would pay 1800, as in the first row of the table above; with
  // it the 300 are dropped and 1500 remain.
  lm->DifficultyChangedDuringLevel = true;
  lm->SetLevelState(States::Ingame);
  ScoreJudgement::Instance->ResetAllValues();
  const int coins = sdm->CoinInfo;
  lm->LevelComplete();
  EXPECT_EQ(sdm->CoinInfo - coins, 1500);
  EXPECT_EQ(lm->LastCompletion.DifficultyBonus, 0);
}

TEST_F(MissionFlowTest, TheTrainingMarksTheAircraftAndReturnsToTheMenus) {
  sdm->PlaneInfo[3].IsOwned = true;
  // SetUp marked the whole roster as trained, so this aircraft has to be set back for the change
  // to show.
  sdm->PlaneInfo[3].HasCompletedTraining = false;
  lm->PrepareTrainingMission(3);
  ASSERT_TRUE(RunUntilIngame());
  EXPECT_EQ(sdm->LevelInfo[0].TotalAttempts, 0) << "the training counts no attempt";
  const int coins = sdm->CoinInfo;
  lm->LevelComplete();
  game.SettleScreens();
  EXPECT_TRUE(sdm->PlaneInfo[3].HasCompletedTraining);
  EXPECT_EQ(sdm->CoinInfo, coins);
  EXPECT_EQ(lm->ActiveLevelState, States::Menu);
  EXPECT_TRUE(screens->IsScreenOpen(Screens::LevelSelect));
  EXPECT_FALSE(screens->IsScreenOpen(Screens::Ingame));
}

TEST_F(MissionFlowTest, SkippingCompletesWithoutPaying) {
  ASSERT_TRUE(Play(0, 3));
  const int coins = sdm->CoinInfo;
  lm->SkipLevel(3);
  game.SettleScreens();
  EXPECT_TRUE(sdm->LevelInfo[3].HasCompleted);
  // Skipping marks the level as completed but awards no star, so a completed level may well have
  // none.
  EXPECT_EQ(sdm->LevelInfo[3].StarsUnlocked, 0);
  EXPECT_EQ(sdm->CoinInfo, coins);
  EXPECT_EQ(lm->ActiveLevelState, States::Menu);
  EXPECT_TRUE(screens->IsScreenOpen(Screens::LevelSelect));
}

}  // namespace
