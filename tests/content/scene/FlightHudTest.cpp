/*
 * Plays the head-up display as a player would: touches and keys are injected into a running game,
 * frames are stepped, and the flight state, sprites and labels are read back. Each test first
 * calls the fixture's Fly, which puts an aircraft on the runway with the display open, then finds
 * widgets by name and turns a spot on them into a window point to tap or drag. Input takes effect
 * only as frames are stepped, so each press, move or release is followed by at least one step
 * before anything is checked.
 */
#include <gtest/gtest.h>

#include "app/TestFlight.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "flight/WaterLever3D.h"
#include "missions/LevelManager.h"
#include "missions/WaterSprayerManager.h"
#include "missions/data/LevelData.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "views/CameraFollow.h"

using namespace tv;

namespace {
class FlightHudTest : public testing::Test {
 protected:
  void SetUp() override {
    // The echo setting is shared by the whole process, so TearDown has to turn it back on for the
    // tests that follow.
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
  }
  void TearDown() override { Log::SetEcho(true); }

  // Puts aircraft `id` on its start position with the head-up display open, as a mission does.
  FlightHandler* Fly(int id) {
    // Returns null when the managers are not there, which callers turn into a failed assertion.
    PlaneManager* planes = PlaneManager::Instance;
    FlightManager* fm = FlightManager::Instance;
    if (!planes || !fm) return nullptr;
    planes->SelectPlane(id, true);
    // Set directly as well, so the flight uses the aircraft asked for even if the player does not
    // own it.
    planes->CurrentPlane = id;
    // Choosing an aircraft the player does not own opens a notice; it belongs to the menu.
    if (MessagePopupHandler* popup = MessagePopupHandler::Instance; popup && popup->IsShowing()) popup->Close();
    // On the first runway, as the command line's test flight puts it.
    const auto& airports = game.Content().Airports;
    if (!airports.empty() && !airports.front().Runways.empty()) {
      TestFlight::Pose start = TestFlight::RunwayStart(airports.front().Runways.front());
      // The start pose is in place before StartLevel below. With no airport or runway in the
      // content, the manager keeps the pose it had.
      fm->StartPosition = start.Position;
      fm->StartRotation = start.Rotation;
    }
    MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Ingame, true);
    game.SettleScreens();  // the intro slides out first
    LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
    fm->StartLevel();
    game.Step(3);
    return fm->CurrentFlightHandler();
  }
  Scene& GetScene() { return game.GetEngine().GetScene(); }
  // The window point at the given fraction across a touch area (0, 0 bottom-left).
  Vector2 On(const char* name, float fx = 0.5f, float fy = 0.5f) {
    // ASSERT macros return without a value and cannot be used in a function that returns one, so a
    // missing widget is recorded with EXPECT and an empty point is returned.
    GameObject* o = GetScene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return {};
    auto* area = o->GetComponent<TouchArea>();
    EXPECT_NE(area, nullptr) << name;
    if (!area) return {};
    auto c = area->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
    // Walks from the bottom-left corner along the bottom and left edges, so it also holds for a
    // rotated area: (0.5, 0.05) is halfway across and a twentieth of the way up.
    Vector3 p = c[0] + (c[3] - c[0]) * fx + (c[1] - c[0]) * fy;
    return UiRoot::Of(o->GetTransform())->WorldToScreen(p);
  }
  // One finger goes down, moves in equal parts and lifts, with a frame after each event: 10 frames
  // for the default 8 steps. The last move already reaches `to`, so the release adds no travel.
  void Drag(Vector2 from, Vector2 to, int steps = 8) {
    game.Input().InjectPointer(1, Touch::TouchPhase::Began, from);
    game.Step(1);
    for (int i = 1; i <= steps; ++i) {
      game.Input().InjectPointer(1, Touch::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
      game.Step(1);
    }
    game.Input().InjectPointer(1, Touch::TouchPhase::Ended, to);
    game.Step(1);
  }

  GameHarness game{nullptr, 1.0 / 30};
};
}  // namespace

