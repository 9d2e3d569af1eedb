#include <gtest/gtest.h>

#include "flight/ControlSelection_Manager.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "platform/widgets/Label.h"
#include "flight/JoystickButtonAlpha.h"
#include "platform/widgets/Widget.h"
#include "flight/OnScreenJoystick.h"
#include "flight/ThrottleStateHandler.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

using namespace tv;

namespace {
struct Controls : ::testing::Test {
  Engine engine;
  InputManager* input = engine.GetScene().CreateObject("Input")->AddComponent<InputManager>();
  ThrottleStateHandler* throttle = engine.GetScene().CreateObject("Throttle")->AddComponent<ThrottleStateHandler>();
  using T = ThrottleStateHandler::ThrottleType;
  float L() const { return throttle->GetThrottle(T::Left); }
  float R() const { return throttle->GetThrottle(T::Right); }
  float M() const { return throttle->GetThrottle(T::Middle); }
};
}  // namespace

TEST_F(Controls, JoystickDragWritesTheAxesAndReleaseRecentres) {
  GameObject* knob = engine.GetScene().CreateObject("Knob");
  auto* stick = engine.GetScene().CreateObject("Joystick")->AddComponent<OnScreenJoystick>();
  stick->JoystickObject = knob;
  stick->Drag({100, 0});  // a knob 180 wide: 100 units right
  EXPECT_FLOAT_EQ(stick->CurPos.x, 100);
  EXPECT_FLOAT_EQ(knob->GetTransform().LocalPosition().x, 50) << "held on the rim";
  EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1);
  stick->Drag({-80, 0});  // still 20 beyond the centre: the knob moves only once the overshoot is undone
  EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.4f);
  stick->Drag({0, -113 * 0.25f});
  EXPECT_LT(input->GetAxis("Vertical"), 0);
  stick->DragEnd();
  EXPECT_EQ(input->GetAxis("Horizontal"), 0);
  EXPECT_EQ(input->GetAxis("Vertical"), 0);
  stick->ToggleJoystickControl(false);
  stick->Drag({30, 0});
  EXPECT_EQ(input->GetAxis("Horizontal"), 0) << "ignored while disabled";
  stick->MoveDistance = 0;
  stick->ToggleJoystickControl(true);
  stick->Drag({30, 0});
  EXPECT_EQ(input->GetAxis("Horizontal"), 0) << "a zero travel radius reads centred";
}

TEST_F(Controls, LeversJoinWithinATenthAndSplitBeyond) {
  throttle->SetThrottle(0.55f, T::Left);
  throttle->SetThrottle(0.5f, T::Right);
  throttle->OnLeftChanged();
  EXPECT_TRUE(throttle->IsThrottleJoint);
  throttle->SetThrottle(0.8f, T::Middle);
  EXPECT_FLOAT_EQ(L(), 0.8f);
  EXPECT_FLOAT_EQ(R(), 0.8f);
  throttle->SetThrottle(0.7f, T::Left);
  throttle->SetThrottle(0.5f, T::Right);
  throttle->OnLeftChanged();
  EXPECT_FALSE(throttle->IsThrottleJoint);
  // Releasing the left lever within a tenth of the right snaps it there.
  throttle->SetThrottle(0.58f, T::Left);
  throttle->OnRelease(T::Left);
  EXPECT_FLOAT_EQ(L(), 0.5f);
}

TEST_F(Controls, LockedLeversSnapBack) {
  throttle->SetThrottle(0.3f, T::Middle);
  throttle->SetThrottleLocked(true);
  throttle->SetThrottle(0.9f, T::Left);
  throttle->OnLeftChanged();
  EXPECT_FLOAT_EQ(L(), 0.3f);
  throttle->NudgeMiddle(0.4f);
  EXPECT_FLOAT_EQ(M(), 0.3f);
  throttle->SetThrottleLocked(false);
  throttle->NudgeMiddle(0.4f);
  EXPECT_NEAR(M(), 0.7f, 1e-6f);
  EXPECT_NEAR(L(), 0.7f, 1e-6f) << "joined levers follow the middle handle";
  throttle->NudgeMiddle(5);
  EXPECT_FLOAT_EQ(M(), 1) << "clamped to the lever's travel";
}

