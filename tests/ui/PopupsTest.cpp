/*
 * Checks the message, question and feedback popups in a started game: what they do to the pause
 * state, how they show their texts, and what an answer sets off. The fixture closes the message
 * left over from the start, so a test begins with none showing. Some tests call the handlers
 * directly; others go through TapButton, which finds a button by its action and taps the spot
 * where it is laid out. An answer can lead to another question or to a message, so the tests also
 * look at the popup that follows.
 */
#include <gtest/gtest.h>

#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"

using namespace tv;
using QT = QuestionPopupManager::QuestionTypes;

namespace {
class PopupsTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    gm = GameManager::Instance;
    message = MessagePopupHandler::Instance;
    question = QuestionPopupManager::Instance;
    message->Close();  // the first start's feedback note
  }
  void TearDown() override { Log::SetEcho(true); }
  // Taps the popup's button with the given action, as the player does.
  void TapButton(GameObject& root, MenuButtonHandler::ButtonAction action) {
    game.Step(2);  // laid out
    for (auto* h : root.GetComponentsInChildren<MenuButtonHandler>())
      if (h->CurrentButtonAction == action) {
        game.Tap(game.UiToWindow(h->GetTransform().Position()));
        // Only the first match is tapped; the loop runs out, and the failure below is reported,
        // when no handler has the action.
        return;
      }
    // ADD_FAILURE marks the test as failed without leaving it, so the caller's own checks still
    // run.
    ADD_FAILURE() << "no button with action " << static_cast<int>(action) << " under " << root.Name();
  }
  GameHarness game;
  GameManager* gm = nullptr;
  MessagePopupHandler* message = nullptr;
  QuestionPopupManager* question = nullptr;
};
}  // namespace

TEST_F(PopupsTest, APopupThatReplacesAPausingOneRestoresThePauseOfTheFirst) {
  struct Case {
    const char* what;
    // In the first row the game runs, First pauses it and Second asks for no pause, yet the game
    // stays paused until the close and then runs again. The state to give back is the one from
    // before First, not the paused one that Second found.
    bool pausedBefore, firstPauses, secondPauses, pausedWhileShown, pausedAfter;
  } cases[] = {
      {"pausing, then not", false, true, false, true, false},
      {"pausing twice", false, true, true, true, false},
      {"pausing over a pause, then not", true, true, false, true, true},
      {"plain, then pausing", false, false, true, true, false},
      {"plain, then pausing over a pause", true, false, true, true, true},
      {"plain twice", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // With an argument the pause is set rather than flipped, so a row does not depend on how the
    // last one ended.
    gm->TogglePause(c.pausedBefore);
    message->SetValues("First", "one", "", c.firstPauses);
    message->SetValues("Second", "two", "", c.secondPauses);
    EXPECT_EQ(gm->IsPaused, c.pausedWhileShown) << c.what;
    message->Close();
    EXPECT_EQ(gm->IsPaused, c.pausedAfter) << c.what;
    message->Close();  // a second close (Back, then the tap) changes nothing
    EXPECT_EQ(gm->IsPaused, c.pausedAfter) << c.what << ", closed twice";
  }
}

TEST_F(PopupsTest, TheMessagePopupLowersItsTextsAndTheQuestionKeepsThem) {
  message->SetValues("Mega Quality!", "Body TEXT", "", false);
  EXPECT_EQ(message->MessageTitleLabel->Text(), "mega quality!");
  EXPECT_EQ(message->MessageBodyLabel->Text(), "body text");
  // An empty continue text switches the whole line off instead of leaving a blank one.
  EXPECT_FALSE(message->ContinueLine->ActiveSelf());
  message->SetValues("Mega Quality!", "Body", "Tap To Continue!", false);
  EXPECT_TRUE(message->ContinueLine->ActiveSelf());
  EXPECT_EQ(message->ContinueMessageLabel->Text(), "tap to continue!");
  question->SetValues("Mega Quality!", "Body TEXT", QT::Invalid, "Yes Please", "No");
  EXPECT_EQ(question->MessageTitleLabel->Text(), "Mega Quality!");
  EXPECT_EQ(question->MessageBodyLabel->Text(), "Body TEXT");
  EXPECT_EQ(question->YesLabel->Text(), "Yes Please");
  EXPECT_EQ(question->NoLabel->Text(), "No");
}

TEST_F(PopupsTest, AnsweredByItsButtons) {
  GameObject& root = *question->MessageContainer;
  question->SetValues("确认?", "?", QT::ReplayTutorialPT1, "是", "否");
  TapButton(root, MenuButtonHandler::ButtonAction::QuestionPopupNo);
  EXPECT_FALSE(question->IsShowing());
  question->SetValues("确认?", "?", QT::ReplayTutorialPT1, "是", "否");
  TapButton(root, MenuButtonHandler::ButtonAction::QuestionPopupYes);
  // Yes to the first question asks the second.
  EXPECT_TRUE(question->IsShowing());
  EXPECT_EQ(question->ActiveQuestion, QT::ReplayTutorialPT2);
  EXPECT_EQ(question->MessageTitleLabel->Text(), "确认重播教程?");
}

TEST_F(PopupsTest, YesToAPurchaseBuysTheSelectedAircraftOnlyWhenItCan) {
  PlaneManager* pm = PlaneManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  // Price and level are pinned so that coins alone decide: 999 is one short, and 1000 is exactly
  // enough and leaves 0.
  pm->Planes[9].Price = 1000;
  pm->Planes[9].MinRequiredLevel = 0;
  pm->SelectedPlaneID = 9;
  sdm->CoinInfo = 999;
  question->SetValues("买?", "?", QT::PurchasePlane, "是", "否");
  question->OnYesClick();
  EXPECT_FALSE(sdm->PlaneInfo[9].IsOwned);
  EXPECT_EQ(message->TitleText, "金币不足!");
  sdm->CoinInfo = 1000;
  question->SetValues("买?", "?", QT::PurchasePlane, "是", "否");
  question->OnYesClick();
  EXPECT_TRUE(sdm->PlaneInfo[9].IsOwned);
  EXPECT_EQ(sdm->CoinInfo, 0);
}

TEST_F(PopupsTest, ResettingTheProgressWipesTheStoreThroughTheSaveStoreAndWritesNothingAfter) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  sdm->CoinInfo = 12345;
  sdm->PlayerAnalytics.TotalLaunches = 7;
  sdm->SaveData();
  // A key that is not part of the saved data tells a wipe of the whole store from a reset of the
  // game's own records.
  game.Prefs().SetString("SomeOtherKey", "x");
  question->SetValues("Reset?", "?", QT::ResetProgressPT1, "Yes", "No");
  question->OnYesClick();
  // An ASSERT, because the second Yes only means a reset if the second question is the one
  // showing.
  ASSERT_EQ(question->ActiveQuestion, QT::ResetProgressPT2);
  question->OnYesClick();
  EXPECT_TRUE(game.GetEngine().QuitRequested());
  EXPECT_FALSE(sdm->Ready());
  EXPECT_FALSE(game.Prefs().HasKey("SomeOtherKey"));
  EXPECT_EQ(sdm->CoinInfo, 0);
  // What the quit hook writes from memory can no longer reach the store.
  const std::string wiped = game.Prefs().GetString("SavedData_Analytics");
  // If the quit hook or the direct save still wrote, this 99 would change the stored record.
  sdm->PlayerAnalytics.TotalLaunches = 99;
  gm->OnQuit();
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  EXPECT_EQ(game.Prefs().GetString("SavedData_Analytics"), wiped);
}

