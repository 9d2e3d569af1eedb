/*
 * Runs bodies through a physics world at a fixed 0.02 s step and compares velocities, poses,
 * contacts and log output with values worked out by hand. Nearly every test builds its own
 * fixture, sets up bodies, steps the world and reads the body back, so results depend on how many
 * steps lie between a write and a read. Raycasts are the exception: they must see a moved body or
 * collider without a step in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

namespace {
// The tolerance bounds each axis on its own, not the distance. Failures are reported at these
// lines, so looping callers add a SCOPED_TRACE to show which case broke.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(RigidbodyForces, EachModeGivesItsExactVelocityChange) {
  const float dt = 0.02f, m = 4.0f;
  // With a mass of 4 and a step of 0.02 the y change is -0.1 for Force, -0.4 for Acceleration, -5
  // for Impulse and -20 for VelocityChange, so no two modes can be swapped unnoticed.
  const Vector3 v0(1, 2, 3), arg(10, -20, 5);
  struct Case {
    ForceMode Mode;
    Vector3 Expected;
  } cases[] = {
      {ForceMode::Force, arg * dt / m},
      {ForceMode::Acceleration, arg * dt},
      {ForceMode::Impulse, arg / m},
      {ForceMode::VelocityChange, arg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    PhysicsFixture f;
    Rigidbody* rb = f.Ball({0, 10, 0}, 0.5f, m);
    // Gravity would add about -0.196 to y in each step and swamp the tolerance.
    rb->SetUseGravity(false);
    rb->SetVelocity(v0);
    rb->AddForce(arg, c.Mode);
    f.Step();
    ExpectNear(rb->Velocity(), v0 + c.Expected, 1e-5f);
    f.Step();  // pending changes are spent by one step
    ExpectNear(rb->Velocity(), v0 + c.Expected, 1e-5f);
  }
}

TEST(RigidbodyForces, DragScalesVelocityBeforeEachStep) {
  const float dt = 0.02f;
  // The factor is 1 - drag * dt, held at zero: drag 2 gives 0.96, while drag 100 would give -1 and
  // must stop the body, not reverse it.
  struct Case {
    float Drag, Factor;
  } cases[] = {{0, 1}, {0.2f, 1 - 0.2f * dt}, {2, 1 - 2 * dt}, {1.5f, 1 - 1.5f * dt}, {100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Drag);
    PhysicsFixture f;
    Rigidbody* rb = f.Ball({0, 10, 0});
    rb->SetUseGravity(false);
    rb->SetDrag(c.Drag);
    rb->SetAngularDrag(c.Drag);
    rb->SetVelocity({5, 0, -5});
    rb->SetAngularVelocity({0, 1, 0});
    f.Step();
    ExpectNear(rb->Velocity(), Vector3(5, 0, -5) * c.Factor, 1e-5f);
    ExpectNear(rb->AngularVelocity(), Vector3(0, 1, 0) * c.Factor, 1e-5f);
  }
}

TEST(RigidbodyForces, TorqueAndExplosion) {
  PhysicsFixture f;
  // A solid sphere: I = 2/5 m r².
  Rigidbody* rb = f.Ball({0, 10, 0}, 1.0f, 5.0f);
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  f.Step();
  rb->AddTorque({0, 2, 0}, ForceMode::Impulse);
  f.Step();
  // The inertia is 0.4 * 5 * 1² = 2, so an angular impulse of 2 gives 1 rad/s.
  EXPECT_NEAR(rb->AngularVelocity().y, 2.0f / (0.4f * 5.0f), 1e-3f);

  // Explosion: from the centre towards the centre of mass, scaled by 1 - d/r, nothing outside.
  struct Case {
    Vector3 Centre;
    float Radius;
    Vector3 Expected;
  } cases[] = {
      {{0, 10, -3}, 12, Vector3(0, 0, 1) * (100 * (1 - 3.0f / 12) / 5)},
      {{4, 10, 0}, 8, Vector3(-1, 0, 0) * (100 * 0.5f / 5)},
      {{0, 0, 0}, 10, Vector3::Zero()},
      {{0, 0, 0}, 0, Vector3(0, 1, 0) * (100 / 5.0f)},
  };
  for (const Case& c : cases) {
    // The previous case left the ball moving and up to 0.4 m away, which would change both
    // distance and direction.
    rb->SetPosition({0, 10, 0});
    rb->SetVelocity(Vector3::Zero());
    rb->AddExplosionForce(100, c.Centre, c.Radius, ForceMode::Impulse);
    f.Step();
    ExpectNear(rb->Velocity(), c.Expected, 1e-4f);
  }
}

TEST(RigidbodyMotion, FreeFallFollowsTheFixedStep) {
  PhysicsFixture f;
  Rigidbody* rb = f.Ball({0, 100, 0});
  const int n = 50;
  const float dt = 0.02f, g = 9.81f;
  f.Step(n);
  EXPECT_EQ(f.world.StepCount(), n);
  EXPECT_NEAR(rb->Velocity().y, -g * dt * n, 1e-3f);
  // Velocity first, then position, each step.
  EXPECT_NEAR(rb->Position().y, 100 - g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
  EXPECT_NEAR(rb->GetTransform().Position().y, rb->Position().y, 1e-6f);

  // Gravity is global, read and written at any time; bodies without it float.
  Physics::SetGravity({0, -19.62f, 0});
  EXPECT_EQ(Physics::Gravity().y, -19.62f);
  float v = rb->Velocity().y;
  f.Step();
  EXPECT_NEAR(rb->Velocity().y - v, -19.62f * dt, 1e-4f);
  rb->SetUseGravity(false);
  v = rb->Velocity().y;
  f.Step();
  EXPECT_NEAR(rb->Velocity().y, v, 1e-5f);
}

TEST(RigidbodyMotion, KinematicIgnoresForcesAndMovesWithinTheStep) {
  PhysicsFixture f;
  f.Ground();
  Rigidbody* kin = f.Crate({0, 3, 0});
  kin->SetIsKinematic(true);
  kin->AddForce({0, 1000, 0}, ForceMode::Impulse);
  f.Step(10);
  ExpectNear(kin->Position(), {0, 3, 0}, 1e-6f);

  // A dynamic ball in the way is pushed by the kinematic box's motion.
  Rigidbody* ball = f.Ball({1.2f, 3, 0}, 0.5f);
  ball->SetUseGravity(false);
  f.Step();
  for (int i = 1; i <= 10; ++i) {
    // Each target is 0.1 m further on, so the box sweeps at 5 m/s and has a speed to pass on to
    // the ball.
    kin->MovePosition({0.1f * i, 3, 0});
    f.Step();
  }
  ExpectNear(kin->Position(), {1.0f, 3, 0}, 1e-5f);
  EXPECT_GT(ball->Position().x, 1.5f);
  EXPECT_GT(ball->Velocity().x, 0.5f);

  // Switching keeps the pose (and the velocity it reads); the dynamic body then falls.
  Vector3 v = kin->Velocity();
  EXPECT_NEAR(v.x, 0.1f / 0.02f, 1e-3f);
  kin->SetIsKinematic(false);
  EXPECT_NEAR(kin->Position().x, 1.0f, 1e-5f);
  f.Step();
  EXPECT_NEAR(kin->Position().x, 1.0f + v.x * 0.02f, 1e-2f);
  EXPECT_LT(kin->Position().y, 3.0f);
  kin->SetIsKinematic(true);
  Vector3 held = kin->Position();
  f.Step(5);
  ExpectNear(kin->Position(), held, 1e-6f);

  // Turning by MoveRotation: 9 degrees per step about y is π/20 / 0.02 s.
  Quaternion start = kin->Rotation();
  kin->MoveRotation(Quaternion::AngleAxis(9, Vector3::Up()) * start);
  f.Step();
  // Angle has no sign, so the angular velocity check below is what pins the direction of the turn.
  EXPECT_NEAR(Quaternion::Angle(kin->Rotation(), start), 9.0f, 1e-2f);
  EXPECT_NEAR(kin->AngularVelocity().y, 9 * Mathf::Deg2Rad / 0.02f, 1e-2f);
  ExpectNear(kin->Position(), held, 1e-5f);
}

TEST(RigidbodyMotion, CentreOfMassShiftChangesTheTurn) {
  PhysicsFixture f;
  Rigidbody* rb = f.Crate({0, 10, 0}, {1, 1, 1}, 2.0f);
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  f.Step();
  ExpectNear(rb->CenterOfMass(), Vector3::Zero(), 1e-6f);
  // Pushing through the centre of mass does not turn the body.
  rb->AddForceAtPosition({0, 0, 10}, rb->GetTransform().Position(), ForceMode::Impulse);
  f.Step();
  EXPECT_LT(rb->AngularVelocity().Magnitude(), 1e-5f);

  rb->SetCenterOfMass({0, 0.5f, 0});
  f.Step();
  EXPECT_FALSE(rb->AutomaticCenterOfMass());
  ExpectNear(rb->WorldCenterOfMass(), rb->Position() + Vector3(0, 0.5f, 0), 1e-4f);
  // The first push left the body drifting along z, so the point is taken from its current
  // position. That point is now 0.5 below the centre of mass, which gives the push its lever arm.
  rb->AddForceAtPosition({0, 0, 10}, rb->Position(), ForceMode::Impulse);
  f.Step();
  // Torque (0, -0.5, 0) x (0, 0, 10) = (-5, 0, 0): the nose goes up.
  EXPECT_LT(rb->AngularVelocity().x, -1.0f);

  rb->ResetCenterOfMass();
  f.Step();
  ExpectNear(rb->CenterOfMass(), Vector3::Zero(), 1e-5f);

  // The automatic centre follows the colliders: a second box of the same size at x = 2.
  GameObject* wing = f.Object("Wing", {2, 10, 0}, &rb->GetTransform());
  wing->AddComponent<BoxCollider>();
  f.Step();
  // Equal boxes at 0 and 2 average to 1. Only x is compared: the body has drifted along z and
  // turned about x by now, which leaves its x axis alone.
  EXPECT_NEAR(rb->CenterOfMass().x, 1.0f, 1e-4f);
}

TEST(RigidbodyMotion, FrozenAxesHold) {
  PhysicsFixture f;
  Rigidbody* rb = f.Ball({0, 10, 0});
  // Gravity stays on, so the freeze has to hold against it as well as against the two pushes.
  rb->SetConstraints(Rigidbody::FreezeAll);
  rb->AddForce({5, 5, 5}, ForceMode::VelocityChange);
  rb->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
  f.Step(10);
  ExpectNear(rb->Position(), {0, 10, 0}, 1e-6f);
  rb->SetConstraints(Rigidbody::None);
  f.Step(10);
  // This also shows that the blocked push was dropped and not stored: an upward 5 m/s released
  // here would carry the ball to about 10.8.
  EXPECT_LT(rb->Position().y, 10.0f);
}

TEST(RigidbodyMotion, TeleportsReachTheNextQueryAndKeepVelocity) {
  PhysicsFixture f;
  Rigidbody* rb = f.Crate({0, 0, 0});
  rb->SetUseGravity(false);
  rb->SetVelocity({1, 0, 0});
  f.Step();
  // Writing the transform and writing the body pose both move the body at once.
  rb->GetTransform().SetPosition({0, 0, 50});
  RaycastHit hit;
  // No step runs between the write and the ray, so the query itself has to see the new pose. The
  // crate's top is at 0.5, hence 9.5 from a height of 10.
  ASSERT_TRUE(Physics::Raycast({0, 10, 50}, Vector3::Down(), hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  rb->SetPosition({0, 0, -50});
  EXPECT_TRUE(Physics::Raycast({0, 10, -50}, Vector3::Down(), hit));
  EXPECT_FALSE(Physics::Raycast({0, 10, 50}, Vector3::Down(), hit));
  f.Step();
  ExpectNear(rb->Velocity(), {1, 0, 0}, 1e-5f);
  EXPECT_NEAR(rb->Position().z, -50.0f, 1e-4f);
  // Static colliders follow their transforms too.
  BoxCollider* wall = f.Object("Wall", {100, 0, 0})->AddComponent<BoxCollider>();
  f.Step();
  wall->GetTransform().SetPosition({200, 0, 0});
  EXPECT_TRUE(Physics::Raycast({200, 10, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, wall);
}

TEST(RigidbodyMotion, InterpolationShowsThePoseBetweenTheLastTwoSteps) {
  PhysicsFixture f;
  Rigidbody* rb = f.Ball({0, 0, 0});
  rb->SetUseGravity(false);
  rb->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  rb->SetVelocity({10, 0, 0});
  f.driver.SetFrameTime(0.03);  // one step, 0.01 s left over: half way
  f.Step();
  EXPECT_NEAR(rb->Position().x, 0.2f, 1e-4f);
  EXPECT_NEAR(rb->GetTransform().Position().x, 0.1f, 1e-4f);
  f.driver.SetFrameTime(0.03);  // two steps, nothing left over: the earlier of the last two
  f.Step();
  EXPECT_NEAR(rb->Position().x, 0.6f, 1e-4f);
  EXPECT_NEAR(rb->GetTransform().Position().x, 0.4f, 1e-4f);
  // The interpolated transform is not taken for a teleport.
  f.driver.SetFrameTime(0.02);
  f.Step();
  // The transform showed 0.4 while the body was at 0.6. Reading it back as a new pose would end
  // this step at 0.6 instead of 0.8.
  EXPECT_NEAR(rb->Position().x, 0.8f, 1e-4f);
  // Without interpolation the transform is the body pose.
  rb->SetInterpolation(Rigidbody::Interpolations::None);
  // Half a step is left over again, so a transform that was still interpolated would lag behind
  // the body here.
  f.driver.SetFrameTime(0.03);
  f.Step();
  EXPECT_NEAR(rb->GetTransform().Position().x, rb->Position().x, 1e-6f);
}

TEST(RigidbodyMotion, BadInputIsRefusedWithALogLine) {
  PhysicsFixture f;
  // The capture has to exist before the bad calls, since their log lines are checked at the end.
  Log::Capture cap;
  Rigidbody* rb = f.Ball({0, 10, 0});
  rb->SetMass(-1);
  // The refused value leaves the earlier mass in place.
  EXPECT_EQ(rb->Mass(), 1.0f);
  rb->AddForce({NAN, 0, 0});
  rb->SetVelocity({INFINITY, 0, 0});
  f.Step();
  EXPECT_TRUE(std::isfinite(rb->Position().x));
  EXPECT_TRUE(cap.Contains(LogType::Error, "mass must be positive"));
  EXPECT_TRUE(cap.Contains(LogType::Error, "non-finite force"));
  EXPECT_TRUE(cap.Contains(LogType::Error, "non-finite velocity"));
}

namespace {
// Drops six shifted and turned crates, 1 to 6 in mass, and a ball into a pile and runs it for 3 s.
// Returns seven floats per body, position then rotation, in creation order: 49 in all. The many
// contacts make the result sensitive to any change in solving order.
std::vector<float> RunPile() {
  PhysicsFixture f;
  f.Ground();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 6; ++i) {
    Rigidbody* rb = f.Crate({0.13f * i, 0.6f + 1.05f * i, 0.07f * i}, {1, 1, 1}, 1.0f + i);
    rb->GetTransform().SetEulerAngles({3.0f * i, 10.0f * i, 0});
    bodies.push_back(rb);
  }
  bodies.push_back(f.Ball({0.3f, 9, 0.2f}, 0.4f, 3));
  f.Step(150);
  std::vector<float> out;
  for (Rigidbody* rb : bodies) {
    Vector3 p = rb->Position();
    Quaternion q = rb->Rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}
}  // namespace

TEST(RigidbodyMotion, TwoIdenticalRunsGiveIdenticalPoses) {
  std::vector<float> a = RunPile(), b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, since a tolerance would hide a small divergence. The printed index names the
  // value: 16 is 2 * 7 + 2, the z position of the third crate.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(RigidbodyMotion, AWorldAddedLaterTakesTheExistingScene) {
  Engine engine;
  GameObject* ground = engine.GetScene().CreateObject("Ground");
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vector3(20, 1, 20));
  GameObject* ball = engine.GetScene().CreateObject("Ball");
  ball->GetTransform().SetPosition({0, 3, 0});
  ball->AddComponent<SphereCollider>(0.5f);
  Rigidbody* rb = ball->AddComponent<Rigidbody>();
  // Added after the colliders and the body on purpose: the world has to find what is already in
  // the scene.
  PhysicsWorld& world = engine.AddSystem(std::make_unique<PhysicsWorld>());
  // Two seconds: the 2.5 m fall takes about 0.7 s and the rest lets the ball settle. The ground's
  // top is at 0, so it rests at its radius, 0.5.
  HeadlessDriver(engine, 0.02).Step(100);
  EXPECT_EQ(world.BodyCount(), 1);
  // The ball's collider belongs to its body, so only the ground counts as static.
  EXPECT_EQ(world.StaticColliderCount(), 1);
  EXPECT_NEAR(rb->Position().y, 0.5f, 0.02f);
}

TEST(RigidbodyMotion, ContinuousDetectionStopsAFastBodyAtAThinWall) {
  for (auto mode : {Rigidbody::CollisionDetectionModes::Discrete, Rigidbody::CollisionDetectionModes::Continuous}) {
    SCOPED_TRACE(static_cast<int>(mode));
    PhysicsFixture f;
    f.Object("Wall", {0, 0, 5})->AddComponent<BoxCollider>(Vector3(10, 10, 0.1f));
    Rigidbody* shot = f.Ball({0, 0, 0}, 0.1f);
    shot->SetUseGravity(false);
    shot->SetCollisionDetection(mode);
    // The wall fills 4.95 to 5.05. The ball's centre lands on 3 and then 6, so with a radius of
    // 0.1 it never overlaps the wall at the end of a step. Discrete mode is expected to pass
    // through, which shows that the wall stops the ball only because of the continuous mode.
    shot->SetVelocity({0, 0, 150});  // 3 m per step
    f.Step(5);
    if (mode == Rigidbody::CollisionDetectionModes::Discrete)
      EXPECT_GT(shot->Position().z, 5.0f);
    else
      EXPECT_LT(shot->Position().z, 5.0f);
  }
}
