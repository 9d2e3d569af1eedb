#include <gtest/gtest.h>

#include "missions/LevelManager.h"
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
    ASSERT_TRUE(game.Start());
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
  }
  void TearDown() override { Log::SetEcho(true); }
  void Complete(int id) { sdm->LevelInfo[static_cast<size_t>(id)].HasCompleted = true; }
  GameHarness game;
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
};
}  // namespace

TEST_F(LevelCatalogueTest, KindsAndPages) {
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

TEST_F(LevelCatalogueTest, UnlockRules) {
  EXPECT_FALSE(lm->IsLevelLocked(1));
  EXPECT_TRUE(lm->IsLevelLocked(2));   // needs level 1
  EXPECT_FALSE(lm->IsLevelLocked(3));  // the boss is open from the start
  EXPECT_TRUE(lm->IsPageLocked(1));
  Complete(1);
  EXPECT_FALSE(lm->IsLevelLocked(2));
  Complete(3);
  EXPECT_FALSE(lm->IsPageLocked(1));  // the boss opens the next page
  EXPECT_FALSE(lm->IsLevelLocked(5));
  for (int id = 3; id < 44; id += 4) Complete(id);
  EXPECT_TRUE(lm->IsPageLocked(10));  // the last page never opens
  EXPECT_FALSE(lm->IsPageLocked(9));  // so level 39 stays playable

  int need = lm->GetStarsRequiredToUnlock(4);
  GameManager::Instance->TotalStarsEarned = need - 1;
  EXPECT_TRUE(lm->IsLevelLocked(4));
  GameManager::Instance->TotalStarsEarned = need;
  EXPECT_FALSE(lm->IsLevelLocked(4));
}

TEST_F(LevelCatalogueTest, ScreensUnlockedCountsCompletedBosses) {
  Complete(3);
  Complete(11);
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
  EXPECT_EQ(page0->StarsEarned, 3);
  EXPECT_EQ(page0->StarsAvailable, 9);
  EXPECT_EQ(page0->Hours, 1);
  EXPECT_EQ(page0->Minutes, 2);
  EXPECT_EQ(page0->Icons.size(), 4u);
  EXPECT_EQ(page0->PageName, lm->PageNames[0]);
}

TEST_F(LevelCatalogueTest, FailingCountsSavesAndEndsOnTheResultScreen) {
  using F = LevelManager::FailureReason;
  lm->LevelFailed(F::OutOfBounds, true);  // not flying: ignored
  EXPECT_EQ(sdm->PlayerAnalytics.TotalFails, 0);

  lm->SetActiveLevelID(3);
  lm->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
  lm->LevelFailed(F::Crashed, false);  // a crash keeps the flight open for a respawn
  EXPECT_EQ(lm->ActiveLevelState, LevelManager::PlayerLevelStates::Ingame);
  EXPECT_EQ(sdm->LevelInfo[3].TotalFails, 1);
  EXPECT_EQ(sdm->PlayerAnalytics.TotalFails, 1);
  EXPECT_EQ(lm->TotalFailsThisSession, 1);

  for (int i = 0; i < 3; ++i) lm->LevelFailed(F::Crashed, false);
  EXPECT_FALSE(QuestionPopupManager::Instance->IsShowing());
  lm->LevelFailed(F::OutOfBounds, true);  // the fifth failure of a boss level offers a skip
  EXPECT_TRUE(QuestionPopupManager::Instance->IsShowing());
  EXPECT_EQ(QuestionPopupManager::Instance->ActiveQuestion, QuestionPopupManager::QuestionTypes::AskSkipLevel);
  EXPECT_EQ(lm->ActiveLevelState, LevelManager::PlayerLevelStates::Fail);
  EXPECT_TRUE(MenuScreenManager::Instance->IsScreenOpen(MenuScreenManager::ScreenNames::Fail));
  EXPECT_EQ(lm->LastFailureReason, F::OutOfBounds);
  // Saved: what is stored decodes to the counted failures.
  SaveRecord levels = sdm->DecryptString(game.Prefs().GetString("SavedData_Level"), SaveRecord{});
  ASSERT_TRUE(std::holds_alternative<std::vector<LevelDataStore>>(levels));
  EXPECT_EQ(std::get<std::vector<LevelDataStore>>(levels)[3].TotalFails, 5);
}
