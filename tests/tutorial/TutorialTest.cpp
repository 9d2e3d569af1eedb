#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/TweenAlpha.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "tutorial/TutorialTapToContinueListener.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"

using namespace tv;

namespace {
using States = LevelManager::PlayerLevelStates;
using FT = TutorialManager::FocusType;
using BA = MenuButtonHandler::ButtonAction;

class TutorialTest : public testing::Test {
 public:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    tm = TutorialManager::Instance;
    fm = FlightManager::Instance;
    lm = LevelManager::Instance;
    ASSERT_TRUE(tm && fm && lm);
    ASSERT_EQ(tm->MessageDataList.size(), 2u);
    for (auto& p : SaveDataManager::Instance->PlaneInfo) p.HasCompletedTraining = true;
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Log::SetEcho(true);
  }
  // The play button on `level` with `plane`, until the flight is handed over.
  void Play(int plane, int level) {
    lm->SetLevelState(States::PlaneSelection);
    PlaneManager::Instance->SelectPlane(plane, true);
    lm->PrepareMission(plane, level);
    for (int i = 0; i < 900 && !(lm->ActiveLevelState == States::Ingame && fm->IsControllable); ++i) game.Step(1);
    ASSERT_EQ(lm->ActiveLevelState, States::Ingame);
    // The head-up display, which carries the lessons, slides in once the loading cover has gone.
    ASSERT_TRUE(game.SettleScreens());
  }
  // Taps the opening message away and puts the lesson at `stage`, due at once.
  void StartAt(int stage) {
    ASSERT_TRUE(StepUntil([&] { return Shown(0); }, 2));
    TapOn();
    ASSERT_TRUE(StepUntil([&] { return !tm->IsTutorialActive; }, 1));
    tm->TutorialStage = stage;
    tm->TimeSinceLastTutorialMessage = 5;
  }
  bool Shown(int box) const { return tm->MessageDataList[static_cast<size_t>(box)].FullyShown; }
  std::string Heading(int box) const { return tm->MessageDataList[static_cast<size_t>(box)].MessageHeading->Text(); }
  // Steps frames until pred holds, at most `seconds` of frames.
  bool StepUntil(const std::function<bool()>& pred, double seconds) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (pred()) return true;
      Step(1);
    }
    return pred();
  }
  void Step(int n) {
    game.Step(n);
    frames += n;
  }
  long frames = 0;
  void TapOn() {
    tm->OnSkipTapped();
    game.Step(2);
  }
  void Press(BA action) {
    for (MenuButtonHandler* b :
         MenuScreenManager::Instance->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Ingame)]
             ->GetComponentsInChildren<MenuButtonHandler>())
      if (b->CurrentButtonAction == action) {
        b->OnPress(true);
        b->OnPress(false);
        return;
      }
    FAIL() << "no cockpit button for the action";
  }
  void SetThrottle(float v) { ThrottleStateHandler::Instance->MiddleThrottle->SetValue(v); }

  GameHarness game;
  TutorialManager* tm = nullptr;
  FlightManager* fm = nullptr;
  LevelManager* lm = nullptr;
};
}  // namespace

// A box still fading from an earlier message holds the next one back for its limit only, and a
// stuck "in use" flag for half a second.
TEST_F(TutorialTest, TheShowProcedureWaitsNoLongerThanItsLimits) {
  Play(0, 5);  // a level without a script
  MessageData& box = tm->MessageDataList[1];
  box.Tween->GetGameObject().SetActive(true);
  box.Tween->Duration = 1000;
  box.Tween->PlayForward();
  box.MessageInUse = true;
  tm->ShowMessage({.Heading = "A", .Description = "a"});
  int frames = 0;
  for (; frames < 180 && !Shown(1); ++frames) game.Step(1);
  // 1 s for the fade, then 0.5 s for the flag.
  EXPECT_NEAR(frames / 60.0, 1.5, 0.1);
  EXPECT_EQ(Heading(1), "A");
  EXPECT_TRUE(box.MessageInUse);
}

// A pausing message eases the game to a standstill over 2 real seconds; its hide eases it back
// and hands the time scale back to double speed.
TEST_F(TutorialTest, APauseRampsDownInTwoSecondsAndBackToDoubleSpeed) {
  Play(0, 5);
  fm->ToggleDoubleSpeed(true);
  ASSERT_FLOAT_EQ(Time::TimeScale(), 2);
  tm->ShowMessage({.Heading = "Pause", .PauseWhileActive = true});
  ASSERT_TRUE(StepUntil([&] { return Shown(1); }, 2));
  EXPECT_GT(Time::TimeScale(), 1.5f) << "the ramp starts at the running scale";
  game.Step(60);
  EXPECT_NEAR(Time::TimeScale(), 1.5f, 0.05f);
  EXPECT_TRUE(StepUntil([] { return Time::TimeScale() == 0; }, 4));
  const long stillFrom = frames;
  ASSERT_TRUE(tm->HideMessage(1, true));
  EXPECT_TRUE(StepUntil([] { return Time::TimeScale() >= 1; }, 2.2));
  EXPECT_NEAR(static_cast<double>(frames - stillFrom) / 60.0, 2.0, 0.1);
  game.Step(2);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 2) << "double speed again";
  EXPECT_FALSE(tm->WantForcedTimescale);
}

// Behind the pause screen an auto-hide still counts real time, but the game stays still.
TEST_F(TutorialTest, AnAutoHideWorksWhilePausedWithoutRunningTheGame) {
  Play(0, 5);
  tm->ShowMessage({.Heading = "Auto", .AutoHideTime = 4, .PauseWhileActive = true});
  ASSERT_TRUE(StepUntil([&] { return Shown(1); }, 2));
  GameManager::Instance->TogglePause(true);
  const int stage = tm->TutorialStage;
  game.Step(4 * 60 + 30);
  EXPECT_FALSE(Shown(1));
  EXPECT_EQ(tm->TutorialStage, stage + 1);
  game.Step(180);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0) << "no ramp back behind the pause";
  GameManager::Instance->TogglePause(false);
}

