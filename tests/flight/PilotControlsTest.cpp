/*
 * Exercises the pilot's on-screen controls and the read-outs fed by flight state, mostly by
 * calling handlers directly instead of sending touches. A stick drag ends up as axis values in
 * InputManager. A throttle change goes through ThrottleStateHandler, which settles whether the
 * side levers are joined, what the middle handle shows and which touch areas are on. Flight state
 * is turned into button looks and panel texts, which are checked as tables. Several components
 * record their starting state, so they are wired while inactive or inside a batch and shown only
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flight/ButtonStateHandler.h"
#include "flight/ControlSelection_Manager.h"
#include "flight/DisplayCurrentButtonState.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/JoystickButtonAlpha.h"
#include "flight/OnScreenJoystick.h"
#include "flight/ThrottleLeverBarHandler.h"
#include "flight/ThrottleStateHandler.h"
#include "flight/WaterLever3D.h"
#include "missions/WaterSprayerManager.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/Widget.h"
#include "roster/PlaneManager.h"

using namespace tv;

namespace {
// The throttle has no sliders attached here, so tests call OnLeftChanged and OnRelease themselves
// after writing a value. The engine is declared first because the initialisers below it create
// objects in its scene.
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
  // CurPos keeps the whole drag of 100 while the knob stops at 50 and the axis at 1.
  stick->Drag({100, 0});  // a knob 180 wide: 100 units right
  EXPECT_FLOAT_EQ(stick->CurPos.x, 100);
  EXPECT_FLOAT_EQ(knob->GetTransform().LocalPosition().x, 50) << "held on the rim";
  EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1);
  // CurPos drops from 100 to 20, and 20 / 50 = 0.4. Had the clamped 50 been stored instead, the
  // same drag would give 50 - 80 = -30 and an axis of -0.6.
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
  // With no travel radius, dividing the drag by it would give no usable number, so the axis has to
  // stay at 0.
  stick->MoveDistance = 0;
  stick->ToggleJoystickControl(true);
  stick->Drag({30, 0});
  EXPECT_EQ(input->GetAxis("Horizontal"), 0) << "a zero travel radius reads centred";
}

TEST_F(Controls, JoystickKnobKeepsUpWithTheFingerAtAnyWindowSize) {
  struct Case {
    int w, h;
    // The rows fit a UI that is 720 units tall at any window size: 30 pixels are 30 * 720 / 1080 =
    // 20 units in the larger window and 30 * 720 / 360 = 60 in the smaller one.
    float pixels, units;
  } cases[] = {{1280, 720, 30, 30}, {1920, 1080, 30, 20}, {640, 360, 30, 60}};
  GameObject* ui = engine.GetScene().CreateObject("UI");
  auto* root = ui->AddComponent<UiRoot>();
  auto* knob = engine.GetScene().CreateObject("Knob", &ui->GetTransform())->AddComponent<Widget>();
  knob->SetSize(180, 113);
  auto* stick = engine.GetScene().CreateObject("Joystick", &ui->GetTransform())->AddComponent<OnScreenJoystick>();
  stick->JoystickObject = &knob->GetGameObject();
  stick->JoystickSprite = knob;
  // A travel of 100 keeps even the 60-unit row off the rim, so the knob shows the converted drag
  // unclamped.
  stick->MoveDistance = 100;
  for (const Case& c : cases) {
    root->SetWindowSize(c.w, c.h);
    // Drags add up in CurPos; the release recentres it so that each window size starts from zero.
    stick->DragEnd();
    stick->OnPointerDrag({c.pixels, 0}, PointerInfo{});
    EXPECT_FLOAT_EQ(knob->GetTransform().LocalPosition().x, c.units) << c.w << "x" << c.h;
  }
}

TEST_F(Controls, LeversJoinWithinATenthAndSplitBeyond) {
  throttle->SetThrottle(0.55f, T::Left);
  throttle->SetThrottle(0.5f, T::Right);
  // Joining is judged when the left lever reports a change: 0.55 and 0.5 are 0.05 apart, within
  // the tenth. Further down, 0.7 and 0.5 are 0.2 apart and split.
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
  // The write itself is not what the test relies on: the change handler has to put back 0.3, the
  // value held when the lock was set.
  throttle->SetThrottle(0.9f, T::Left);
  throttle->OnLeftChanged();
  EXPECT_FLOAT_EQ(L(), 0.3f);
  // NudgeMiddle adds to the current value. Locked, it does nothing; unlocked, 0.3 + 0.4 gives 0.7,
  // and adding 5 stops at 1.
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
  // Half the travel per second is 0.01 a frame, so the tolerance leaves room for about two frames
  // of input delay.
  EXPECT_NEAR(M(), 0.5f, 0.02f);
  in.InjectKey(KeyCode::LeftShift, false);
  in.InjectKey(KeyCode::LeftControl, true);
  // The lever starts near 0.5, so four seconds at that rate would take it far below zero; it has
  // to stop at 0.
  driver.Step(200);
  EXPECT_FLOAT_EQ(M(), 0);
}

TEST_F(Controls, JoystickHintPulsesUntilTouchedThenFadesAfterRelease) {
  Scene& scene = engine.GetScene();
  auto* bg = scene.CreateObject("BG")->AddComponent<Widget>();
  auto* knob = scene.CreateObject("Knob")->AddComponent<Widget>();
  bg->SetAlpha(0.8f);
  GameObject* hintObj = scene.CreateObject("Hint");
  // Kept inactive while the widgets are assigned, because OnCreate has to read the background's
  // 0.8 as the opacity to return to.
  hintObj->SetActive(false);
  auto* hint = hintObj->AddComponent<JoystickButtonAlpha>();
  hint->JoystickBG = bg;
  hint->JoystickButton = knob;
  hint->OnCreate();  // record the opacities the scene gave
  hintObj->SetActive(true);
  // 25 steps make 0.5 s, the peak of a one-second pulse at scale 1.1; the next 25 bring it back to
  // 1.
  for (int i = 0; i < 25; ++i) hint->Advance(0.02f);
  EXPECT_NEAR(knob->GetTransform().LocalScale().x, 1.1f, 0.01f);
  for (int i = 0; i < 25; ++i) hint->Advance(0.02f);
  EXPECT_NEAR(knob->GetTransform().LocalScale().x, 1.0f, 0.01f);

  auto* stick = scene.CreateObject("Joystick")->AddComponent<OnScreenJoystick>();
  // The stick is given no reference to the hint here, yet its drag must mark the hint as touched
  // and end the pulse at scale 1.
  stick->Drag({10, 0});
  EXPECT_TRUE(hint->hasBeenTouched);
  EXPECT_FLOAT_EQ(knob->GetTransform().LocalScale().x, 1);
  stick->DragEnd();
  for (int i = 0; i < 100; ++i) hint->Advance(0.02f);  // 2 s
  // AlphaVal is a factor on the recorded opacity and not the opacity itself: the background ends
  // at 0.8 * 0.4 = 0.32.
  EXPECT_FLOAT_EQ(hint->AlphaVal, 0.4f);
  EXPECT_NEAR(bg->Alpha(), 0.8f * 0.4f, 1e-5f);
  stick->Drag({1, 0});
  EXPECT_NEAR(bg->Alpha(), 0.8f, 1e-5f) << "a touch restores the stick";
}

TEST_F(Controls, ControlChoicePanelTexts) {
  Scene& scene = engine.GetScene();
  auto* fm = scene.CreateObject("FlightManager")->AddComponent<FlightManager>();
  // Not zero, so that the check after the table proves showing the panel clears the count.
  fm->TotalChainedCrashes = 4;
  auto* csm = scene.CreateObject("CSM")->AddComponent<ControlSelection_Manager>();
  GameObject* bg = scene.CreateObject("Background");
  GameObject* panel = scene.CreateObject("Panel");
  auto* label = scene.CreateObject("Label")->AddComponent<Label>();
  csm->ControlBackground = bg;
  csm->ControlSelection = panel;
  csm->SelectionLabel = label;
  struct Case {
    int type;
    const char* text;
  } cases[] = {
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
  // Hiding the selection leaves the background up; it takes ShowCSM(false) to hide that too.
  csm->ShowControlSelection(false, 0);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_TRUE(bg->ActiveSelf());
  csm->ShowCSM(false);
  EXPECT_FALSE(bg->ActiveSelf());
}

namespace {
// The levers as the head-up display lays them out: a frame, the side levers anchored to its
// halves, the middle handle anchored to a measure of the frame's left part, a bar on each side
// lever and an aircraft with a chosen engine count.
struct ThrottleWidgets : ::testing::Test {
  using T = ThrottleStateHandler::ThrottleType;
  Engine engine;
  Scene& scene = engine.GetScene();
  PlaneManager* planes = scene.CreateObject("Planes")->AddComponent<PlaneManager>();
  FlightManager* fm = scene.CreateObject("Flight")->AddComponent<FlightManager>();
  ThrottleStateHandler* levers = nullptr;
  Widget* frame = nullptr;
  ScrollBar* bars[3] = {};
  Widget* tracks[3] = {};
  Widget* handles[3] = {};
  ThrottleLeverBarHandler* leverBars[2] = {};

  // Replaces the roster with a single plane. The levers are not told: they pick up the new count
  // later, for instance when shown again or unlocked, so tests do one of these after the call.
  void SetEngines(int engines) {
    planes->Planes.assign(1, {});
    planes->Planes[0].TotalEngines = engines;
    planes->TotalPlanes = 1;
    planes->CurrentPlane = 0;
  }
  Widget* AddWidget(const char* name, Transform* parent, float w, float h) {
    auto* widget = scene.CreateObject(name, parent)->AddComponent<Widget>();
    widget->SetSize(w, h);
    return widget;
  }
  void SetUp() override {
    SetEngines(2);
    GameObject* holder = scene.CreateObject("Throttle");
    // Stays inactive until the slots are filled, the touch areas recorded and the sliders bound,
    // because showing the levers joins, unlocks and fits them using all of these.
    holder->SetActive(false);
    levers = holder->AddComponent<ThrottleStateHandler>();
    frame = AddWidget("Frame", nullptr, 150, 400);
    GameObject* f = &frame->GetGameObject();
    Widget* scale = AddWidget("Scale", &frame->GetTransform(), 10, 10);
    // Takes 1 / 1.85 of the 150-unit frame, about 81.08 units. The middle handle's anchors are
    // fractions of this width and not of the frame's.
    scale->SetAnchor(
        {.target = f, .left = {.rel = 0}, .bottom = {.rel = 0}, .right = {.rel = 1 / 1.85f}, .top = {.rel = 1}});
    // The order has to match the numeric values of ThrottleType, since Drag uses them as an index
    // into bars.
    const char* names[] = {"Left", "Right", "Middle"};
    for (int i = 0; i < 3; ++i) {
      tracks[i] = AddWidget(names[i], &frame->GetTransform(), 50, 400);
      handles[i] = AddWidget("Handle", &tracks[i]->GetTransform(), 50, 40);
      bars[i] = tracks[i]->GetGameObject().AddComponent<ScrollBar>();
      bars[i]->Direction = ProgressBar::FillDirection::TopToBottom;
      bars[i]->Foreground = handles[i];
      bars[i]->SetValueWithoutNotify(0);
      if (i < 2) {
        leverBars[i] = AddWidget("Bar", &tracks[i]->GetTransform(), 10, 10)
                           ->GetGameObject()
                           .AddComponent<ThrottleLeverBarHandler>();
        leverBars[i]->ThrottleBar = handles[i];
      }
    }
    tracks[0]->SetAnchor(
        {.target = f, .left = {.rel = 0}, .bottom = {.rel = 0}, .right = {.rel = 0.5f, .abs = -5}, .top = {.rel = 1}});
    tracks[1]->SetAnchor(
        {.target = f, .left = {.rel = 0.5f, .abs = -10}, .bottom = {.rel = 0}, .right = {.rel = 1}, .top = {.rel = 1}});
    tracks[2]->SetAnchor({.target = &scale->GetGameObject(),
                          .left = {.rel = 0.5f},
                          .bottom = {.rel = 0},
                          .right = {.rel = 1.333f},
                          .top = {.rel = 1}});
    levers->LeftThrottle = bars[0];
    levers->RightThrottle = bars[1];
    levers->MiddleThrottle = bars[2];
    levers->LeftThrottleLeverWidget = tracks[0];
    levers->RightThrottleLeverWidget = tracks[1];
    levers->MiddleThrottleWidget = tracks[2];
    levers->LeftThrottleCollider = Area(0);
    levers->RightThrottleCollider = Area(1);
    levers->MiddleThrottleCollider = Area(2);
    levers->LeftLeverBar = leverBars[0];
    levers->RightLeverBar = leverBars[1];
    // Unusual values, set before RecordColliderStates below, so that the lock test can tell a
    // restored touch area from a default one.
    Area(2)->Offset = {3, 4};
    Area(2)->Size = {40, 300};
    levers->RecordColliderStates();
    levers->BindSliders();
    holder->SetActive(true);
  }
  TouchArea* Area(int i) const { return tracks[i]->GetGameObject().GetComponent<TouchArea>(); }
  // A player's drag: the slider's own change notification.
  void Drag(T t, float v) { bars[static_cast<int>(t)]->SetValue(v); }
  float V(T t) const { return levers->GetThrottle(t); }
};
}  // namespace

TEST_F(ThrottleWidgets, JoinedAndSplitLevers) {
  // The frame's middle is at 75. Joined, the left lever ends at 75 - 5 = 70 and the right one
  // starts at 75 - 10 = 65, an overlap of 5. Split, they meet the middle at 60 and 75, which opens
  // a gap of 15.
  struct Case {
    float left, right;
    bool joint;
    int leftRightOffset, rightLeftOffset;
  } cases[] = {
      {0.55f, 0.5f, true, -5, -10},
      {0.7f, 0.5f, false, -15, 0},
      {0.3f, 0.38f, true, -5, -10},
      {0.0f, 1.0f, false, -15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
    // The right lever is set first, so that the left lever's change handler compares the two
    // values of this row.
    levers->SetThrottle(c.right, T::Right);
    Drag(T::Left, c.left);
    EXPECT_EQ(levers->IsThrottleJoint, c.joint);
    EXPECT_EQ(tracks[0]->RightAnchor.Absolute, c.leftRightOffset);
    EXPECT_EQ(tracks[1]->LeftAnchor.Absolute, c.rightLeftOffset);
    EXPECT_EQ(Area(2)->Enabled(), c.joint) << "a split pair has no middle handle to hold";
    if (c.joint) { EXPECT_FLOAT_EQ(V(T::Middle), c.left); }
    // The anchors took effect: the gap between the levers opens when they split.
    const float gap = tracks[1]->RectIn(&frame->GetTransform()).Left - tracks[0]->RectIn(&frame->GetTransform()).Right;
    EXPECT_FLOAT_EQ(gap, c.joint ? -5.0f : 15.0f);
  }
  // Joined levers follow the middle handle, bars and all.
  levers->SetThrottle(0.5f, T::Middle);
  // The previous row ended split at 0 and 1, so this also shows that writing the middle handle
  // brings both levers back under it.
  Drag(T::Middle, 0.9f);
  EXPECT_FLOAT_EQ(V(T::Left), 0.9f);
  EXPECT_FLOAT_EQ(V(T::Right), 0.9f);
  // At 0.9 the handle is 0.1 from the nearer end, which makes its scale 1 + 0.5 * 0.1 = 1.05.
  EXPECT_FLOAT_EQ(handles[1]->GetTransform().LocalScale().x, ThrottleLeverBarHandler::HandleScale(0.9f));
}

TEST_F(ThrottleWidgets, ReleaseSnapsToThePartnerWithinATenth) {
  // The released lever moves to its partner, not the other way round: the right lever let go at
  // 0.42 goes up to 0.5. At 0.62 the left lever is 0.12 away and stays. Releasing the middle
  // handle moves neither side lever.
  struct Case {
    T released;
    int engines;
    float left, right, wantLeft, wantRight;
  } cases[] = {
      {T::Left, 2, 0.58f, 0.5f, 0.5f, 0.5f},
      {T::Left, 2, 0.62f, 0.5f, 0.62f, 0.5f},
      {T::Right, 2, 0.5f, 0.42f, 0.5f, 0.5f},
      {T::Right, 1, 0.5f, 0.42f, 0.5f, 0.42f},  // one engine: the right lever is not a partner
      {T::Middle, 2, 0.58f, 0.5f, 0.58f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.released) << " " << c.left << " / " << c.right);
    SetEngines(c.engines);
    levers->SetThrottle(c.left, T::Left);
    levers->SetThrottle(c.right, T::Right);
    levers->OnRelease(c.released);
    EXPECT_FLOAT_EQ(V(T::Left), c.wantLeft);
    EXPECT_FLOAT_EQ(V(T::Right), c.wantRight);
    if (c.wantLeft == c.wantRight) {
      EXPECT_FLOAT_EQ(V(T::Middle), c.wantLeft) << "the snapped pair joins at its value";
    }
  }
}

TEST_F(ThrottleWidgets, LockHoldsEveryLeverAndRestoresTheTouchAreas) {
  levers->SetThrottle(0.3f, T::Middle);
  Area(2)->Offset = {50, 50};  // moved by something else meanwhile
  Area(2)->Size = {1, 1};
  // Disabling the areas is not enough: the lock must also write back the offset and size that
  // SetUp recorded.
  levers->SetThrottleLocked(true);
  EXPECT_EQ(Area(2)->Offset, Vector2(3, 4));
  EXPECT_EQ(Area(2)->Size, Vector2(40, 300));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Area(i)->Enabled()) << i;
  // All three values are checked after each drag, because a joined lever could carry the others
  // along before the lock takes hold.
  for (T t : {T::Left, T::Right, T::Middle}) {
    Drag(t, 0.9f);
    EXPECT_FLOAT_EQ(V(T::Left), 0.3f);
    EXPECT_FLOAT_EQ(V(T::Right), 0.3f);
    EXPECT_FLOAT_EQ(V(T::Middle), 0.3f);
  }
  // The lock puts the joined levers back, and joining gives the middle handle its touch area.
  EXPECT_TRUE(Area(2)->Enabled());

  // Unlocking: the middle handle takes touches while joined or with two engines or more, and a
  // one-engine aircraft keeps its only handle even when code moved the levers apart.
  struct Case {
    int engines;
    bool joined, sides, middle;
  } cases[] = {
      {1, true, false, true},  {2, true, true, true},  {4, true, true, true},
      {1, false, false, true}, {2, false, true, true}, {4, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.engines << (c.joined ? " joined" : " split"));
    SetEngines(c.engines);
    levers->SetThrottle(0.3f, T::Middle);
    if (!c.joined) {
      // 0.9 against 0.3 is well beyond a tenth, so the change handler splits the pair and the
      // unlock below runs on split levers.
      levers->SetThrottle(0.9f, T::Left);
      levers->OnLeftChanged();
    }
    // Unlocking works out the touch areas again from the engine count and the joined state, so the
    // pair of calls applies this row's count.
    levers->SetThrottleLocked(true);
    levers->SetThrottleLocked(false);
    EXPECT_EQ(levers->IsThrottleJoint, c.joined);
    EXPECT_EQ(Area(0)->Enabled(), c.sides);
    EXPECT_EQ(Area(1)->Enabled(), c.sides);
    EXPECT_EQ(Area(2)->Enabled(), c.middle);
  }
  // Splitting takes the middle handle's touches away, except on a one-engine aircraft.
  for (int engines : {1, 2}) {
    SetEngines(engines);
    levers->SetThrottle(0.3f, T::Middle);
    levers->SetThrottle(0.9f, T::Left);
    levers->OnLeftChanged();
    EXPECT_EQ(Area(2)->Enabled(), engines == 1) << engines;
  }
}

TEST_F(ThrottleWidgets, MiddleHandleSpansBothLeversOfAOneEngineAircraft) {
  struct Case {
    int engines;
    // The middle handle is laid out on the 81.08-unit measure: 0.5 and 1.333 of it are 40.54 and
    // 108.08. For one engine 1.85 cancels the measure's 1 / 1.85, so the handle reaches the
    // frame's right edge at 150.
    float leftRel, rightRel, left, right;  // the handle's edges in the frame (0 .. 150)
  } cases[] = {{1, 0, 1.85f, 0, 150}, {2, 0.5f, 1.333f, 40.54f, 108.08f}, {4, 0.5f, 1.333f, 40.54f, 108.08f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engines);
    SetEngines(c.engines);
    // Hiding and showing makes the levers read the engine count again; SetEngines alone leaves the
    // anchors as they were.
    levers->GetGameObject().SetActive(false);
    levers->GetGameObject().SetActive(true);
    EXPECT_FLOAT_EQ(tracks[2]->LeftAnchor.Relative, c.leftRel);
    EXPECT_FLOAT_EQ(tracks[2]->RightAnchor.Relative, c.rightRel);
    UiRect r = tracks[2]->RectIn(&frame->GetTransform());
    // Subtracting the frame's own left edge turns its local coordinates into the 0 to 150 used in
    // the table.
    EXPECT_NEAR(r.Left - frame->LocalRect().Left, c.left, 0.05f);
    EXPECT_NEAR(r.Right - frame->LocalRect().Left, c.right, 0.05f);
  }
  // An aircraft chosen after the levers were shown is fitted at the end of that frame.
  SetEngines(1);
  levers->GetGameObject().SetActive(false);
  levers->GetGameObject().SetActive(true);
  // The levers were shown with one engine, so the anchor reads 0 until the frame below ends;
  // without that step the new count would not be seen.
  SetEngines(2);
  HeadlessDriver(engine, 0.02).Step(1);
  EXPECT_FLOAT_EQ(tracks[2]->LeftAnchor.Relative, 0.5f);
  EXPECT_TRUE(Area(0)->Enabled());
}

TEST_F(ThrottleWidgets, ShowingTheLeversJoinsAndUnlocksThem) {
  // 0.6 against 0.2 splits the levers and the lock follows, so showing them again has two states
  // to undo. The middle handle then takes the left lever's 0.6.
  levers->SetThrottle(0.2f, T::Right);
  levers->SetThrottle(0.6f, T::Left);
  levers->OnLeftChanged();
  levers->SetThrottleLocked(true);
  levers->GetGameObject().SetActive(false);
  levers->GetGameObject().SetActive(true);
  EXPECT_TRUE(levers->IsThrottleJoint);
  EXPECT_FALSE(levers->IsThrottleLocked);
  EXPECT_FLOAT_EQ(V(T::Middle), 0.6f);
  EXPECT_TRUE(Area(2)->Enabled());
}

TEST(ThrottleLeverBar, RunsFromTheMiddleToTheHandle) {
  Engine engine;
  Scene& scene = engine.GetScene();
  auto* track = scene.CreateObject("Track")->AddComponent<Widget>();
  track->SetSize(50, 400);
  auto* barWidget = scene.CreateObject("Bar", &track->GetTransform())->AddComponent<Widget>();
  // The bar starts 14 units wide and without height on the track's middle line. UpdateLeverAnchors
  // gives it a height by moving the top and bottom anchors.
  barWidget->SetAnchor({.target = &track->GetGameObject(),
                        .left = {.rel = 0.5f, .abs = -7},
                        .bottom = {.rel = 0.5f},
                        .right = {.rel = 0.5f, .abs = 7},
                        .top = {.rel = 0.5f}});
  auto* handle = scene.CreateObject("Handle", &track->GetTransform())->AddComponent<Widget>();
  auto* bar = barWidget->GetGameObject().AddComponent<ThrottleLeverBarHandler>();
  bar->ThrottleBar = handle;
  struct Case {
    // Below the middle the bottom edge follows the handle, 5 units above it, while the top rests
    // at 0.5. From 0.5 upwards the edges swap roles and the top stays 5 units below the handle.
    // The scale is 1 plus half the distance to the nearer end: 0.2 and 0.8 both give 1.1, and the
    // middle gives the largest, 1.25.
    float position;
    float bottomRel;
    int bottomAbs;
    float topRel;
    int topAbs;
    float scale;
  } cases[] = {
      {0.0f, 0.0f, 5, 0.5f, 0, 1.0f},   {0.2f, 0.2f, 5, 0.5f, 0, 1.1f},  {0.49f, 0.49f, 5, 0.5f, 0, 1.245f},
      {0.5f, 0.5f, 0, 0.5f, -5, 1.25f}, {0.8f, 0.5f, 0, 0.8f, -5, 1.1f}, {1.0f, 0.5f, 0, 1.0f, -5, 1.0f},
      {-3.0f, 0.0f, 5, 0.5f, 0, 1.0f},  // out-of-range values are held to the travel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    bar->UpdateLeverAnchors(c.position);
    EXPECT_FLOAT_EQ(barWidget->BottomAnchor.Relative, c.bottomRel);
    EXPECT_EQ(barWidget->BottomAnchor.Absolute, c.bottomAbs);
    EXPECT_FLOAT_EQ(barWidget->TopAnchor.Relative, c.topRel);
    EXPECT_EQ(barWidget->TopAnchor.Absolute, c.topAbs);
    EXPECT_FLOAT_EQ(handle->GetTransform().LocalScale().x, c.scale);
    EXPECT_EQ(barWidget->BottomAnchor.Target.Get(), &track->GetGameObject()) << "the scene's anchor target is kept";
    // Re-anchored at once: the bar runs from the middle to 5 units short of the handle (a
    // handle within 5 units of the middle leaves no bar to speak of).
    const float held = c.bottomRel < 0.5f ? c.bottomRel : c.topRel;  // the position within the travel
    // The track is 400 units tall around 0. A position of 0.2 is at -120, so the bar runs from
    // -115 to 0; 0.8 is at 120, so it runs from 0 to 115.
    const float at = -200 + 400 * held;
    // At 0.49 the handle is at -4, and the 5-unit margin would put the bottom edge above the top
    // one, so there are no ordered edges to compare.
    if (std::fabs(at) <= 5) continue;
    UiRect r = barWidget->RectIn(&track->GetTransform());
    EXPECT_NEAR(at < 0 ? r.Bottom : r.Top, at < 0 ? at + 5 : at - 5, 0.01f);
    EXPECT_NEAR(at < 0 ? r.Top : r.Bottom, 0, 0.01f);
  }
}

namespace {
// The water lever on a UI root at one pixel per unit, its touch box 130 units tall, on a water
// bomber with a full tank.
struct WaterLever : ::testing::Test {
  Engine engine;
  Scene& scene = engine.GetScene();
  GameObject* root = scene.CreateObject("UI");
  GameObject* pivot = nullptr;
  WaterLever3D* lever = nullptr;
  WaterSprayerManager* sprayer = nullptr;
  bool Spraying() const { return sprayer->IsSpraying; }
  void SetUp() override {
    auto* planes = scene.CreateObject("Planes")->AddComponent<PlaneManager>();
    // Eight entries make index 7 valid, the same number the sprayer's WaterData entry below
    // carries.
    planes->Planes.assign(8, {});
    planes->TotalPlanes = 8;
    planes->CurrentPlane = 7;
    sprayer = scene.CreateObject("Sprayer")->AddComponent<WaterSprayerManager>();
    sprayer->WaterData.push_back({{}, 7});
    root->AddComponent<UiRoot>();
    GameObject* touch = scene.CreateObject("Lever", &root->GetTransform());
    touch->AddComponent<TouchArea>()->Size = {90, 130};
    pivot = scene.CreateObject("Pivot", &touch->GetTransform());
    lever = touch->AddComponent<WaterLever3D>();
    lever->LeverObject = pivot;
  }
  float AngleX() const { return pivot->GetTransform().LocalEulerAngles().x; }
};
}  // namespace

TEST_F(WaterLever, DragSnapsUpFromHalfItsTravel) {
  EXPECT_FLOAT_EQ(lever->ScreenHeight(), 130);
  struct Case {
    float fraction;
    bool up;
  } cases[] = {{0.6f, true}, {0.4f, false}, {0.5f, true}, {1.7f, true}, {-0.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    // Position and accumulated drag are both cleared, so an overshoot such as the 1.7 row cannot
    // carry into the next one.
    lever->SetLeverPosition(0, true);
    lever->CurPos = {};
    // Starts the sprayer in the opposite state to the one expected, so a release that never
    // reaches it fails the row. It comes after SetLeverPosition so that resetting the lever cannot
    // undo it.
    sprayer->SetWaterSpray(!c.up);
    // The touch box height is the full travel: 0.6 * 130 = 78 units. Positions beyond either end
    // are held to 0 and 1.
    lever->Drag(c.fraction * 130);
    EXPECT_NEAR(lever->PercentMovement.y, std::clamp(c.fraction, 0.0f, 1.0f), 1e-5f) << "follows the finger";
    EXPECT_EQ(Spraying(), !c.up) << "only the release applies";
    // The release rounds to an end, with exactly half going up: 0.5 ends at 1 and turns the spray
    // on, 0.4 ends at 0 and turns it off.
    lever->DragEnd();
    EXPECT_FLOAT_EQ(lever->PercentMovement.y, c.up ? 1.0f : 0.0f);
    EXPECT_EQ(Spraying(), c.up);
  }
  // The lever turns from 35 degrees (down) to -125 (up), read back wrapped.
  lever->SetLeverPosition(0, true);
  // Compared as rotations, because an angle of -125 may be read back as 235 and fail a plain
  // number check.
  EXPECT_NEAR(Quaternion::Angle(pivot->GetTransform().LocalRotation(), Quaternion::Euler(35, 0, 0)), 0, 0.01f);
  lever->SetLeverPosition(1, true);
  EXPECT_NEAR(Quaternion::Angle(pivot->GetTransform().LocalRotation(), Quaternion::Euler(-125, 0, 0)), 0, 0.01f);
}

TEST_F(WaterLever, TapFlipsAndHoldsOffDragsForAFifthOfASecond) {
  lever->Tap();
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 1);
  EXPECT_TRUE(Spraying());
  // If it were accepted, this drag would cover the whole travel, lower the lever and stop the
  // water.
  lever->Drag(-130);
  lever->DragEnd();
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 1) << "ignored during the cooldown";
  EXPECT_TRUE(Spraying());
  lever->Tap();  // taps are not held off
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 0);
  EXPECT_FALSE(Spraying());
  // 0.15 s is still inside the 0.2 s hold, so the drag is dropped. Another 0.06 s makes 0.21, and
  // the same drag of 100 out of 130 units is past half and snaps up.
  lever->Tick(0.15f);
  lever->Drag(100);
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 0);
  lever->Tick(0.06f);
  lever->Drag(100);
  lever->DragEnd();
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 1);
  EXPECT_TRUE(Spraying());
}

TEST_F(WaterLever, ReturnsToItsAuthoredPositionWhenShownOrHidden) {
  GameObject* touch = nullptr;
  WaterLever3D* authored = nullptr;
  GameObject* p = nullptr;
  {
    // The batch has to hold back the lever's start-up until this block closes: PercentMovement is
    // assigned after AddComponent, and DefaultPercent is expected to have picked up that value.
    Scene::Batch batch(scene);
    touch = scene.CreateObject("Authored Lever", &root->GetTransform());
    touch->AddComponent<TouchArea>()->Size = {90, 130};
    p = scene.CreateObject("Pivot", &touch->GetTransform());
    authored = touch->AddComponent<WaterLever3D>();
    authored->LeverObject = p;
    authored->PercentMovement = {0, 1};
  }
  EXPECT_EQ(authored->DefaultPercent, Vector2(0, 1));
  EXPECT_FLOAT_EQ(authored->CurPos.y, authored->MoveDistance) << "the drag position is a length along the travel";
  // A full travel downwards from the authored top, so that the lever is away from its default when
  // it gets hidden.
  authored->Drag(-130);
  authored->DragEnd();
  EXPECT_FLOAT_EQ(authored->PercentMovement.y, 0);
  // Hiding alone must bring the lever back to 1; it is not shown again before the check.
  touch->SetActive(false);
  EXPECT_FLOAT_EQ(authored->PercentMovement.y, 1);
  // With no travel length, turning a drag into a fraction would divide by zero. The test asks for
  // a finite result and leaves the value open.
  authored->MoveDistance = 0;
  authored->Drag(50);
  EXPECT_TRUE(std::isfinite(authored->PercentMovement.y));
}

TEST(ButtonLooks, ByTypeAndFlightState) {
  using BT = ButtonStateHandler::ButtonType;
  using S = ButtonStateHandler::State;
  // Builds a state from the defaults plus the few flags a row cares about, so each row shows only
  // what makes it differ.
  auto state = [](auto f) {
    S s;
    f(s);
    return s;
  };
  // A button that cannot be used is dimmed to 0.4: fixed gear, the driving gear in the air, a
  // locked or absent special. Fixed gear also reads as off although it is down, while the driving
  // gear in the air reads as on and "F" whatever the direction flag says. Only lowered gear flips
  // the icon. The press depth is 8 for the speed and special buttons and 11 for the others.
  struct Case {
    const char* name;
    BT type;
    S s;
    bool on;
    float alpha;
    const char* label;
    bool flip;
    int depth;
  } cases[] = {
      {"engine off", BT::Engine, S{}, false, 1, "", false, 11},
      {"engine on", BT::Engine, state([](S& s) { s.EngineStarted = true; }), true, 1, "", false, 11},
      {"fixed gear", BT::LandingGear, state([](S& s) { s.LandingGearDown = true; }), false, 0.4f, "", false, 11},
      {"gear down", BT::LandingGear, state([](S& s) { s.HasLandingGear = s.LandingGearDown = true; }), true, 1, "",
       true, 11},
      {"gear up", BT::LandingGear, state([](S& s) { s.HasLandingGear = true; }), false, 1, "", false, 11},
      {"in the air", BT::DrivingGear, S{}, true, 0.4f, "F", false, 11},
      {"ground forward", BT::DrivingGear, state([](S& s) { s.OnGround = s.DrivingForward = true; }), true, 1, "F",
       false, 11},
      {"ground reverse", BT::DrivingGear, state([](S& s) { s.OnGround = true; }), false, 1, "R", false, 11},
      {"normal speed", BT::DoubleSpeed, S{}, false, 1, "X1", false, 8},
      {"double speed", BT::DoubleSpeed, state([](S& s) { s.DoubleSpeed = true; }), true, 1, "X2", false, 8},
      {"smoke on", BT::Special, state([](S& s) {
         s.PlaneId = 0;
         s.HasSpecial = s.SpecialEnabled = true;
       }),
       true, 1, "烟雾", false, 8},
      {"water", BT::Special, state([](S& s) {
         s.PlaneId = 7;
         s.HasSpecial = true;
       }),
       false, 1, "水", false, 8},
      {"brake locked", BT::Special, state([](S& s) {
         s.PlaneId = 8;
         s.HasSpecial = s.SpecialLocked = true;
       }),
       false, 0.4f, "刹车", false, 8},
      {"drop", BT::Special, state([](S& s) {
         s.PlaneId = 9;
         s.HasSpecial = true;
       }),
       false, 1, "丢下", false, 8},
      {"no special", BT::Special, state([](S& s) {
         // SpecialEnabled is set without HasSpecial to show that it does not count by itself: the
         // button stays off and dimmed.
         s.PlaneId = 10;
         s.SpecialEnabled = true;
       }),
       false, 0.4f, "???", false, 8},
      {"smoke 11", BT::Special, state([](S& s) {
         s.PlaneId = 11;
         s.HasSpecial = true;
       }),
       false, 1, "烟雾", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonStateHandler::Look l = ButtonStateHandler::LookFor(c.type, c.s);
    EXPECT_EQ(l.On, c.on);
    EXPECT_FLOAT_EQ(l.Alpha, c.alpha);
    EXPECT_EQ(l.LabelText, c.label);
    EXPECT_EQ(l.FlipIcon, c.flip);
    EXPECT_EQ(l.PressDepth, c.depth);
  }
}

TEST(ButtonLooks, ShownOnTheButtonAndItsIcon) {
  Engine engine;
  Scene& scene = engine.GetScene();
  auto* planes = scene.CreateObject("Planes")->AddComponent<PlaneManager>();
  planes->Planes.assign(1, {});
  // Without retractable gear the button would read as fixed gear and never switch on, which would
  // break the first row.
  planes->Planes[0].HasLandingGear = true;
  planes->TotalPlanes = 1;
  planes->CurrentPlane = 0;
  auto* fm = scene.CreateObject("Flight")->AddComponent<FlightManager>();
  auto* key = scene.CreateObject("Key")->AddComponent<Sprite>();
  auto* icon = scene.CreateObject("Icon", &key->GetTransform())->AddComponent<Sprite>();
  auto* label = scene.CreateObject("Label", &key->GetTransform())->AddComponent<Label>();
  icon->SetAnchor({.target = &key->GetGameObject(),
                   .left = {.rel = 0.5f, .abs = -20},
                   .bottom = {.rel = 1, .abs = -50},
                   .right = {.rel = 0.5f, .abs = 20},
                   .top = {.rel = 1, .abs = -10}});
  label->SetAnchor({.target = &key->GetGameObject(),
                    .left = {.rel = 0, .abs = 4},
                    .bottom = {.rel = 0, .abs = 6},
                    .right = {.rel = 1, .abs = -4},
                    .top = {.rel = 0, .abs = 26}});
  struct Case {
    ButtonStateHandler::ButtonType type;
    bool on;
    Widget* moved;
    // Pressing lowers both edges by the type's press depth. The gear icon goes from -10 and -50 to
    // -21 and -61, a depth of 11; the speed label goes from 26 and 6 to 18 and -2, a depth of 8.
    int top, bottom;  // offsets while on
  } cases[] = {
      {ButtonStateHandler::ButtonType::LandingGear, true, icon, -21, -61},
      {ButtonStateHandler::ButtonType::LandingGear, false, icon, -10, -50},
      {ButtonStateHandler::ButtonType::DoubleSpeed, true, label, 18, -2},
      {ButtonStateHandler::ButtonType::DrivingGear, false, label, 26, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    GameObject* o = scene.CreateObject("Button");
    // Inactive while its fields are assigned, since becoming active refreshes the look at once.
    o->SetActive(false);
    auto* b = o->AddComponent<ButtonStateHandler>();
    b->Type = c.type;
    b->SelfWidget = key;
    b->BackgroundSprite = key;
    b->IconSprite = icon;
    b->IconLabel = label;
    // Stores the offsets to return to when not pressed. The key, icon and label are shared by all
    // rows, so they must be at rest whenever this runs.
    b->RecordAnchors();
    // The flags all follow the row, and the button's type decides which one matters.
    fm->IsLandingGearDown = c.on;
    fm->IsDoubleSpeedActive = c.on;
    // In the air the driving gear button is drawn as on, so the last row needs the ground to come
    // out unpressed.
    fm->IsOnGround = true;
    fm->IsDrivingGearForward = c.on;
    o->SetActive(true);  // refreshes on showing
    EXPECT_EQ(key->SpriteName(), c.on ? "DarkButton2_press" : "DarkButton2");
    EXPECT_EQ(c.moved->TopAnchor.Absolute, c.top);
    EXPECT_EQ(c.moved->BottomAnchor.Absolute, c.bottom);
    if (c.type == ButtonStateHandler::ButtonType::LandingGear) {
      EXPECT_EQ(icon->GetFlip(), c.on ? Sprite::Flip::Vertically : Sprite::Flip::Nothing);
    }
    // Switched back off: everything returns to where the scene put it.
    fm->IsLandingGearDown = fm->IsDoubleSpeedActive = fm->IsDrivingGearForward = false;
    fm->IsOnGround = true;
    // Changing the flags does not redraw the button by itself. This refresh also puts the shared
    // icon and label back before the next row records them.
    b->UpdateButton();
    EXPECT_EQ(icon->TopAnchor.Absolute, -10);
    EXPECT_EQ(label->TopAnchor.Absolute, 26);
    // Removed at once, so that two buttons never draw on the same key.
    scene.DestroyImmediate(o);
  }
}

TEST(StatusPanels, TextAndColourByType) {
  using DT = DisplayCurrentButtonState::ButtonType;
  using S = DisplayCurrentButtonState::State;
  using Tone = DisplayCurrentButtonState::Tone;
  auto state = [](auto f) {
    S s;
    f(s);
    return s;
  };
  // The ground flag is looked at before the direction: forward without ground contact reads "IN
  // FLIGHT". Reverse is the one row with the third tone. A cargo door counts as on when open, so a
  // default state reads "OPEN".
  struct Case {
    DT type;
    S s;
    const char* text;
    Tone tone;
  } cases[] = {
      {DT::Engine, state([](S& s) { s.EngineStarted = true; }), "ON", Tone::On},
      {DT::Engine, S{}, "OFF", Tone::Off},
      {DT::Wipers, S{}, "OFF", Tone::Off},
      {DT::Radio, state([](S& s) { s.RadioChatter = true; }), "ON", Tone::On},
      {DT::CargoDoor, state([](S& s) { s.DoorLocked = true; }), "CLOSED", Tone::Off},
      {DT::CargoDoor, S{}, "OPEN", Tone::On},
      {DT::DrivingGear, state([](S& s) { s.OnGround = s.DrivingForward = true; }), "FORWARD", Tone::On},
      {DT::DrivingGear, state([](S& s) { s.OnGround = true; }), "REVERSE", Tone::Other},
      {DT::DrivingGear, state([](S& s) { s.DrivingForward = true; }), "IN FLIGHT", Tone::Off},
      {DT::LandingGear, state([](S& s) { s.LandingGearDown = true; }), "LOWERED", Tone::On},
      {DT::LandingGear, S{}, "RAISED", Tone::Off},
      {DT::CargoDrop, state([](S& s) {
         // A drop is also marked as running here, so the row shows that an empty hold wins over
         // "WAIT".
         s.HasCargoInfo = true;
         s.TotalCargo = 0;
         s.Dropping = true;
       }),
       "EMPTY", Tone::Off},
      {DT::CargoDrop, state([](S& s) {
         s.HasCargoInfo = true;
         s.TotalCargo = 1;
         s.Dropping = true;
       }),
       "WAIT", Tone::Off},
      {DT::CargoDrop, state([](S& s) {
         // With cargo aboard and no drop running, a closed door replaces the drop prompt with a
         // request to open it.
         s.HasCargoInfo = true;
         s.TotalCargo = 1;
         s.DoorLocked = true;
       }),
       "OPEN\nCARGO DOOR", Tone::Off},
      {DT::CargoDrop, state([](S& s) {
         s.HasCargoInfo = true;
         s.TotalCargo = 1;
       }),
       "DROP\nCARGO", Tone::On},
      {DT::CargoDrop, state([](S& s) { s.Dropping = true; }), "DROP\nCARGO",
       Tone::On},  // no cargo system: the door only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DisplayCurrentButtonState::Reading r = DisplayCurrentButtonState::Read(c.type, c.s);
    EXPECT_EQ(r.Text, c.text);
    EXPECT_EQ(r.Colour, c.tone);
  }
}
