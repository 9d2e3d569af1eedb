/*
 * Runs a simulated flight in fixed steps and checks where the chase camera ends up, which
 * viewpoint it shows and what it logs. A test typically builds a ChaseWorld, calls Start to begin
 * the level, disturbs the aircraft or the settings, then calls Step so the components can react
 * before the pose is read back. Without Start there is no flight, which suits checks on single
 * functions and on the idle camera. The final tests cover an image effect tied to the level and a
 * camera that jumps between docking points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "support/flight/FlightWorld.h"
#include "views/BrokenCameraHandler.h"
#include "views/CameraCopyTransform.h"
#include "views/CameraFollow.h"
#include "views/DockToCameraPoint.h"
#include "views/DragCameraRotation.h"

using namespace tv;

namespace {
// The flat test world with the game's camera rig: the chase camera on a kinematic body, and the
// aircraft's own camera copying it.
struct ChaseWorld {
  FlightWorld world;
  Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
  Camera* planes = nullptr;

  explicit ChaseWorld(int planeId = 0) : world(planeId) {
    Scene& scene = world.GetEngine().GetScene();
    GameObject* o = scene.CreateObject("Main Camera");
    camera = o->AddComponent<Camera>();
    // Camera and body are added before CameraFollow, so both are on the object when it is created.
    // Being kinematic, the body is moved by script and not by forces.
    auto* body = o->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    body->SetInterpolation(Rigidbody::Interpolations::Interpolate);
    follow = o->AddComponent<CameraFollow>();
    GameObject* p = scene.CreateObject("Plane Camera");
    planes = p->AddComponent<Camera>();
    p->AddComponent<CameraCopyTransform>()->Target = o;
  }
  void Start(float heading = 0, Vector3 at = {0, 30, 0}) {
    FlightManager& fm = world.FM();
    fm.StartPosition = at;
    fm.StartRotation = Quaternion::Euler(0, heading, 0);
    fm.StartLevel();
  }
  Vector3 CameraPosition() const { return follow->GetTransform().Position(); }
  Vector3 AircraftPosition() { return world.Plane().GetTransform().Position(); }
  // How far the camera trails the aircraft along its nose, and how far it sits beside it.
  float Behind() { return Vector3::Dot(AircraftPosition() - CameraPosition(), world.Plane().GetTransform().Forward()); }
  // The absolute value makes 5 to the left and 5 to the right both read 5. Behind keeps its sign:
  // 10 is ten units behind the aircraft, -10 ten units in front of it.
  float Beside() {
    return std::fabs(Vector3::Dot(AircraftPosition() - CameraPosition(), world.Plane().GetTransform().Right()));
  }
  // Both vectors have length 1, so the dot product is the cosine of the angle between them. The
  // default 0.999 allows about 2.6 degrees, and the 0.99 used after a swing or a crash about 8.
  bool LooksAtAircraft(float cosine = 0.999f) {
    Vector3 to = (AircraftPosition() - CameraPosition()).Normalized();
    return Vector3::Dot(follow->GetTransform().Forward(), to) > cosine;
  }
};

bool Near(const Vector3& a, const Vector3& b, float tolerance) { return (a - b).Magnitude() < tolerance; }
}  // namespace

// A new world per heading shows that the offsets turn with the aircraft and are not tied to the
// world's axes. No Step runs between Start and the checks, so the reset has to place the camera at
// once instead of letting it glide there.
TEST(CameraFollow, ResetTakesTheAircraftsOffsetsAndViewpointsAndSitsBehindIt) {
  for (float heading : {0.0f, 90.0f, 225.0f}) {
    SCOPED_TRACE(heading);
    ChaseWorld w;
    w.Start(heading);
    FlightHandler& fh = w.world.Plane();
    EXPECT_EQ(w.follow->FH.Get(), &fh);
    EXPECT_EQ(w.follow->CameraAngleID, 0);
    EXPECT_FLOAT_EQ(w.follow->ZAdjust, fh.CameraZAdjust);
    EXPECT_FLOAT_EQ(w.follow->YAdjust, fh.CameraYAdjust);
    EXPECT_EQ(w.follow->CameraAngles.size(), fh.ExtraCameraAngles.size());
    EXPECT_NEAR(w.Behind(), fh.CameraZAdjust, 0.5f);
    EXPECT_LT(w.Beside(), 0.5f);
    EXPECT_GT(w.CameraPosition().y, w.AircraftPosition().y);
    EXPECT_TRUE(w.LooksAtAircraft());
    EXPECT_FLOAT_EQ(w.camera->NearClipPlane, 1);
    EXPECT_FLOAT_EQ(w.follow->MinClipRange, 1);
  }
}

TEST(CameraFollow, ResetWithoutACurrentAircraftSaysSoAndKeepsTheLastOne) {
  ChaseWorld w;
  w.Start();
  FlightHandler* before = w.follow->FH.Get();
  // One index before the roster and one beyond it. The capture is opened inside the loop, so each
  // index has to log its own message.
  for (int plane : {-1, 99}) {
    SCOPED_TRACE(plane);
    PlaneManager::Instance->CurrentPlane = plane;
    Log::Capture cap;
    w.follow->ResetCamera();
    EXPECT_TRUE(cap.Contains("FlightHandlerList"));
    EXPECT_EQ(w.follow->FH.Get(), before);
  }
}

// The chase target: the orbit on the aircraft's right and travel axes, lifted along the world's
// up while controllable (or crashed) and along the aircraft's own up otherwise.
TEST(CameraFollow, ChaseTargetFollowsTheOrbitAngleAndTheUpVector) {
  ChaseWorld w;
  w.Start();
  FlightHandler& fh = w.world.Plane();
  Rigidbody& body = w.world.Body();
  // Banked 90 degrees with the right wing up: the aircraft's up is the world's left.
  body.SetRotation(Quaternion::Euler(0, 0, 90));
  fh.ForceDirection = Vector3::Forward();
  // Three different offsets, so that swapping two would move the result. With the right wing
  // pointing up, the angle 0 case lands 3 + 2 = 5 above the aircraft.
  w.follow->XAdjust = 3;
  w.follow->ZAdjust = 10;
  w.follow->YAdjust = 2;
  const Vector3 at = body.Position();
  const Vector3 ownUp = body.Rotation() * Vector3::Up(), ownRight = body.Rotation() * Vector3::Right();
  struct Case {
    float angle;
    bool controllable;
    Vector3 expected;
  };
  // The angles are radians on an ellipse: the cosine scales XAdjust along the right axis, the sine
  // scales ZAdjust along the travel axis. At -Pi / 2 the cosine is 0 and the sine -1, which leaves
  // 10 units straight back.
  const Case cases[] = {
      {-Mathf::Pi / 2, true, at + Vector3(0, 0, -10) + Vector3(0, 2, 0)},  // behind, world up
      {Mathf::Pi / 2, true, at + Vector3(0, 0, 10) + Vector3(0, 2, 0)},    // in front
      {0, true, at + ownRight * 3 + Vector3(0, 2, 0)},                     // beside the wing
      {-Mathf::Pi / 2, false, at + Vector3(0, 0, -10) + ownUp * 2},        // behind, the aircraft's up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    w.world.FM().IsControllable = c.controllable;
    w.follow->RotationAngle = c.angle;
    EXPECT_TRUE(Near(w.follow->ChaseTarget(), c.expected, 1e-3f));
  }
}

// The floor: the ground found within 20 units below the camera plus 7, or 7 with no ground there.
TEST(CameraFollow, GroundFloorIsSevenAboveTheGroundFoundBelowOrSevenAbsolute) {
  ChaseWorld w;
  GameObject* block = w.world.GetEngine().GetScene().CreateObject("Block");
  // The block shares the runway's layer so that it counts as ground too. It stands 500 away on
  // both axes, which leaves the cases at the origin with the runway alone.
  block->SetLayer(w.world.Ground().Layer());
  block->GetTransform().SetPosition({500, 50, 500});
  block->AddComponent<BoxCollider>(Vector3(100, 100, 100));  // its top at 100
  w.world.Step(1);
  struct Case {
    Vector3 from;
    float floor;
  };
  const Case cases[] = {
      {{0, 15, 0}, 7},                               // the runway 15 below
      {{0, 5, 0}, 7},                                // below the floor itself
      {{0, 30, 0}, 7},                               // nothing within 20: the absolute floor
      {{500, 110, 500}, 107},                        // a hill top 10 below
      {{500, 119, 500}, 107}, {{500, 125, 500}, 7},  // the hill top 25 below is out of reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.y);
    EXPECT_NEAR(w.follow->GroundFloor(c.from), c.floor, 0.01f);
  }
}

TEST(CameraFollow, ChasesInThePhysicsStepAndNeverGoesBelowTheFloor) {
  ChaseWorld w;
  w.Start();
  w.world.Step(5);
  const float trail = w.Behind();
  // A sudden jump of the aircraft is not copied at once but caught up within a second.
  FlightHandler& fh = w.world.Plane();
  // At heading 0 the nose points along +z, so the jump adds 150 to the distance behind. One step
  // later more than 20 of it must still be open; 50 steps, or one second, later less than about 1.
  fh.SetPlanePosition(w.AircraftPosition() + Vector3(0, 0, 150), fh.GetTransform().Rotation());
  w.world.Step(1);
  EXPECT_GT(w.Behind(), trail + 20);
  w.world.Step(50);
  EXPECT_NEAR(w.Behind(), trail, 1.0f);
  EXPECT_TRUE(w.LooksAtAircraft());

  // An aircraft skimming the runway: the camera stays 7 above the ground below it.
  w.follow->YAdjust = -20;
  w.world.Step(60);
  EXPECT_NEAR(w.CameraPosition().y, CameraFollow::GroundClearance, 0.05f);
  EXPECT_TRUE(w.LooksAtAircraft());
}

TEST(CameraFollow, ADragTurnsTheOrbitAndHoldsItForFiveSeconds) {
  ChaseWorld w;
  w.Start();
  auto* drag = w.world.GetEngine().GetScene().CreateObject("Sky")->AddComponent<DragCameraRotation>();
  drag->PrimaryCameraFollow = w.follow;
  drag->OnPointerDrag({200, 35}, {});
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, CameraFollow::BehindAngle - 1);
  EXPECT_TRUE(w.follow->IsUserRotationAngleActive());
  w.world.Step(240);  // 4.8 s
  EXPECT_TRUE(w.follow->IsUserRotationAngleActive());
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, CameraFollow::BehindAngle - 1);
  EXPECT_GT(w.Beside(), 5) << "swung round beside the aircraft";
  // 240 + 15 steps of 0.02 s make 5.1 seconds, just past the hold. The flag has dropped by then,
  // the target angle is back one step later, and 150 more steps give the camera 3 seconds to swing
  // home.
  w.world.Step(15);
  EXPECT_FALSE(w.follow->IsUserRotationAngleActive());
  w.world.Step(1);
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, CameraFollow::BehindAngle);
  w.world.Step(150);
  EXPECT_LT(w.Beside(), 0.5f);
}

TEST(CameraFollow, RollingBackwardsSwingsItToTheFrontAfterTheFirstSecond) {
  ChaseWorld w;
  w.Start();
  Rigidbody& body = w.world.Body();
  // The velocity is written again before every step, so drag and gravity cannot build up a change
  // in it. Turning it by the body's rotation keeps it pointing straight backwards.
  auto roll = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      body.SetVelocity(body.Rotation() * Vector3(0, 0, -5));
      w.world.Step(1);
    }
  };
  roll(45);  // 0.9 s
  // The speed is already below -2 while the target is still behind, so it is the elapsed time that
  // holds the swing back. The next 15 steps bring the roll to 1.2 seconds.
  ASSERT_LT(w.world.Plane().PlaneSpeed, -2);
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, CameraFollow::BehindAngle);
  roll(15);
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, CameraFollow::InFrontAngle);
  roll(150);
  EXPECT_LT(w.Behind(), -w.world.Plane().CameraZAdjust * 0.8f) << "in front of the nose";
  EXPECT_TRUE(w.LooksAtAircraft(0.99f));
}

TEST(CameraFollow, NextCameraAngleCyclesThroughTheViewpointsAndWraps) {
  ChaseWorld w;
  w.Start();
  FlightHandler& fh = w.world.Plane();
  ASSERT_EQ(fh.ExtraCameraAngles.size(), 3u);
  struct Case {
    int id;
    const char* message;
  };
  // ID 0 is the chase view, and IDs 1 to 3 stand for entries 0 to 2 of ExtraCameraAngles. The
  // fifth row repeats the first to show that the cycle carries on after wrapping.
  const Case cycle[] = {{1, "切换到前置相机!"},
                        {2, "切换到机翼相机!"},
                        {3, "切换到天空相机!"},
                        {0, "切换到主相机!"},
                        {1, "切换到前置相机!"}};
  for (const Case& c : cycle) {
    SCOPED_TRACE(c.id);
    Log::Capture cap;
    w.camera->NearClipPlane = 40;
    w.follow->NextCameraAngle();
    w.world.Step(2);
    EXPECT_EQ(w.follow->CameraAngleID, c.id);
    EXPECT_TRUE(cap.Contains(c.message));
    EXPECT_FLOAT_EQ(w.camera->NearClipPlane, 1);
    if (c.id > 0) {
      const Transform& view = fh.ExtraCameraAngles[static_cast<size_t>(c.id - 1)]->GetTransform();
      EXPECT_TRUE(Near(w.CameraPosition(), view.Position(), 0.01f));
      // A quaternion and its negative are the same rotation, hence the absolute value. The dot
      // product is the cosine of half the angle between them, so 0.9999 allows about 1.6 degrees.
      EXPECT_GT(std::fabs(Quaternion::Dot(w.follow->GetTransform().Rotation(), view.Rotation())), 0.9999f);
    }
  }
  // Without viewpoints the chase view stays, and says so each time.
  fh.ExtraCameraAngles.clear();
  // The camera takes its viewpoints from the aircraft on a reset, so the emptied list has to be
  // handed over this way.
  w.follow->ResetCamera();
  for (int i = 0; i < 2; ++i) {
    Log::Capture cap;
    w.follow->NextCameraAngle();
    EXPECT_EQ(w.follow->CameraAngleID, 0);
    EXPECT_TRUE(cap.Contains("切换到主相机!"));
  }
}

TEST(CameraFollow, ACrashOnAViewpointBringsTheChaseViewBack) {
  ChaseWorld w;
  w.Start();
  w.world.Step(5);
  w.follow->NextCameraAngle();
  w.world.Step(1);
  ASSERT_EQ(w.follow->CameraAngleID, 1);
  // Opened before the crash, so a CameraFollow message logged at any point from there to the end
  // of the test is caught.
  Log::Capture cap;
  w.world.FM().OnCrashed(FlightManager::CrashTypes::Other);
  w.world.Step(1);
  EXPECT_EQ(w.follow->CameraAngleID, 0);
  w.world.Step(60);
  EXPECT_GT(w.Behind(), 1.0f);
  EXPECT_TRUE(w.LooksAtAircraft(0.99f));
  EXPECT_FALSE(cap.Contains("CameraFollow"));
}

TEST(CameraFollow, ThePlanesCameraHoldsTheChasePoseAfterTheLatePhase) {
  ChaseWorld w;
  w.Start();
  w.world.SetThrottle(1);
  w.world.PressEngineButton();
  // The engine runs so that the aircraft has a reason to move: with a camera standing still, a
  // copy taken one frame late would look the same.
  for (int i = 0; i < 30; ++i) {
    w.world.Step(1);
    const Transform& chase = w.follow->GetTransform();
    const Transform& planes = w.planes->GetTransform();
    ASSERT_TRUE(Near(planes.Position(), chase.Position(), 1e-4f));
    ASSERT_GT(std::fabs(Quaternion::Dot(planes.Rotation(), chase.Rotation())), 0.99999f);
  }
}

TEST(CameraFollow, ClipRanges) {
  ChaseWorld w;
  struct Case {
    float nearClip;
    bool setMinimum;
    float minimumBefore;
    float expected;
  };
  // In the third row the new floor counts for the same call, so 0.3 gets through where the old
  // floor of 1 would have raised it. A floor of 0 lets 0 through.
  const Case cases[] = {
      {0.5f, false, 1, 1},    // never below the floor
      {25, false, 1, 25},     // high up the near clip grows
      {0.3f, true, 1, 0.3f},  // a new floor
      {0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Set again for each row because the third one changes it. The 7 below matches no expected
    // value, so a call that wrote nothing would show.
    w.follow->MinClipRange = c.minimumBefore;
    w.camera->NearClipPlane = 7;
    w.follow->SetNearClipRange(c.nearClip, c.setMinimum);
    EXPECT_FLOAT_EQ(w.camera->NearClipPlane, c.expected) << c.nearClip;
    if (c.setMinimum) { EXPECT_FLOAT_EQ(w.follow->MinClipRange, c.nearClip); }
  }
  for (float far : {10000.0f, 17500.0f, 50000.0f}) {
    w.follow->SetFarClipRange(far);
    EXPECT_FLOAT_EQ(w.camera->FarClipPlane, far);
  }
}

TEST(CameraFollow, DoesNothingOutsideAFlightAndASecondRigStaysIdle) {
  ChaseWorld w;
  GameObject* copy = w.world.GetEngine().GetScene().CreateObject("Second Camera");
  copy->AddComponent<Camera>();
  auto* second = copy->AddComponent<CameraFollow>();
  EXPECT_EQ(CameraFollow::Instance, w.follow);
  EXPECT_FALSE(second->SelfCamera);
  const Vector3 before = w.CameraPosition();
  w.world.Step(10);  // no flight started: the level state is still the menu
  EXPECT_TRUE(Near(w.CameraPosition(), before, 0.001f));
}

TEST(BrokenCameraHandler, GreyAndGrainyOnLevel34Only) {
  ChaseWorld w;
  auto* broken = w.planes->GetGameObject().AddComponent<BrokenCameraHandler>();
  ASSERT_EQ(broken->SelfCamera.Get(), w.planes);
  w.Start();
  struct Case {
    int level;
    bool on;
  };
  for (const Case& c : {Case{34, true}, Case{33, false}, Case{34, true}, Case{0, false}}) {
    SCOPED_TRACE(c.level);
    LevelManager::Instance->ActiveLevelID = c.level;
    w.world.Step(1);
    EXPECT_EQ(w.planes->GrayscaleEffect, c.on);
    EXPECT_EQ(w.planes->NoiseEffect, c.on);
  }
  // Outside a flight nothing is switched.
  LevelManager::Instance->ActiveLevelID = 34;
  // Level 34 turns the effects on during a flight, and the last row left them off. They stay off
  // here because the level state counts too.
  LevelManager::Instance->ActiveLevelState = LevelManager::PlayerLevelStates::Menu;
  w.world.Step(1);
  EXPECT_FALSE(w.planes->GrayscaleEffect);
}

TEST(DockToCameraPoint, TakesTheDockPointsLocalPoseOrLogsAnUnknownID) {
  FlightWorld world;
  Scene& scene = world.GetEngine().GetScene();
  GameObject* rig = scene.CreateObject("Rig");
  GameObject* cam = scene.CreateObject("Camera", &rig->GetTransform());
  auto* dock = cam->AddComponent<DockToCameraPoint>();
  for (int i = 0; i < 2; ++i) {
    GameObject* point = scene.CreateObject("Dock", &rig->GetTransform());
    point->GetTransform().SetLocalPosition({static_cast<float>(10 * (i + 1)), 2, 0});
    point->GetTransform().SetLocalEulerAngles({0, 90.0f * static_cast<float>(i), 0});
    dock->CameraDockPoints.emplace_back(point);
  }
  // CurActiveCam counts from 1 while SwitchToDockPoint counts from 0, so switching to 1 reports 2.
  EXPECT_EQ(dock->CurActiveCam(), 1);
  dock->SwitchToDockPoint(1);
  EXPECT_EQ(dock->CurActiveCam(), 2);
  EXPECT_TRUE(Near(cam->GetTransform().LocalPosition(), {20, 2, 0}, 1e-4f));
  // The nearest IDs outside 0 to 1. A refused switch has to leave the number and the position as
  // they were.
  for (int bad : {-1, 2}) {
    Log::Capture cap;
    dock->SwitchToDockPoint(bad);
    EXPECT_TRUE(cap.Contains("Dock ID not found! Could not dock camera to dock point!"));
    EXPECT_EQ(dock->CurActiveCam(), 2);
    EXPECT_TRUE(Near(cam->GetTransform().LocalPosition(), {20, 2, 0}, 1e-4f));
  }
}