// A tap moves a tap step on, except while the lessons are paused (the control choice is open).
TEST_F(TutorialTest, TapsMoveTapStepsOnUnlessPaused) {
  Play(0, 2);
  ASSERT_TRUE(StepUntil([&] { return Shown(0); }, 2));
  EXPECT_EQ(Heading(0), "[FF8800]单飞[-]");
  EXPECT_TRUE(tm->DarkBackground->ActiveSelf());
  auto* listener = tm->DarkBackground->GetComponentInChildren<TutorialTapToContinueListener>();
  ASSERT_NE(listener, nullptr);
  tm->SetTutorialsPaused(true);
  listener->OnClick();
  game.Step(30);
  EXPECT_TRUE(Shown(0));
  EXPECT_EQ(tm->TutorialStage, 0);
  tm->SetTutorialsPaused(false);
  listener->OnClick();
  game.Step(30);
  EXPECT_EQ(tm->TutorialStage, 1);
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(StepUntil([&] { return !tm->DarkBackground->ActiveSelf(); }, 1));
}

// A control lesson is shown again for new controls without moving on; any other scheme shows
// nothing and waits.
TEST_F(TutorialTest, ChangingTheControlsShowsTheStickLessonAgain) {
  GameManager* gm = GameManager::Instance;
  gm->SetControlMethod(ControlModes::Buttons);
  Play(0, 0);
  StartAt(3);
  ASSERT_TRUE(StepUntil([&] { return Shown(1); }, 2));
  EXPECT_EQ(tm->Steps[3].Focus, FT::HandPointer);
  EXPECT_EQ(Heading(1), "[FF8800]拉回操纵杆![-]");
  gm->SetControlMethod(ControlModes::Accelerometer);
  EXPECT_EQ(tm->TutorialStage, 3);
  ASSERT_TRUE(StepUntil([&] { return Shown(1) && Heading(1) == "[FF8800]向后倾斜您的设备![-]"; }, 3));
  EXPECT_TRUE(tm->MultiFrame->GetGameObject().ActiveSelf());
  EXPECT_EQ(tm->TutorialStage, 3);
  gm->SetControlMethod(ControlModes::MindControl);
  game.Step(120);
  EXPECT_FALSE(Shown(1)) << "nothing for a scheme without a lesson";
  EXPECT_EQ(tm->TutorialStage, 3);
  gm->SetControlMethod(ControlModes::Buttons);
}

// Each lesson that asks for a control waits for it and moves on once it is used.
TEST_F(TutorialTest, ControlStepsWaitForTheirControl) {
  struct Case {
    int level, stage;
    const char* heading;
    std::function<void(TutorialTest&)> act;
  } cases[] = {
      {0, 1, "[FF8800]开启引擎![-]", [](TutorialTest& t) { t.Press(BA::EngineToggle); }},
      {0, 2, "[FF8800]推动手柄[-]",
       [](TutorialTest& t) {
         t.Press(BA::EngineToggle);
         t.SetThrottle(1);
       }},
      {1, 5, "[FF8800]点击倒退开关[-]", [](TutorialTest& t) { t.Press(BA::ReverseToggle); }},
      {3, 5, "[FF8800]降低右油门![-]",
       [](TutorialTest&) { ThrottleStateHandler::Instance->RightThrottle->SetValue(0.3f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " step " << c.stage);
    Play(c.level == 3 ? 9 : 0, c.level);
    StartAt(c.stage);
    ASSERT_TRUE(StepUntil([&] { return Shown(1); }, 3));
    EXPECT_EQ(Heading(1), c.heading);
    game.Step(120);
    EXPECT_EQ(tm->TutorialStage, c.stage) << "not without its control";
    Time::SetTimeScale(1);
    c.act(*this);
    EXPECT_TRUE(StepUntil([&] { return tm->TutorialStage == c.stage + 1; }, 2))
        << "engine " << fm->IsEngineStarted << " ctl " << fm->IsControllable << " brake "
        << fm->CurrentFlightHandler()->IsBraking << " fwd " << fm->IsDrivingGearForward << " plane "
        << PlaneManager::Instance->CurrentPlane << " target " << fm->CurrentFlightHandler()->EngineTarget
        << " throttle " << ThrottleStateHandler::Instance->GetThrottle(ThrottleStateHandler::ThrottleType::Middle)
        << " stage " << tm->TutorialStage << " shown " << Shown(1);
    lm->QuitLevel();
    game.Step(2);
  }
}

// The reversing lesson is given once a run: a replay of the further training starts at the
// engine hint.
TEST_F(TutorialTest, ReplayingTheFurtherTrainingSkipsTheReversingLesson) {
  tm->HasCompletedReverseTutorial = true;
  Play(0, 1);
  ASSERT_TRUE(StepUntil([&] { return tm->TutorialStage == 10 && Shown(1); }, 3));
  EXPECT_EQ(Heading(1), "[FF8800]启动发动机[-]");
  for (int step = 0; step < 10; ++step) EXPECT_LT(tm->Steps[static_cast<size_t>(step)].Shown, 0) << step;
}

// The hops' hints come again for every flight between airports.
TEST_F(TutorialTest, TheHoppingHintsRepeat) {
  Play(1, 11);
  tm->TutorialStage = 4;
  game.Step(2);
  EXPECT_EQ(tm->TutorialStage, 1);
}
