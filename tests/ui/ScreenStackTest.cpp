/*
 * Exercises the stack of menu screens: opening and closing, the queue that holds requests while
 * screens slide, what the Back key does on each screen, and when the Back button shows. The game
 * starts on the intro; Stack builds other situations from there, PressBack sends a real Escape
 * key, and Open and Top turn the result into names to compare. Slides run over several frames, so
 * the resulting stack is compared only after SettleScreens has let them end. The table tests share
 * one game across their rows and therefore reset it between them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/ScreenTweenHandler.h"

using namespace tv;

namespace {
using S = MenuScreenManager::ScreenNames;
using States = LevelManager::PlayerLevelStates;

class ScreenStackTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    screens = MenuScreenManager::Instance;
    gm = GameManager::Instance;
    // The first intro's feedback notice is a popup of its own: out of the way.
    if (MessagePopupHandler::Instance->IsShowing()) MessagePopupHandler::Instance->Close();
  }
  void TearDown() override { Log::SetEcho(true); }

  // The open screens, bottom to top ("Intro>Options").
  std::string Open() const {
    std::string out;
    for (const Ref<GameObject>& o : screens->ActiveScreens)
      out += (out.empty() ? "" : ">") + std::string(MenuScreenManager::ScreenName(screens->GetScreenName(o.Get())));
    return out;
  }
  std::string Top() const {
    // An empty stack is answered first, as back() on an empty vector is undefined.
    return screens->ActiveScreens.empty()
               ? "none"
               : MenuScreenManager::ScreenName(screens->GetScreenName(screens->ActiveScreens.back().Get()));
  }
  // Opens the screens bottom to top the way the game does, each settled.
  void Stack(std::initializer_list<S> list) {
    bool first = true;
    for (S s : list) {
      // Only the first screen is opened with the close-all flag, and the rest go on top of it.
      // {LevelSelect, Brief} therefore ends as "LevelSelect>Brief" whatever was open before.
      screens->OpenScreen(s, first);
      first = false;
      // Without the wait, the next open would land in a running slide and be queued. A failed
      // ASSERT here leaves only this helper, not the test that called it.
      ASSERT_TRUE(game.SettleScreens()) << MenuScreenManager::ScreenName(s);
    }
  }
  void PressBack() {
    // The key is down for one frame and up for the next, so the game sees a single press and a
    // later call starts from a released key.
    game.Input().InjectKey(KeyCode::Escape, true);
    game.Step(1);
    game.Input().InjectKey(KeyCode::Escape, false);
    game.Step(1);
    game.SettleScreens();
  }
  bool Trained() const { return SaveDataManager::Instance->PlaneInfo[0].HasCompletedTraining; }
  void SetTrained(bool on) { SaveDataManager::Instance->PlaneInfo[0].HasCompletedTraining = on; }

  GameHarness game;
  MenuScreenManager* screens = nullptr;
  GameManager* gm = nullptr;
};

// A request made while screens slide waits for them, once, and then runs: none is lost.
TEST_F(ScreenStackTest, AnOpenDuringASlideWaitsInTheQueueOnceAndRunsWhenTheScreensRest) {
  struct Row {
    const char* Name;
    std::function<void()> Start;  // leaves a slide running
    S Request;
    bool CloseAll;
    const char* Queued;  // the diagnostic of the first request
    const char* After;   // the open screens once all rests
  };
  const Row rows[] = {
      {.Name = "during a slide-in",
       .Start = [&] { screens->OpenScreen(S::Options, false); },
       .Request = S::Backscreen,
       .CloseAll = false,
       .Queued = "Screen Backscreen has been queued because 1 tweens are still playing in!",
       .After = "Intro>Options>Backscreen"},
      // Leaving a flight from a pause screen that is still coming in.
      {.Name = "closing all during a slide-in",
       .Start = [&] { screens->OpenScreen(S::Options, false); },
       .Request = S::LevelSelect,
       .CloseAll = true,
       .Queued = "Screen LevelSelect has been queued because 1 tweens are still playing in!",
       .After = "LevelSelect"},
      {.Name = "during a slide-out",
       .Start =
           [&] {
             // Only Options is closed here, yet the expected message counts two slides out: the
             // request that follows is made with CloseAll, which sends the intro off too.
             Stack({S::Intro, S::Options});
             screens->CloseScreen(S::Options);
           },
       .Request = S::LevelSelect,
       .CloseAll = true,
       .Queued = "Screen LevelSelect has been queued because 2 tweens are still playing out!",
       .After = "LevelSelect"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    ASSERT_TRUE(game.SettleScreens());
    Stack({S::Intro});
    // A new capture for each row, made after the reset, so that a line from an earlier row or from
    // Stack cannot satisfy the checks.
    Log::Capture log;
    row.Start();
    ASSERT_TRUE(screens->IsTransitioning());
    screens->OpenScreen(row.Request, row.CloseAll);
    // The identical second request must be turned away with its own message and leave the queue at
    // one entry.
    screens->OpenScreen(row.Request, row.CloseAll);
    EXPECT_TRUE(log.Contains(row.Queued));
    EXPECT_TRUE(log.Contains("Requested to open " + std::string(MenuScreenManager::ScreenName(row.Request)) +
                             " however this screen is already queued to open!"));
    EXPECT_EQ(screens->QueuedOpenScreenRequests.size(), 1u);
    game.Step(1);
    // Checked one frame on, before the wait for the slides: the button has to agree with the stack
    // during a transition too.
    EXPECT_EQ(screens->BackButton->ActiveSelf(), screens->HasPreviousScreen());
    ASSERT_TRUE(game.SettleScreens());
    EXPECT_EQ(Open(), row.After);
    EXPECT_EQ(screens->TotalScreensWaitingClose, 0);
    EXPECT_TRUE(screens->QueuedOpenScreenRequests.empty());
    EXPECT_TRUE(log.Contains("There are 1 screens waiting to be opened!"));
    // Being on the stack does not prove that a screen is visible, since a late close could still
    // have switched its object off.
    for (const Ref<GameObject>& o : screens->ActiveScreens) EXPECT_TRUE(o->ActiveSelf()) << o->Name();
  }
}

TEST_F(ScreenStackTest, UnknownWithCloseAllClosesEverythingAndOpensNothing) {
  Stack({S::Intro, S::Options});
  screens->OpenScreen(S::Unknown, true);
  ASSERT_TRUE(game.SettleScreens());
  EXPECT_EQ(Open(), "");
  EXPECT_FALSE(screens->BackButton->ActiveSelf());
  // Leaving the stack is not enough: the closed screen's object has to be inactive as well.
  EXPECT_FALSE(screens->ScreenObjects[static_cast<size_t>(S::Intro)]->ActiveSelf());
}

TEST_F(ScreenStackTest, AForceCloseBeforeASlideOutEndsReportsItAndStillReleasesTheQueue) {
  Log::Capture log;
  screens->OpenScreen(S::LevelSelect, true);  // the intro slides out, the level select waits
  // Three frames leave the intro part of the way out, so the forced close reaches it before its
  // slide has ended.
  game.Step(3);
  screens->ForceCloseAllScreens();
  // The error is expected here, as the intro was already being closed when the forced close came.
  EXPECT_TRUE(log.Contains(LogType::Error, "Attempted to close a screen which was not open!"));
  EXPECT_EQ(screens->TotalScreensWaitingClose, 0);
  ASSERT_TRUE(game.SettleScreens());
  EXPECT_EQ(Open(), "LevelSelect") << "the queued request still ran";
  EXPECT_TRUE(screens->ScreenObjects[static_cast<size_t>(S::LevelSelect)]->ActiveSelf())
      << "opened after the sweep, not switched off by it";
}

TEST_F(ScreenStackTest, ClosingAScreenThatIsNotOpenOnlyWarns) {
  Log::Capture log;
  screens->CloseScreen(S::Options);
  EXPECT_TRUE(log.Contains(LogType::Warning, "Requested to close Options however this screen was not open!"));
  EXPECT_EQ(Open(), "Intro");
  screens->OpenScreen(S::Intro, false);
  EXPECT_TRUE(log.Contains("Requested to open Intro however this screen is already open!"));
}

TEST_F(ScreenStackTest, TheDiagnosticsStopAtTheChosenLevel) {
  // Lines less severe than this level are dropped. The "already open" line is a plain log and
  // disappears; the "was not open" line is a warning and stays.
  screens->MinLogLevel = LogType::Warning;
  Log::Capture log;
  screens->OpenScreen(S::Intro, false);
  screens->CloseScreen(S::Options);
  EXPECT_FALSE(log.Contains("already open")) << "a plain log line is above warnings";
  EXPECT_TRUE(log.Contains(LogType::Warning, "was not open"));
}

// One row per Back rule: the screens open (bottom to top), what Back leaves on top.
TEST_F(ScreenStackTest, BackKey) {
  struct Row {
    const char* name;
    // Starts with the intro alone, at rest and in the menu state; the end of the loop restores
    // that for the next row.
    std::function<void()> setup;
    const char* top;  // after Back
    // Covers what the top screen's name cannot show, such as the pause or a screen further down.
    std::function<bool()> also;
  };
  const Row rows[] = {
      {"message popup", [&] { MessagePopupHandler::Instance->SetValues("t", "b", "c", false); }, "Intro",
       [&] { return !MessagePopupHandler::Instance->IsShowing() && !screens->IsScreenOpen(S::Backscreen); }},
      {"question popup",
       [&] {
         QuestionPopupManager::Instance->SetValues("t", "b", QuestionPopupManager::QuestionTypes::Invalid, "y", "n");
       },
       "Intro", [&] { return !QuestionPopupManager::Instance->IsShowing() && !screens->IsScreenOpen(S::Backscreen); }},
      {"Intro", [] {}, "Backscreen", [&] { return gm->IsPaused && !screens->StoredPauseState; }},
      {"LevelSelect", [&] { Stack({S::LevelSelect}); }, "Intro", [] { return true; }},
      {"Brief",
       [&] {
         Stack({S::LevelSelect, S::Brief});
       },
       "LevelSelect", [] { return true; }},
      {"PlaneSelect (trained)",
       [&] {
         // The training flag of plane 0 picks the way back: set, Back leads to LevelSelect;
         // cleared, as in the next row, it leads to Intro.
         SetTrained(true);
         Stack({S::PlaneSelect});
       },
       "LevelSelect", [] { return LevelManager::Instance->ActiveLevelState == States::Menu; }},
      {"PlaneSelect (first flight)",
       [&] {
         SetTrained(false);
         Stack({S::PlaneSelect});
       },
       "Intro", [] { return true; }},
      {"Options",
       [&] {
         Stack({S::Intro, S::Options});
       },
       "Intro", [] { return true; }},
      {"Backscreen",
       [&] {
         // This first press opens Backscreen and pauses; the loop's own press must then close it
         // and lift the pause.
         PressBack();  // from the intro: paused behind the question
       },
       "Intro", [&] { return !gm->IsPaused; }},
      {"Loading",
       [&] {
         // Back does not just take Loading off the stack, which would uncover LevelSelect: that
         // goes too, and the intro is on top.
         Stack({S::LevelSelect, S::Loading});
       },
       "Intro", [&] { return !screens->IsScreenOpen(S::LevelSelect); }},
      {"TrainingFail",
       [&] {
         Stack({S::LevelSelect, S::TrainingFail});
       },
       "Intro", [] { return true; }},
      {"Fail",
       [&] {
         // Fail stays on top while Brief below it is closed. Going by the top alone, Back would
         // seem to have done nothing.
         Stack({S::Brief, S::Fail});
       },
       "Fail", [&] { return !screens->IsScreenOpen(S::Brief); }},
      {"PauseScreen",
       [&] {
         Stack({S::Ingame, S::PauseScreen});
         // Stack opens screens only, so the pause is set by hand to let the row see Back lift it.
         gm->TogglePause(true);
       },
       "Ingame", [&] { return !gm->IsPaused; }},
      {"Ingame, flying",
       [&] {
         Stack({S::Ingame});
         LevelManager::Instance->SetLevelState(States::Ingame);
       },
       "PauseScreen", [&] { return gm->IsPaused; }},
      {"Pass, in the menus", [&] { Stack({S::Pass}); }, "Pass", [] { return true; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.setup();
    const std::string before = Top();
    PressBack();
    const std::string after = Top();
    std::printf("back: top=%s (%s) -> %s\n", before.c_str(), r.name, after.c_str());
    EXPECT_EQ(after, r.top);
    EXPECT_TRUE(r.also());
    // Back to the intro in the menus for the next row.
    if (gm->IsPaused) gm->TogglePause(false);
    LevelManager::Instance->SetLevelState(States::Menu);
    screens->OpenScreen(S::Intro, true);
    ASSERT_TRUE(game.SettleScreens());
    // A message still showing would take the next row's Back press for itself, as the first row
    // shows.
    if (MessagePopupHandler::Instance->IsShowing()) MessagePopupHandler::Instance->Close();
  }
}

// Whether the Back button shows: the top screen with a yes or no decides, results pass it on.
TEST_F(ScreenStackTest, TheBackButtonShowsWhereGoingBackMakesSense) {
  struct Row {
    // Copying an initializer_list does not copy its elements, so a Row taken out of this array
    // must not outlive it.
    std::initializer_list<S> open;
    bool offered;
  } rows[] = {
      {{S::Intro}, false},
      {{S::LevelSelect}, true},
      {{S::LevelSelect, S::Brief}, true},
      {{S::PlaneSelect}, true},
      {{S::Intro, S::Options}, true},
      {{S::Intro, S::Backscreen}, false},
      {{S::PlaneSelect, S::Loading}, false},
      {{S::Ingame, S::PauseScreen}, false},
      {{S::Ingame}, false},
      {{S::Ingame, S::ControlSelection}, true},
      {{S::LevelSelect, S::Fail}, true},
      {{S::Ingame, S::TrainingFail}, false},
      {{S::Pass}, false},
  };
  // For LevelSelect under Fail the answer is yes: Fail has no say of its own and LevelSelect below
  // it decides. Pass on its own has nothing below to say yes, so the button stays hidden.
  for (const Row& r : rows) {
    Stack(r.open);
    EXPECT_EQ(screens->HasPreviousScreen(), r.offered) << Open();
    EXPECT_EQ(screens->BackButton->ActiveSelf(), r.offered) << Open();
  }
}

}  // namespace
