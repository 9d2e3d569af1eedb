#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/aircraft/AircraftBuilder.h"
#include "flight/AccelerometerManager.h"
#include "flight/PlanePartHandler.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "support/flight/FlightWorld.h"

using namespace tv;

namespace {
void PrintLine(int id, const Autopilot::Report& r) {
  std::printf("aircraft %d: takeoff_distance=%.0f top_speed=%.1f landing_roll=%.0f result=%s\n", id, r.TakeoffDistance,
              r.TopSpeed, r.LandingRoll, r.Landed ? "landed" : (r.Crashed ? "crashed" : "failed"));
}
}  // namespace

TEST(Flight, TrainerFliesTheCircuitAndLands) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(5);
  EXPECT_TRUE(w.FM().IsOnGround);
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  auto r = w.FlyCircuit(pilot);
  std::printf("trainer circuit: takeoff %.0f, top speed %.1f, landing roll %.0f\n", r.TakeoffDistance, r.TopSpeed,
              r.LandingRoll);
  EXPECT_TRUE(r.Landed) << r.Note << " (phase " << Autopilot::PhaseName(pilot.Phase()) << ")";
  EXPECT_FALSE(w.FM().IsCrashed);
  EXPECT_GT(r.TakeoffDistance, 50);
  EXPECT_LE(r.TakeoffDistance, 800) << "a light aircraft leaves the ground within 800 units";
  EXPECT_NEAR(r.TopSpeed, w.Config().MaxSpeed, w.Config().MaxSpeed * 0.1f);
  const Vector3 p = w.Body().Position();
  EXPECT_LT(std::fabs(p.x), FlightWorld::RunwayHalfWidth) << "stopped on the runway";
  EXPECT_FALSE(w.FM().LastFailure.has_value());
}

namespace {
// Flies the circuit's take-off and climb until the given height.
void ClimbTo(FlightWorld& w, Autopilot& pilot, float altitude) {
  ASSERT_TRUE(w.StepUntil(
      [&] {
        pilot.Update(FlightWorld::FrameTime);
        return w.FM().Altitude >= altitude;
      },
      3000));
}
}  // namespace

TEST(Flight, TrainerFallingWithTheEngineIdleCrashesOnTouchDown) {
  FlightWorld w(0);
  w.StartFlight();
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  ClimbTo(w, pilot, 40);
  // Power off and hands off: the speed bleeds away, lift goes and the sink force takes over.
  w.SetThrottle(0);
  w.SetStick(0, 0);
  Log::Capture cap;
  float sink = 0;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        sink = std::fmax(sink, -w.Body().Velocity().y);
        return w.FM().IsCrashed;
      },
      2000));
  std::printf("crashed sinking at %.1f units/s\n", sink);
  EXPECT_GT(sink, 0.2943f / FlightWorld::FrameTime) << "the hard-landing threshold at this frame time";
  EXPECT_TRUE(cap.Contains(LogType::Warning, "重大碰撞！ 飞机失事!"));
  EXPECT_FALSE(w.FM().IsControllable);
  EXPECT_FALSE(w.FM().IsEngineStarted);
  w.Step(2);
  ASSERT_TRUE(w.FM().LastFailure.has_value());
  EXPECT_EQ(*w.FM().LastFailure, FlightManager::FailureReasons::Crashed);
}

