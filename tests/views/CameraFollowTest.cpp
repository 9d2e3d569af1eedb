#include <gtest/gtest.h>

#include <cmath>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "support/flight/FlightWorld.h"
#include "views/CameraFollow.h"

using namespace tv;

namespace {
// The flat test world with a chase camera on its own object, as the game scene has it.
struct ChaseWorld {
  FlightWorld world;
  Camera* camera = nullptr;
  CameraFollow* follow = nullptr;

  explicit ChaseWorld(int planeId = 0) : world(planeId) {
    GameObject* o = world.GetEngine().GetScene().CreateObject("Main Camera");
    camera = o->AddComponent<Camera>();
    follow = o->AddComponent<CameraFollow>();
    follow->MainCamera = camera;
  }
  void Start(float heading = 0) {
    FlightManager& fm = world.FM();
    fm.StartPosition = {0, 30, 0};
    fm.StartRotation = Quaternion::Euler(0, heading, 0);
    fm.StartLevel();
    follow->ResetCamera();
  }
  Vector3 CameraPosition() const { return follow->GetTransform().Position(); }
  Vector3 AircraftPosition() { return world.Plane().GetTransform().Position(); }
  // How far the camera trails the aircraft along its nose, and how far it sits beside it.
  float Behind() { return Vector3::Dot(AircraftPosition() - CameraPosition(), world.Plane().GetTransform().Forward()); }
  float Beside() {
    return std::fabs(Vector3::Dot(AircraftPosition() - CameraPosition(), world.Plane().GetTransform().Right()));
  }
  bool LooksAtAircraft() {
    Vector3 to = (AircraftPosition() - CameraPosition()).Normalized();
    return Vector3::Dot(follow->GetTransform().Forward(), to) > 0.999f;
  }
};
}  // namespace

TEST(CameraFollow, ResetPutsTheCameraBehindAndAboveTheAircraftWhateverItsHeading) {
  for (float heading : {0.0f, 90.0f, 225.0f}) {
    SCOPED_TRACE(heading);
    ChaseWorld w;
    w.Start(heading);
    FlightHandler& fh = w.world.Plane();
    EXPECT_EQ(w.follow->FH.Get(), &fh);
    EXPECT_EQ(w.follow->CameraAngleID, 0);
    EXPECT_NEAR(w.Behind(), std::fabs(fh.CameraZAdjust), 0.5f);
    EXPECT_LT(w.Beside(), 0.5f);
    // Standing on the runway the camera keeps its clearance above the ground below it.
    EXPECT_GE(w.CameraPosition().y, CameraFollow::GroundClearance - 0.01f);
    EXPECT_GT(w.CameraPosition().y, w.AircraftPosition().y);
    EXPECT_TRUE(w.LooksAtAircraft());
    EXPECT_FLOAT_EQ(w.camera->NearClipPlane, 1);
  }
}

TEST(CameraFollow, FollowsSmoothlyAndCatchesUp) {
  ChaseWorld w;
  w.Start();
  w.world.Step(5);
  const float trail = w.Behind();
  // A sudden jump of the aircraft is not copied in one frame but caught up within a second.
  FlightHandler& fh = w.world.Plane();
  Vector3 p = w.AircraftPosition() + Vector3(0, 0, 150);
  fh.SetPlanePosition(p, fh.GetTransform().Rotation());
  w.world.Step(1);
  EXPECT_GT(w.Behind(), trail + 20);
  EXPECT_TRUE(w.LooksAtAircraft());
  w.world.Step(50);
  EXPECT_NEAR(w.Behind(), trail, 1.0f);
  EXPECT_TRUE(w.LooksAtAircraft());

  // Rolling down the runway under power it stays behind all the way.
  w.world.PressEngineButton();
  w.world.SetThrottle(1);
  w.world.Step(300);
  EXPECT_GT(w.world.Plane().PlaneSpeed, 20);
  EXPECT_NEAR(w.Behind(), trail, 3.0f);
  EXPECT_LT(w.Beside(), 1.0f);
}