TEST_F(FlightHudTest, TappingTheEngineAndDraggingTheThrottleGetsTheAircraftGoing) {
  FlightHandler* fh = Fly(0);
  ASSERT_NE(fh, nullptr);
  FlightManager* fm = FlightManager::Instance;
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  ASSERT_NE(levers, nullptr);
  using T = ThrottleStateHandler::ThrottleType;
  // The same button starts and stops the engine, so the tap below proves a start only if the
  // engine is off now.
  ASSERT_FALSE(fm->IsEngineStarted);
  auto* engineKey = GetScene().Find("Engine Button")->GetComponent<Sprite>();
  EXPECT_EQ(engineKey->SpriteName(), "DarkButton2");
  // The sprite checks compare names only; this makes sure the atlas really holds pictures under
  // those names.
  for (const char* name : {"DarkButton2", "DarkButton2_press", "icon_engine", "icon_gear"}) {
    EXPECT_TRUE(Atlas::Default()->Contains(name)) << name << " is drawn";
  }

  game.Tap(On("Engine Button"));
  EXPECT_TRUE(fm->IsEngineStarted);
  EXPECT_EQ(engineKey->SpriteName(), "DarkButton2_press");

  // A one-engine aircraft: only the middle handle takes touches, and it spans the levers.
  EXPECT_FALSE(levers->LeftThrottleCollider->Enabled());
  EXPECT_TRUE(levers->MiddleThrottleCollider->Enabled());
  Drag(On("Middle Throttle", 0.5f, 0.05f), On("Middle Throttle", 0.5f, 0.98f));
  EXPECT_GT(levers->GetThrottle(T::Middle), 0.95f);
  EXPECT_FLOAT_EQ(levers->GetThrottle(T::Left), levers->GetThrottle(T::Middle)) << "joined levers follow";
  // Engine power lags behind the lever, so it is given 60 frames to build up before it is read.
  game.Step(60);
  EXPECT_GT(fh->EnginePercent, 0.3f) << "the engine spools up towards the open throttle";

  // Closing it again by a drag the other way, then the engine off by the same button.
  Drag(On("Middle Throttle", 0.5f, 0.9f), On("Middle Throttle", 0.5f, 0.0f));
  EXPECT_LT(levers->GetThrottle(T::Middle), 0.05f);
  game.Tap(On("Engine Button"));
  EXPECT_FALSE(fm->IsEngineStarted);
  EXPECT_EQ(engineKey->SpriteName(), "DarkButton2");
}

TEST_F(FlightHudTest, SplitLeversOnATwinAndTheirSnapOnRelease) {
  // Aircraft 9 has two engines or more: the side levers take touches and split apart.
  ASSERT_NE(Fly(9), nullptr);
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  using T = ThrottleStateHandler::ThrottleType;
  ASSERT_TRUE(levers->LeftThrottleCollider->Enabled());
  // The left lever's outer edge lies outside the middle handle.
  Drag(On("Left Throttle", 0.15f, 0.1f), On("Left Throttle", 0.15f, 0.8f));
  // The left lever was dragged from 10 % to 80 % of its area; the right one must stay near zero,
  // which shows that the pair has split.
  EXPECT_GT(levers->GetThrottle(T::Left), 0.6f);
  EXPECT_LT(levers->GetThrottle(T::Right), 0.05f);
  EXPECT_FALSE(levers->IsThrottleJoint);
  EXPECT_FALSE(levers->MiddleThrottleCollider->Enabled());
  // Brought back next to the right lever and let go: it snaps to it and the pair joins.
  const float right = levers->GetThrottle(T::Right);
  Drag(On("Left Throttle", 0.15f, 0.8f), On("Left Throttle", 0.15f, 0.1f));
  EXPECT_FLOAT_EQ(levers->GetThrottle(T::Left), right);
  EXPECT_TRUE(levers->IsThrottleJoint);
  EXPECT_TRUE(levers->MiddleThrottleCollider->Enabled());
}

TEST_F(FlightHudTest, TheStickShowsInJoystickModeAndSteers) {
  ASSERT_NE(Fly(0), nullptr);
  GameManager* gm = GameManager::Instance;
  // Starts from the mode that hides the stick, so that its appearance below is caused by the
  // change of mode. The pad is inactive here, hence the lookup that includes inactive objects.
  gm->SetControlMethod(ControlModes::Accelerometer);
  GameObject* pad = GetScene().FindIncludingInactive("Joystick Pad");
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->GetTransform().IsChildOf(gm->JoystickObject->GetTransform()))
      << "shown and hidden with the controls";
  EXPECT_FALSE(pad->ActiveInHierarchy());
  gm->SetControlMethod(ControlModes::Buttons);
  game.Step(1);
  ASSERT_TRUE(pad->ActiveInHierarchy());
  // Measured only now that the pad is shown.
  const Vector2 centre = On("Joystick Background");
  game.Input().InjectPointer(1, Touch::TouchPhase::Began, centre);
  game.Step(1);
  // Drag is not used because it lifts the finger, and the axes have to be read while the stick is
  // held. The moves reach 20, 40, 60, 80 and 100 pixels to the right.
  for (int i = 1; i <= 5; ++i) {
    game.Input().InjectPointer(1, Touch::TouchPhase::Moved, centre + Vector2(20.0f * i, 0));
    game.Step(1);
  }
  EXPECT_FLOAT_EQ(InputManager::Instance->GetExtraAxisVal("Horizontal"), 1) << "100 pixels right: the knob on the rim";
  EXPECT_FLOAT_EQ(InputManager::Instance->GetExtraAxisVal("Vertical"), 0);
  game.Input().InjectPointer(1, Touch::TouchPhase::Ended, centre + Vector2(100, 0));
  game.Step(1);
  EXPECT_EQ(InputManager::Instance->GetExtraAxisVal("Horizontal"), 0) << "let go: centred";
}