TEST(Flight, WingStrikeBreaksTheWingCrashesAndResetRepairs) {
  FlightWorld w(0);
  Scene& scene = w.GetEngine().GetScene();
  GameObject* pillar = scene.CreateObject("Pillar");
  pillar->GetTransform().SetPosition({4.0f, 4, 150});
  // Deep enough that a wing at taxi speed cannot step past it between two physics steps.
  pillar->AddComponent<BoxCollider>(Vector3(1, 8, 30));
  w.Step(1);
  w.FM().BreakForceMultiplier = 25;  // Hard: parts break from 19500
  auto* parts = w.Plane().SelfPlanePartHandler.Get();
  ASSERT_NE(parts, nullptr);
  GameObject* wing = parts->PlaneParts.WingRight.Part.Get();
  ASSERT_NE(wing, nullptr);
  const Vector3 wingLocal = wing->GetTransform().LocalPosition();

  w.StartFlight();
  w.PressEngineButton();
  w.SetThrottle(1);
  Log::Capture cap;
  ASSERT_TRUE(w.StepUntil([&] { return w.FM().IsCrashed; }, 1000)) << "reached z " << w.Body().Position().z;
  EXPECT_TRUE(parts->IsPartBroken(wing));
  EXPECT_EQ(wing->GetTransform().Parent(), nullptr) << "the wing came off as a loose body";
  EXPECT_TRUE(cap.Contains(LogType::Warning, " 分离!"));
  EXPECT_LT(parts->TotalRigidbodyMass, 1000.5f);
  w.Step(30);
  EXPECT_TRUE(w.FM().LastFailure.has_value());

  // A reset puts every part back and the next flight starts whole.
  w.FM().ResetPlane();
  w.Step(2);
  EXPECT_FALSE(parts->IsPartBroken(wing));
  EXPECT_EQ(wing->GetTransform().Parent(), &w.Plane().GetTransform());
  EXPECT_NEAR((wing->GetTransform().LocalPosition() - wingLocal).Magnitude(), 0, 1e-4f);
  EXPECT_EQ(wing->GetComponent<Rigidbody>(), nullptr);
  pillar->SetActive(false);
  w.StartFlight();
  w.Step(20);
  EXPECT_TRUE(w.FM().IsOnGround);
  EXPECT_FALSE(w.FM().IsCrashed);
  EXPECT_TRUE(w.FM().IsControllable);
  EXPECT_NEAR(w.Body().Position().y, 1.8f, 0.05f) << "resting on its wheels again";
}

// One circuit per roster aircraft; prints the line the tuning notes are built from.
TEST(Flight, EveryAircraftFliesTheCircuit) {
  for (int id = 0; id < 12; ++id) {
    SCOPED_TRACE("aircraft " + std::to_string(id));
    FlightWorld w(id);
    w.StartFlight();
    w.Step(5);
    Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
    w.ScaleCircuit(pilot);
    auto r = w.FlyCircuit(pilot, 600);
    PrintLine(id, r);
    EXPECT_TRUE(r.Landed) << r.Note << " (phase " << Autopilot::PhaseName(pilot.Phase()) << ")";
    EXPECT_FALSE(w.FM().IsCrashed);
    // Light aircraft leave the ground within 800 units of runway, the big ones within 2000.
    const bool light = w.Config().MaxSpeed < 200;
    EXPECT_LE(r.TakeoffDistance, light ? 800 : 2000);
    EXPECT_NEAR(r.TopSpeed, w.Config().MaxSpeed, w.Config().MaxSpeed * 0.1f) << "the speed scale is the top speed";
    EXPECT_LT(std::fabs(w.Body().Position().x), FlightWorld::RunwayHalfWidth) << "stopped on the runway";
  }
}

// Held level and lowered onto the runway at a steady sink rate: the touch-down crashes when the
// height lost in that frame reaches the hard-landing threshold, half of it with the gear up.
TEST(Flight, TouchDownCrashesAtTheThresholdAndAtHalfOfItWithTheGearUp) {
  struct Case {
    bool gearDown;
    float sink;  // units/s; the threshold is 0.03 x 9.81 per 0.02 s step: 14.7, or 7.4 gear up
    bool crashes;
  } cases[] = {
      {true, 10, false},
      {true, 18, true},
      {false, 4, false},
      {false, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.gearDown ? "gear down, " : "gear up, ") << c.sink << " units/s");
    FlightWorld w(5);
    w.StartFlight();
    w.Step(5);
    Rigidbody& body = w.Body();
    const Vector3 above = body.Position() + Vector3(0, 15, 0);
    auto hold = [&](Vector3 velocity) {
      body.SetRotation(Quaternion::Identity());
      body.SetAngularVelocity(Vector3::Zero());
      body.SetVelocity(velocity);
    };
    // Lifted clear of the runway while the gear folds.
    for (int i = 0; i < 5; ++i) {
      body.SetPosition(above);
      hold(Vector3::Zero());
      w.Step(1);
    }
    if (!c.gearDown) w.PressGearButton();
    for (int i = 0; i < 100; ++i) {
      body.SetPosition(above);
      hold(Vector3::Zero());
      w.Step(1);
    }
    ASSERT_EQ(w.FM().IsLandingGearDown, c.gearDown);
    ASSERT_FALSE(w.FM().IsOnGround);
    ASSERT_TRUE(w.StepUntil(
        [&] {
          if (w.FM().IsOnGround || w.FM().IsCrashed) return true;
          hold(Vector3(0, -c.sink, 0));
          return false;
        },
        400));
    w.Step(3);
    EXPECT_EQ(w.FM().IsCrashed, c.crashes) << "ground hit " << w.FM().GroundHitForce;
  }
}

