/*
 * Checks how the level list is divided into pages, when levels and pages are locked, what the
 * selection screen shows, and how a failed flight is counted and saved. The tests start the whole
 * game, then write straight into the save records and the level manager. Locks are read directly
 * from that state, whereas icons and page summaries are refreshed by UpdateLevelList, so a test
 * that edits records calls it before looking at them.
 */
#include <gtest/gtest.h>

#include "missions/LevelManager.h"
#include "missions/LevelSelectIconDataHandler.h"
#include "missions/LevelSelectionPageHandler.h"
#include "missions/MenuLevelButtonHandler.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "ui/QuestionPopupManager.h"

using namespace tv;

namespace {
class LevelCatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with the null
    // pointers below. The singletons are fetched only after Start.
    ASSERT_TRUE(game.Start());
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
  }
  void TearDown() override { Log::SetEcho(true); }
  // Changes the record alone; it neither saves nor refreshes the icons.
  void Complete(int id) { sdm->LevelInfo[static_cast<size_t>(id)].HasCompleted = true; }
  GameHarness game;
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
};
}  // namespace

TEST_F(LevelCatalogueTest, KindsAndPages) {
  // Four levels to a page, counted from id 1, so page = (id - 1) / 4 and the remainder gives the
  // kind: 39 gives page 9, remainder 2, a boss; 44 gives page 10, remainder 3, a free flight.
  // Level 0 stands outside the pattern: it has no kind and reads as page 0.
  struct Case {
    int id;
    bool first, boss, free;
    int page;
  } cases[] = {{0, false, false, false, 0}, {1, true, false, false, 0},  {2, false, false, false, 0},
               {3, false, true, false, 0},  {4, false, false, true, 0},  {5, true, false, false, 1},
               {39, false, true, false, 9}, {44, false, false, true, 10}};
  for (auto& c : cases) {
    EXPECT_EQ(lm->IsFirstLevelOfScreen(c.id), c.first) << c.id;
    EXPECT_EQ(lm->IsLevelBossLevel(c.id), c.boss) << c.id;
    EXPECT_EQ(lm->IsLevelFreeFlight(c.id), c.free) << c.id;
    EXPECT_EQ(lm->PageOf(c.id), c.page) << c.id;
  }
  EXPECT_EQ(lm->GetTotalPages(), 11);
  EXPECT_EQ(lm->GeneratedPageHandlers.size(), 11u);
}

TEST_F(LevelCatalogueTest, LocksFollowCompletionsAndStars) {
  // Must be above zero, or the case that is one star short would ask for a negative number of
  // stars.
  const int need8 = lm->GetStarsRequiredToUnlock(8);
  ASSERT_GT(need8, 0);
  // The lists name only the levels that matter to a case. Completing boss 3 opens 5 and 7 on the
  // next page, but 8 also needs its stars, and 9 stays shut because boss 7 is not done.
  struct Case {
    const char* what;
    std::vector<int> completed;
    int stars;
    std::vector<int> open, locked;
  } cases[] = {
      {"fresh", {}, 0, {1, 3}, {2, 4, 5, 7, 41, 44}},
      {"first done", {1}, 0, {1, 2, 3}, {4, 5}},
      {"boss opens the next page", {3}, 0, {3, 5, 7}, {2, 6, 9}},
      {"free flight one star short", {3}, need8 - 1, {5, 7}, {8}},
      {"free flight at its stars", {3}, need8, {8}, {9}},
      {"stars alone cannot open a locked page", {}, 200, {4}, {8}},
      {"every boss done: the last page stays shut", {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43}, 0, {37, 39}, {41, 43}},
  };
  for (const Case& c : cases) {
    // The cases share one game, so completions from the previous case are cleared first.
    for (auto& rec : sdm->LevelInfo) rec.HasCompleted = false;
    for (int id : c.completed) Complete(id);
    GameManager::Instance->TotalStarsEarned = c.stars;
    for (int id : c.open) EXPECT_FALSE(lm->IsLevelLocked(id)) << c.what << ": level " << id;
    for (int id : c.locked) EXPECT_TRUE(lm->IsLevelLocked(id)) << c.what << ": level " << id;
  }
  // Still in the state of the last case, with every boss done, so the lock on page 10 does not
  // come from a missing completion.
  EXPECT_TRUE(lm->IsPageLocked(10));
  EXPECT_FALSE(lm->IsPageLocked(9));  // level 39 stays playable
}