TEST_F(Controls, ShiftAndCtrlMoveTheMiddleLever) {
  auto& in = engine.AddSystem(std::make_unique<InputSystem>());
  HeadlessDriver driver(engine, 0.02);
  in.InjectKey(KeyCode::LeftShift, true);
  driver.Step(51);  // one frame for the key to arrive, then a second of holding
  EXPECT_NEAR(M(), 0.5f, 0.02f);
  in.InjectKey(KeyCode::LeftShift, false);
  in.InjectKey(KeyCode::LeftControl, true);
  driver.Step(200);
  EXPECT_FLOAT_EQ(M(), 0);
}

TEST_F(Controls, JoystickHintPulsesUntilTouchedThenFadesAfterRelease) {
  Scene& scene = engine.GetScene();
  auto* bg = scene.CreateObject("BG")->AddComponent<Widget>();
  auto* knob = scene.CreateObject("Knob")->AddComponent<Widget>();
  bg->SetAlpha(0.8f);
  GameObject* hintObj = scene.CreateObject("Hint");
  hintObj->SetActive(false);
  auto* hint = hintObj->AddComponent<JoystickButtonAlpha>();
  hint->JoystickBG = bg;
  hint->JoystickButton = knob;
  hint->OnCreate();  // record the opacities the scene gave
  hintObj->SetActive(true);
  for (int i = 0; i < 25; ++i) hint->Advance(0.02f);
  EXPECT_NEAR(knob->GetTransform().LocalScale().x, 1.1f, 0.01f);
  for (int i = 0; i < 25; ++i) hint->Advance(0.02f);
  EXPECT_NEAR(knob->GetTransform().LocalScale().x, 1.0f, 0.01f);

  auto* stick = scene.CreateObject("Joystick")->AddComponent<OnScreenJoystick>();
  stick->Drag({10, 0});
  EXPECT_TRUE(hint->hasBeenTouched);
  EXPECT_FLOAT_EQ(knob->GetTransform().LocalScale().x, 1);
  stick->DragEnd();
  for (int i = 0; i < 100; ++i) hint->Advance(0.02f);  // 2 s
  EXPECT_FLOAT_EQ(hint->AlphaVal, 0.4f);
  EXPECT_NEAR(bg->Alpha(), 0.8f * 0.4f, 1e-5f);
  stick->Drag({1, 0});
  EXPECT_NEAR(bg->Alpha(), 0.8f, 1e-5f) << "a touch restores the stick";
}

TEST_F(Controls, ControlChoicePanelTexts) {
  Scene& scene = engine.GetScene();
  auto* fm = scene.CreateObject("FlightManager")->AddComponent<FlightManager>();
  fm->TotalChainedCrashes = 4;
  auto* csm = scene.CreateObject("CSM")->AddComponent<ControlSelection_Manager>();
  GameObject* bg = scene.CreateObject("Background");
  GameObject* panel = scene.CreateObject("Panel");
  auto* label = scene.CreateObject("Label")->AddComponent<Label>();
  csm->ControlBackground = bg;
  csm->ControlSelection = panel;
  csm->SelectionLabel = label;
  struct Case { int type; const char* text; } cases[] = {
      {0, "Select your controls!"},
      {1, "Reselect your controls!"},
      {2, "You've been crashing a lot!\nWould you like to try switching controls?"},
  };
  for (const Case& c : cases) {
    csm->ShowControlSelection(true, c.type);
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_TRUE(panel->ActiveSelf());
  }
  EXPECT_EQ(fm->TotalChainedCrashes, 0);
  csm->ShowControlSelection(false, 0);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_TRUE(bg->ActiveSelf());
  csm->ShowCSM(false);
  EXPECT_FALSE(bg->ActiveSelf());
}