TEST(Flight, GentleBellyLandingWithTheGearUpIsSurvivable) {
  FlightWorld w(5);
  w.StartFlight();
  w.Step(5);
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  w.ScaleCircuit(pilot);
  pilot.LowerGearForLanding = false;
  Log::Capture cap;
  auto r = w.FlyCircuit(pilot, 600);
  std::printf("belly landing: roll %.0f\n", r.LandingRoll);
  EXPECT_TRUE(r.Landed) << r.Note;
  EXPECT_FALSE(w.FM().IsLandingGearDown);
  EXPECT_TRUE(cap.Contains(LogType::Warning, "不放下起落架就着陆了！ 降低起落架以允许地面转弯！"));
  EXPECT_LT(r.LandingRoll, 124) << "the belly drags harder than rolling wheels";
}

TEST(Flight, DesktopKeysFeedTheSameStick) {
  FlightWorld w(0);
  w.StartFlight();
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  ClimbTo(w, pilot, 60);
  w.SetStick(0, 0);
  w.Step(150);  // settle wings level
  w.Platform().InjectKey(KeyCode::RightArrow, true);
  w.Step(150);
  EXPECT_LT(w.Roll(), -10) << "the right arrow banks right";
  EXPECT_GT(w.Plane().PlayerRollInput, 0.5f);
  w.Platform().InjectKey(KeyCode::RightArrow, false);
  w.Platform().InjectKey(KeyCode::UpArrow, true);
  const float pitchBefore = w.Pitch();
  w.Step(100);
  EXPECT_GT(w.Plane().PlayerPitchInput, 0.5f) << "up is nose down";
  EXPECT_GT(w.Pitch(), pitchBefore);
}

TEST(Flight, CircuitFromARunwayPointingAnotherWay) {
  FlightWorld w(11);
  // Start at the far side of the test ground, heading 90 (+x).
  const Vector3 start{-4000, 30, 8000};
  w.FM().StartPosition = start;
  w.FM().StartRotation = Quaternion::Euler(0, 90, 0);
  w.FM().StartLevel();
  w.Step(5);
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  pilot.RunwayStart = {start.x, 0, start.z};
  pilot.RunwayHeading = 90;
  pilot.UpwindLength = 1500;
  pilot.DownwindLength = 800;
  auto r = w.FlyCircuit(pilot, 600);
  EXPECT_TRUE(r.Landed) << r.Note;
  EXPECT_LT(std::fabs(w.Body().Position().z - start.z), FlightWorld::RunwayHalfWidth) << "back on the runway's line";
}

TEST(Flight, TiltModeSteersThroughTheCalibratedSensor) {
  FlightWorld w(0);
  GameObject* shell = w.GetEngine().GetScene().CreateObject("GameManager");
  shell->SetActive(false);  // only its control mode is needed here
  auto* gm = shell->AddComponent<GameManager>();
  gm->ActiveControlMode = ControlModes::Accelerometer;
  w.GetEngine().GetScene().CreateObject("Accelerometer")->AddComponent<AccelerometerManager>();
  // The player holds the phone tilted towards them at the start: that becomes neutral.
  w.Platform().SetAcceleration(TiltEmulator::GravityFor(0, -25));
  w.Step(1);
  w.StartFlight();
  w.PressEngineButton();
  w.SetThrottle(1);
  w.Platform().SetAcceleration(TiltEmulator::GravityFor(0, -37));  // pull back: nose up
  ASSERT_TRUE(w.StepUntil([&] { return w.FM().Altitude > 30; }, 2000)) << "rotated and climbed by tilt";
  w.Platform().SetAcceleration(TiltEmulator::GravityFor(20, -25));  // lower the right edge
  w.Step(200);
  EXPECT_LT(w.Roll(), -10) << "banked right";
  EXPECT_FALSE(w.FM().IsCrashed);
}

