/*
 * Checks that the mission countdown runs during a flight with its display shown, holds still
 * otherwise, fails the level at zero and isn't started again by time added later. SetUp arms the
 * timer while its display is hidden, opens the in-flight screen and then sets the level state, so
 * each test begins in flight with 10 s left. Frames last 0.05 s, so 20 steps are one second.
 */
#include <gtest/gtest.h>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "shell/GameManager.h"
#include "shell/TimerManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessageLogManager.h"

using namespace tv;
using Screens = MenuScreenManager::ScreenNames;
using States = LevelManager::PlayerLevelStates;

namespace {
// The countdown on the real head-up display, as a timed mission's loading leaves it.
class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    timer = TimerManager::Instance;
    lm = LevelManager::Instance;
    screens = MenuScreenManager::Instance;
    ASSERT_TRUE(timer && lm && screens);
    ASSERT_FALSE(timer->IsActiveAndEnabled()) << "the countdown lives on the head-up display";
    lm->SetActiveLevelID(2);
    // Set while the loading screen still covers the display.
    timer->TimeRemaining = 10;
    timer->SetTimerRunning(true);
    screens->OpenScreen(Screens::Ingame, true);
    game.SettleScreens();  // the intro slides out first
    // Set last, since time stands still outside a flight and the frames spent settling the screens
    // then cost nothing.
    lm->SetLevelState(States::Ingame);
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game{nullptr, 0.05};
  TimerManager* timer = nullptr;
  LevelManager* lm = nullptr;
  MenuScreenManager* screens = nullptr;
};
}  // namespace

TEST_F(TimerTest, ArmedBeforeTheDisplayShowsItCountsOnceItDoes) {
  EXPECT_TRUE(timer->IsTimerRunning);
  EXPECT_TRUE(timer->TimerWidget->GetGameObject().ActiveInHierarchy());
  game.Step(20);  // 1 s
  // The tolerance covers one frame of 0.05 s either way.
  EXPECT_NEAR(timer->TimeRemaining, 9, 0.06);
  // The label drops the fraction, so a little under 9 s reads as 8.
  EXPECT_EQ(timer->TimerLabel->Text(), "00:08");
}

TEST_F(TimerTest, TimeStandsStillPausedAfterACrashAndOutsideAFlight) {
  struct Case {
    const char* what;
    bool paused, crashed;
    States state;
  } cases[] = {{"paused", true, false, States::Ingame},
               {"crashed", false, true, States::Ingame},
               {"loading", false, false, States::Loading},
               {"won", false, false, States::Win}};
  for (const Case& c : cases) {
    GameManager::Instance->TogglePause(c.paused);
    FlightManager::Instance->IsCrashed = c.crashed;
    lm->SetLevelState(c.state);
    // Read once the row's condition is in force. The others are at their running values, so that
    // one alone has to hold the time.
    const float before = timer->TimeRemaining;
    game.Step(20);
    EXPECT_EQ(timer->TimeRemaining, before) << c.what;
    GameManager::Instance->TogglePause(false);
    FlightManager::Instance->IsCrashed = false;
  }
}

TEST_F(TimerTest, HidingTheDisplayHoldsTheCountdownAndShowingItResumes) {
  screens->CloseScreen(Screens::Ingame);
  // Lets the closing take effect before the held time is noted.
  game.Step(2);
  const float held = timer->TimeRemaining;
  game.Step(20);
  EXPECT_EQ(timer->TimeRemaining, held);
  screens->OpenScreen(Screens::Ingame, false);
  game.Step(20);
  EXPECT_TRUE(timer->IsTimerRunning);
  // 20 steps are 1 s, and asking for 0.9 leaves room for a frame lost while the display comes
  // back.
  EXPECT_LT(timer->TimeRemaining, held - 0.9f);
}

TEST_F(TimerTest, TimeUpFailsOnceAndALaterBonusDoesNotRestartIt) {
  timer->AddTime(5, true);
  EXPECT_EQ(MessageLogManager::Instance->Messages.back().Message, "添加 5 秒到剩余时间!");
  EXPECT_EQ(MessageLogManager::Instance->Messages.back().HexColor, "00FF00");
  // 10 s and the bonus of 5 make 15, so 16 s of frames run past the end, and the time has to stop
  // at exactly 0.
  game.Step(20 * 16);
  EXPECT_EQ(timer->TimeRemaining, 0);
  EXPECT_FALSE(timer->IsTimerRunning);
  EXPECT_EQ(timer->TimerLabel->Text(), "00:00");
  EXPECT_EQ(lm->ActiveLevelState, States::Fail);
  EXPECT_EQ(lm->LastFailureReason, LevelManager::FailureReason::TimeUp);
  timer->AddTime(30, false);
  // Back in flight, so that the stopped timer, and not the Fail state, is what holds the 30 s.
  lm->SetLevelState(States::Ingame);
  game.Step(20);
  EXPECT_EQ(timer->TimeRemaining, 30) << "the countdown stays stopped";
}