TEST_F(FlightHudTest, KeysPressTheCockpitButtons) {
  ASSERT_NE(Fly(7), nullptr);  // retractable gear
  FlightManager* fm = FlightManager::Instance;
  // A full key press: two frames down and two frames up, so the next press of the same key counts
  // as a new one.
  auto press = [&](KeyCode key) {
    game.Input().InjectKey(key, true);
    game.Step(2);
    game.Input().InjectKey(key, false);
    game.Step(2);
  };
  press(KeyCode::E);
  EXPECT_TRUE(fm->IsEngineStarted);
  // The gear key toggles, so the test compares with the state before the press and does not assume
  // which way the gear starts.
  const bool gear = fm->IsLandingGearDown;
  press(KeyCode::G);
  EXPECT_NE(fm->IsLandingGearDown, gear);
  press(KeyCode::F);
  EXPECT_TRUE(fm->IsDoubleSpeedActive);
  EXPECT_EQ(GetScene().Find("Double Speed Button Label")->GetComponent<Label>()->Text(), "X2");
  press(KeyCode::F);
  EXPECT_FALSE(fm->IsDoubleSpeedActive);
  // Waits at most 120 frames for the wheels to touch; the assertion after it stops the test if
  // they never do.
  for (int i = 0; i < 120 && !fm->IsOnGround; ++i) game.Step(1);  // set down on its wheels
  ASSERT_TRUE(fm->IsOnGround);
  const bool forward = fm->IsDrivingGearForward;
  press(KeyCode::R);
  EXPECT_NE(fm->IsDrivingGearForward, forward);
  EXPECT_EQ(GetScene().Find("Drive Button Label")->GetComponent<Label>()->Text(), fm->IsDrivingGearForward ? "F" : "R");
  // The engine has been running since the E key above, so this press must switch it off.
  press(KeyCode::GamepadA);  // the pad's A is the engine too
  EXPECT_FALSE(fm->IsEngineStarted);
}

TEST_F(FlightHudTest, SpecialButtonHoldsOrSwitchesByAircraft) {
  FlightHandler* fh = Fly(0);
  ASSERT_NE(fh, nullptr);
  const Vector2 at = On("Special Button");
  // Sends only one half of a tap, so the state can be checked while the finger is still down.
  auto down = [&](bool d) {
    game.Input().InjectPointer(1, d ? Touch::TouchPhase::Began : Touch::TouchPhase::Ended, at);
    game.Step(1);
  };
  // A switch: on with one tap, off with the next.
  down(true);
  down(false);
  // Checked after the finger has lifted: a switch stays on, where a held button would already be
  // off.
  EXPECT_TRUE(fh->SpecialEnabled);
  down(true);
  down(false);
  EXPECT_FALSE(fh->SpecialEnabled);
  // Held: on while the finger stays, off when it lifts.
  fh->SpecialIsToggle = false;
  down(true);
  EXPECT_TRUE(fh->SpecialEnabled);
  EXPECT_EQ(GetScene().Find("Special Button")->GetComponent<Sprite>()->SpriteName(), "DarkButton2_press");
  down(false);
  EXPECT_FALSE(fh->SpecialEnabled);
  EXPECT_EQ(GetScene().Find("Special Button")->GetComponent<Sprite>()->SpriteName(), "DarkButton2");
}