TEST_F(PopupsTest, TheFeedbackPanelPausesOnlyWhenAskedAndGivesThePauseBack) {
  FeedbackPopupHandler* feedback = FeedbackPopupHandler::Instance;
  ASSERT_NE(feedback, nullptr);
  struct Case {
    // The game is paused while the panel shows if either flag is set: {true, false, true} says
    // that a panel asking for no pause leaves an existing one alone.
    bool pausedBefore, pauses, pausedWhileShown;
  } cases[] = {{false, true, true}, {true, true, true}, {false, false, false}, {true, false, true}};
  for (const Case& c : cases) {
    gm->TogglePause(c.pausedBefore);
    feedback->ShowFeedbackPopup(c.pauses);
    EXPECT_TRUE(feedback->IsShowing());
    EXPECT_EQ(gm->IsPaused, c.pausedWhileShown) << c.pausedBefore << c.pauses;
    // In three of the four rows the game is paused here, so the tap must also work during a pause.
    TapButton(*feedback->MessageContainer, MenuButtonHandler::ButtonAction::CloseFeedbackPopup);
    EXPECT_FALSE(feedback->IsShowing());
    EXPECT_EQ(gm->IsPaused, c.pausedBefore) << c.pausedBefore << c.pauses;
  }
}

TEST(PopupTexts, EveryCaptionTheSceneAsksForIsInContent) {
  Log::SetEcho(false);
  // The capture is in place before Start so that lines logged during the start are caught. The
  // fixture would be too late, as its SetUp has already started the game.
  Log::Capture cap;
  GameHarness game;
  ASSERT_TRUE(game.Start());
  EXPECT_FALSE(cap.Contains("content/texts: no text"));
  Log::SetEcho(true);
}