TEST_F(LevelCatalogueTest, IconsShowTheirLevelAndItsProgress) {
  // The values return in the checks below: completed, 3 attempts, 2 stars, 90.5 played and 1500
  // earned.
  sdm->LevelInfo[2] = LevelDataStore(true, 3, 1, 2, 90.5f, 1500);
  Complete(1);
  lm->UpdateLevelList();
  const auto& icons = lm->GeneratedPageHandlers[0]->LevelIconList;
  ASSERT_EQ(icons.size(), 4u);
  auto* second = icons[1]->GetComponent<LevelSelectIconDataHandler>();
  EXPECT_EQ(icons[1]->GetComponent<MenuLevelButtonHandler>()->LevelID, 2);
  EXPECT_EQ(second->LevelName, lm->Levels[2].LevelName);
  EXPECT_EQ(second->SpriteName, lm->Levels[2].Icon);
  EXPECT_EQ(second->TotalStarsEarned, 2);
  EXPECT_EQ(second->BaseCoinReward, lm->Levels[2].BaseReward);
  EXPECT_FALSE(second->IsLocked);
  EXPECT_FALSE(second->IsNewLevel);
  auto* boss = icons[2]->GetComponent<LevelSelectIconDataHandler>();
  // A boss is open from the start of its page, so level 3 counts as new without level 2 mattering;
  // level 2 is completed and so no longer new.
  EXPECT_TRUE(boss->IsBossLevel && boss->IsNewLevel);
  auto* free = icons[3]->GetComponent<LevelSelectIconDataHandler>();
  EXPECT_TRUE(free->IsFreeFlight && free->IsLocked);
  EXPECT_EQ(free->StarsReqFreeFlight, lm->Levels[4].FreeFlightReqStars);
  // The last icon of the last page: 10 * 4 + 3 + 1 = 44.
  EXPECT_EQ(lm->GeneratedPageHandlers[10]->LevelIconList[3]->GetComponent<MenuLevelButtonHandler>()->LevelID, 44);

  lm->DebugLevelSelectShowStats = true;
  // The flag only takes effect at the next refresh, when the statistics replace the level's name.
  lm->UpdateLevelList();
  EXPECT_EQ(second->LevelName, "Completed: True\nAttempts: 3\nMoney Earned: 1500\nTime Played: 90.5");
}

TEST_F(LevelCatalogueTest, ShortRecordsOddPageSizesAndAShortCatalogueAreSafe) {
  // A catalogue one level short of full pages: page 10 would name level 44, which is not there.
  lm->Levels.resize(44);
  // The entries left are ids 0 to 43. The page count rounds up, so the incomplete page is still
  // built.
  lm->GenerateLevelList();
  ASSERT_EQ(lm->GeneratedPageHandlers.size(), 11u);
  const auto& last = lm->GeneratedPageHandlers[10]->LevelIconList;
  EXPECT_EQ(last[2]->GetComponent<MenuLevelButtonHandler>()->LevelID, 43);
  EXPECT_EQ(last[3]->GetComponent<MenuLevelButtonHandler>()->LevelID, 0);  // left as built
  // By position 44 would be a free flight, but an id beyond the list has no kind.
  EXPECT_FALSE(lm->IsLevelFreeFlight(44));

  // Fewer saved records than levels: sums and totals cover what exists.
  sdm->LevelInfo.resize(6);
  sdm->LevelInfo[5].StarsUnlocked = 2;
  lm->UpdateLevelList();
  GameManager::Instance->CalculateLoadedStars();
  EXPECT_EQ(GameManager::Instance->TotalStarsEarned, 2);
  EXPECT_EQ(lm->GeneratedPageHandlers[1]->CurrentPageStars, 2);
  EXPECT_FALSE(lm->IsLevelCompleted(7));

  // A page size of 0 would divide by zero, and a negative one makes no sense as a count; both have
  // to give no pages and neutral answers.
  for (int perPage : {0, -1}) {
    lm->LevelsPerPage = perPage;
    lm->GenerateLevelList();
    EXPECT_TRUE(lm->GeneratedPageHandlers.empty()) << perPage;
    EXPECT_EQ(lm->GetTotalPages(), 0);
    EXPECT_FALSE(lm->IsLevelBossLevel(3) || lm->IsLevelFreeFlight(4) || lm->IsFirstLevelOfScreen(1));
    EXPECT_EQ(lm->PageOf(9), 0);
  }
}

TEST_F(LevelCatalogueTest, ScreensUnlockedCountsCompletedBosses) {
  Complete(3);
  Complete(11);
  // Bosses of pages 0 and 2: the result is the number completed, not the furthest page reached, so
  // the gap does not matter.
  EXPECT_EQ(lm->TotalScreensUnlocked(), 2);
}