TEST_F(FlightHudTest, WaterLeverInTheCockpitViewFlipsUpByADrag) {
  ASSERT_NE(Fly(7), nullptr);  // a water bomber
  game.Step(2);
  auto* lever = WaterLever3D::Instance;
  ASSERT_NE(lever, nullptr);
  ASSERT_TRUE(lever->UI3DCamera) << "measured through the cockpit camera";
  EXPECT_TRUE(lever->UI3DCamera->GetGameObject().ActiveInHierarchy());
  const uint32_t cockpit = lever->UI3DCamera->CullingMask;
  // Inactive cameras are included. A shared mask bit would let another camera draw the cockpit
  // layers too.
  for (Camera* other : GetScene().FindComponents<Camera>(true)) {
    if (other != lever->UI3DCamera.Get()) {
      EXPECT_EQ(other->CullingMask & cockpit, 0u) << other->GetGameObject().Name();
    }
  }
  const float h = lever->ScreenHeight();
  ASSERT_GT(h, 40);
  EXPECT_LT(h, 190);
  // Both drags can start from this point because the first one leaves the lever back at rest.
  const Vector2 start = On("Water Lever", 0.5f, 0.3f);
  // Travel is measured against the lever's height on screen: with h = 100, 40 pixels fall back to
  // 0 and 60 pixels go on to 1. Drag includes the release, so the settled position is what is
  // read.
  Drag(start, start - Vector2(0, 0.4f * h));
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 0) << "40 % of the travel falls back";
  Drag(start, start - Vector2(0, 0.6f * h));
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 1) << "60 % snaps up";
  ASSERT_NE(WaterSprayerManager::Instance, nullptr);
  EXPECT_TRUE(WaterSprayerManager::Instance->IsSpraying);
  game.Tap(On("Water Lever"));
  EXPECT_FLOAT_EQ(lever->PercentMovement.y, 0) << "a tap flips it back";
  EXPECT_FALSE(WaterSprayerManager::Instance->IsSpraying);
  // Another aircraft: the lever and its view are put away.
  ASSERT_NE(Fly(0), nullptr);
  game.Step(2);
  // The lever found under the first aircraft is still used here; only its camera object has been
  // switched off.
  EXPECT_FALSE(lever->UI3DCamera->GetGameObject().ActiveInHierarchy());
}

TEST_F(FlightHudTest, CameraButtonAndItsKeyStepThroughTheViewpoints) {
  ASSERT_NE(Fly(0), nullptr);
  CameraFollow* camera = CameraFollow::Instance;
  ASSERT_NE(camera, nullptr);
  // Gives the test a known viewpoint to start from; after that it asks only that each press
  // changes the number, not which view comes next.
  camera->ResetCamera();
  const int first = camera->CameraAngleID;
  game.Tap(On("Camera Button"));
  EXPECT_NE(camera->CameraAngleID, first);
  const int second = camera->CameraAngleID;
  game.Input().InjectKey(KeyCode::V, true);
  game.Step(2);
  game.Input().InjectKey(KeyCode::V, false);
  game.Step(1);
  EXPECT_NE(camera->CameraAngleID, second);
}

TEST_F(FlightHudTest, AfterACrashTheRespawnButtonFliesAgainFromTheStart) {
  FlightHandler* fh = Fly(0);
  ASSERT_NE(fh, nullptr);
  FlightManager* fm = FlightManager::Instance;
  const Vector3 start = fh->GetTransform().Position();
  // About 854 units away on the ground, far beyond the 5 allowed at the end, so the last check
  // passes only if respawning really moves the aircraft back.
  fh->GetTransform().SetPosition(start + Vector3(300, 0, 800));
  fm->OnCrashed(FlightManager::CrashTypes::Other);
  game.Step(3);
  GameObject* respawn = GetScene().Find("Respawn Button");
  ASSERT_NE(respawn, nullptr) << "the button shows after a crash";
  // Read after the crash has been counted, so any further increase would come from the respawn.
  const int fails = LevelManager::Instance->TotalFailsThisSession;

  game.Tap(On("Respawn Button"));
  // The mission is loaded again and the flight starts over.
  for (int i = 0; i < 300 && !(fm->IsControllable && !fm->IsCrashed); ++i) game.Step(1);
  EXPECT_FALSE(fm->IsCrashed);
  EXPECT_TRUE(fm->IsControllable);
  EXPECT_FALSE(respawn->ActiveSelf());
  EXPECT_EQ(LevelManager::Instance->TotalFailsThisSession, fails) << "the crash was the failure; respawning is none";
  const Vector3 at = fh->GetTransform().Position();
  // Compares x and z only, so a difference in height does not matter.
  EXPECT_LT(Vector2::Distance({at.x, at.z}, {start.x, start.z}), 5.0f) << "back on the runway";
}