namespace {
// A ridge across the flight path: flat until z = 1500, then a face rising at `slope` (rise per
// unit run) to 400, on the terrain layer like the island's chunks.
void AddRidge(FlightWorld& w, float slope) {
  auto grid = std::make_shared<HeightfieldData>();
  grid->Width = grid->Depth = 81;
  grid->CellSize = 12.5f;
  grid->Heights.resize(81 * 81);
  for (int iz = 0; iz < 81; ++iz)
    for (int ix = 0; ix < 81; ++ix)
      grid->Heights[static_cast<size_t>(iz * 81 + ix)] = std::clamp((iz * 12.5f - 250) * slope, 0.0f, 400.0f);
  GameObject* ridge = w.GetEngine().GetScene().CreateObject("Ridge");
  ridge->SetLayer(AircraftBuilder::GroundLayer());
  ridge->GetTransform().SetPosition({-500, 0, 1250});
  ridge->AddComponent<HeightfieldCollider>(grid);
}
}  // namespace

// Flying into a hillside at cruise speed crashes, whichever part meets it first: the root
// fuselage, the nose, or the wheels and then the nose.
TEST(Flight, FlyingIntoAHillsideAtCruiseSpeedCrashes) {
  struct Case {
    const char* Name;
    float Slope, Altitude, Pitch, Roll;  // pitch negative = nose up
  } cases[] = {
      {"level, nose first into a steep face", 2.0f, 80, 0, 0},
      {"level into a 45 degree slope", 1.0f, 80, 0, 0},
      {"climbing into a gentle slope", 0.35f, 25, -6, 0},
      {"banked into a steep face", 2.0f, 80, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FlightWorld w(0);
    AddRidge(w, c.Slope);
    w.StartFlight();
    w.PressEngineButton();
    w.SetThrottle(1);
    w.Step(5);
    Rigidbody& body = w.Body();
    const Quaternion attitude = Quaternion::Euler(c.Pitch, 0, c.Roll);
    body.SetPosition({0, c.Altitude, 1000});
    body.SetRotation(attitude);
    body.SetVelocity(attitude * Vector3::Forward() * w.Config().MaxSpeed);
    body.SetAngularVelocity(Vector3::Zero());
    w.Step(1);
    ASSERT_FALSE(w.FM().IsOnGround);
    auto* parts = w.Plane().SelfPlanePartHandler.Get();
    int broken = 0;
    w.StepUntil([&] { return w.FM().IsCrashed; }, 600);
    w.Step(10);
    parts->PlaneParts.ForEach([&](PartData& p, int) { broken += p.IsPartBroken ? 1 : 0; });
    std::printf("into a hillside, %s: crashed %d, %d parts broken\n", c.Name, w.FM().IsCrashed, broken);
    EXPECT_TRUE(w.FM().IsCrashed);
  }
}

// A contact may begin with a graze and take the blow a step later: the blow still counts, until
// the aircraft has crashed.
TEST(Flight, ABlowOnAContactThatBeganEarlierBreaksThePart) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(5);
  w.FM().BreakForceMultiplier = 50;  // Normal: parts break from 32000
  PlanePartCollisionHandler* contacts = PlanePartHandler::ActiveCollisionHandler;
  ASSERT_NE(contacts, nullptr);
  PartStorage& s = w.Plane().SelfPlanePartHandler->PlaneParts;
  auto hit = [&](GameObject* part, float impulse, bool begins) {
    Collision c;
    c.collider = w.Ground().GetComponent<Collider>();
    c.gameObject = &w.Ground();
    c.contacts.push_back({.point = part->GetTransform().Position(),
                          .normal = Vector3::Up(),
                          .thisCollider = part->GetComponent<Collider>(),
                          .otherCollider = c.collider});
    c.impulse = Vector3(0, impulse, 0);
    if (begins)
      contacts->OnCollisionEnter(c);
    else
      contacts->OnCollisionStay(c);
  };
  GameObject* right = s.WingRight.Part.Get();
  GameObject* left = s.WingLeft.Part.Get();
  hit(right, 3000, true);
  hit(right, 31999, false);
  EXPECT_FALSE(s.WingRight.IsPartBroken);
  EXPECT_FALSE(w.FM().IsCrashed);
  hit(right, 32000, false);
  EXPECT_TRUE(s.WingRight.IsPartBroken);
  EXPECT_TRUE(w.FM().IsCrashed);
  // The wreck sliding on: lasting contacts break nothing more (new ones still follow the rules).
  hit(left, 3000, true);
  hit(left, 40000, false);
  EXPECT_FALSE(s.WingLeft.IsPartBroken);
}