TEST_F(LevelCatalogueTest, PageSummaryCoversItsFourLevels) {
  sdm->LevelInfo[0].StarsUnlocked = 3;  // training: in no summary
  sdm->LevelInfo[1].StarsUnlocked = 2;
  sdm->LevelInfo[4].StarsUnlocked = 1;
  sdm->LevelInfo[2].TotalTimePlayed = 3725;  // 1 h 2 min 5 s
  sdm->LevelInfo[5].StarsUnlocked = 3;       // page 1
  lm->UpdateLevelList();
  auto* page0 = lm->GeneratedPageHandlers[0].Get();
  ASSERT_NE(page0, nullptr);
  // 2 from level 1 and 1 from level 4. Counting level 0 or level 5 as well would give 6 or more.
  EXPECT_EQ(page0->CurrentPageStars, 3);
  EXPECT_EQ(page0->TotalPageStars, 9);
  EXPECT_EQ(page0->Hours, 1);
  // The minutes left after the whole hour: 3725 s is 62 full minutes, shown as 1 hour and 2
  // minutes.
  EXPECT_EQ(page0->Minutes, 2);
  EXPECT_EQ(page0->PageName, lm->PageNames[0]);
  EXPECT_EQ(page0->Container.Get(), lm->LevelSelectContainer.Get());
  EXPECT_FALSE(page0->IsPageLocked);
}

TEST_F(LevelCatalogueTest, FailingCountsSavesAndEndsOnTheResultScreen) {
  using F = LevelManager::FailureReason;
  lm->LevelFailed(F::OutOfBounds, true);  // not flying: ignored
  EXPECT_EQ(sdm->PlayerAnalytics.TotalFails, 0);

  // A failure counts only during a flight, so a level and the Ingame state are set before the next
  // one.
  lm->SetActiveLevelID(3);
  lm->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
  lm->LevelFailed(F::Crashed, false);  // a crash keeps the flight open for a respawn
  EXPECT_EQ(lm->ActiveLevelState, LevelManager::PlayerLevelStates::Ingame);
  EXPECT_EQ(sdm->LevelInfo[3].TotalFails, 1);
  EXPECT_EQ(sdm->PlayerAnalytics.TotalFails, 1);
  EXPECT_EQ(lm->TotalFailsThisSession, 1);

  // The second argument ends the flight. The crash above has already set
  // HasCountedFailureThisFlight, which keeps this call from adding to the totals.
  lm->LevelFailed(F::TimeUp, true);  // the clock after the crash: the same flight, not counted again
  EXPECT_EQ(sdm->LevelInfo[3].TotalFails, 1);
  EXPECT_EQ(lm->TotalFailsThisSession, 1);
  // Each later failure ends a flight of its own (a flight's start clears the mark).
  auto newFlight = [&] {
    // The final failure left the Ingame state, and a failure outside it would be ignored.
    lm->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
    lm->HasCountedFailureThisFlight = false;
  };
  // Brings the level to 1 + 3 = 4 failures, one below the number at which the skip is offered.
  for (int i = 0; i < 3; ++i) {
    newFlight();
    lm->LevelFailed(F::Crashed, false);
  }
  EXPECT_FALSE(QuestionPopupManager::Instance->IsShowing());
  newFlight();
  lm->LevelFailed(F::OutOfBounds, true);  // the fifth failure of a boss level offers a skip
  EXPECT_TRUE(QuestionPopupManager::Instance->IsShowing());
  EXPECT_EQ(QuestionPopupManager::Instance->ActiveQuestion, QuestionPopupManager::QuestionTypes::AskSkipLevel);
  EXPECT_EQ(lm->ActiveLevelState, LevelManager::PlayerLevelStates::Fail);
  EXPECT_TRUE(MenuScreenManager::Instance->IsScreenOpen(MenuScreenManager::ScreenNames::Fail));
  EXPECT_EQ(lm->LastFailureReason, F::OutOfBounds);
  // Saved: what is stored decodes to the counted failures.
  SaveRecord levels = sdm->DecryptString(game.Prefs().GetString("SavedData_Level"), SaveRecord{});
  // The record is a variant, and std::get would throw on another type, so the test stops here if
  // decoding gave something else.
  ASSERT_TRUE(std::holds_alternative<std::vector<LevelDataStore>>(levels));
  // One crash, three more and the last failure make 5; the time-up is not among them.
  EXPECT_EQ(std::get<std::vector<LevelDataStore>>(levels)[3].TotalFails, 5);
}