TEST(CameraFollow, RollingBackwardsSwingsItRoundToTheFront) {
  ChaseWorld w;
  w.Start();
  w.world.FM().SetDrivingGearState(false);
  w.world.PressEngineButton();
  w.world.SetThrottle(1);
  ASSERT_TRUE(w.world.StepUntil([&] { return w.world.Plane().PlaneSpeed < -2; }, 600));
  w.world.Step(150);
  EXPECT_FLOAT_EQ(w.follow->TargetRotationAngle, 1.55f);
  EXPECT_LT(w.Behind(), -std::fabs(w.world.Plane().CameraZAdjust) * 0.8f) << "in front of the nose";
  EXPECT_TRUE(w.LooksAtAircraft());
}

TEST(CameraFollow, StaysPutAfterACrashAndLeavesItsViewpoint) {
  ChaseWorld w;
  w.Start();
  w.world.Step(5);
  w.follow->NextCamera();
  w.world.Step(1);
  w.world.FM().OnCrashed(FlightManager::CrashTypes::Other);
  w.world.Step(1);
  EXPECT_EQ(w.follow->CameraAngleID, 0);
  const Vector3 held = w.CameraPosition();
  FlightHandler& fh = w.world.Plane();
  fh.SetPlanePosition(w.AircraftPosition() + Vector3(40, 0, 80), fh.GetTransform().Rotation());
  w.world.Step(10);
  EXPECT_LT((w.CameraPosition() - held).Magnitude(), 0.01f);
  EXPECT_TRUE(w.LooksAtAircraft());
}

TEST(CameraFollow, NextCameraCyclesThroughTheViewpointsAndWraps) {
  ChaseWorld w;
  w.Start();
  FlightHandler& fh = w.world.Plane();
  ASSERT_EQ(fh.ExtraCameraAngles.size(), 3u);
  struct Case {
    int id;
    const char* message;
  };
  const Case cycle[] = {{1, "切换到前置相机!"},
                        {2, "切换到机翼相机!"},
                        {3, "切换到天空相机!"},
                        {0, "切换到主相机!"},
                        {1, "切换到前置相机!"}};
  for (const Case& c : cycle) {
    SCOPED_TRACE(c.id);
    Log::Capture cap;
    w.camera->NearClipPlane = 40;
    w.follow->NextCamera();
    w.world.Step(1);
    EXPECT_EQ(w.follow->CameraAngleID, c.id);
    EXPECT_TRUE(cap.Contains(c.message));
    EXPECT_FLOAT_EQ(w.camera->NearClipPlane, 1);
    if (c.id > 0) {
      const Transform& view = fh.ExtraCameraAngles[static_cast<size_t>(c.id - 1)]->GetTransform();
      EXPECT_LT((w.CameraPosition() - view.Position()).Magnitude(), 0.01f);
      EXPECT_GT(std::fabs(Quaternion::Dot(w.follow->GetTransform().Rotation(), view.Rotation())), 0.9999f);
    } else {
      EXPECT_GT(w.Behind(), 1.0f);
    }
  }

  // An aircraft without viewpoints keeps the chase view.
  fh.ExtraCameraAngles.clear();
  w.follow->ResetCamera();
  w.follow->NextCamera();
  EXPECT_EQ(w.follow->CameraAngleID, 0);
}

TEST(CameraFollow, ClipRanges) {
  ChaseWorld w;
  struct Case {
    float nearClip;
    bool setMinimum;
    float minimumBefore;
    float expected;
  };
  const Case cases[] = {
      {0.5f, false, 1, 1},    // never below the floor
      {25, false, 1, 25},     // high up the near clip grows
      {0.3f, true, 1, 0.3f},  // a new floor
      {0, false, 0, 0},
  };
  for (const Case& c : cases) {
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

TEST(CameraFollow, DoesNothingOutsideAFlight) {
  ChaseWorld w;
  const Vector3 before = w.CameraPosition();
  w.follow->ResetCamera();  // no flight started: the level state is still the menu
  w.world.Step(10);
  EXPECT_LT((w.CameraPosition() - before).Magnitude(), 0.001f);
}
