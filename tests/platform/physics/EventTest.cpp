/*
 * Drives small scenes step by step and checks which contact and trigger events arrive, in what
 * order and with what data. An EventLog on one of the objects stores the events, and the
 * assertions read its counts, its order of kinds and its first or last entry. The log has to be
 * attached before the steps of interest, since it holds just what arrives while it is there.
 * Frames last 0.02 s, and the expected distances and impulses follow from that.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

TEST(ContactEvents, EnterThenStayEveryStepThenExit) {
  PhysicsFixture f;
  BoxCollider* ground = f.Ground();
  Rigidbody* ball = f.Ball({0, 0.5f, 0});
  EventLog* log = ball->GetGameObject().AddComponent<EventLog>();
  // A ball of radius 0.5 centred at y = 0.5 already touches the floor, so ten steps give one enter
  // and nine stays.
  f.Step(10);
  EXPECT_EQ(log->Sequence(), "enter stay");
  EXPECT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(log->Count("stay"), 9);  // resting from the first step
  EXPECT_EQ(log->First("enter")->Other, ground);
  // One event per step, each in its own step.
  for (size_t i = 1; i < log->Entries.size(); ++i) EXPECT_EQ(log->Entries[i].Step, log->Entries[i - 1].Step + 1);

  ball->SetPosition({0, 5, 0});
  // Three steps of free fall from y = 5 cover only about 2 cm, so the ball cannot land again and
  // add a second enter.
  f.Step(3);
  EXPECT_EQ(log->Sequence(), "enter stay exit");
  EXPECT_EQ(log->Count("exit"), 1);
  EXPECT_EQ(log->Entries.back().Other, ground);
}

TEST(ContactEvents, ImpulseIsTheTotalThatResolvedThePair) {
  PhysicsFixture f;
  f.Ground();
  // 1000 kg landing at about 5 m/s: the ground takes out about 5000 N·s.
  Rigidbody* body = f.Crate({0, 0.55f, 0}, {2, 1, 4}, 1000);
  // The underside starts at 0.55 - 0.5 = 0.05 m and 5 m/s covers 0.1 m per step, so the crate
  // lands almost at once and gravity adds only about 0.2 m/s per step.
  body->SetVelocity({0, -5, 0});
  EventLog* log = body->GetGameObject().AddComponent<EventLog>();
  ASSERT_TRUE(f.driver.StepUntil([&] { return log->Count("enter") > 0; }, 50));
  const Collision& c = log->First("enter")->Data;
  EXPECT_NEAR(c.relativeVelocity.y, 5.1f, 0.2f);  // the ground relative to the falling body
  EXPECT_NEAR(c.impulse.y, 1000 * c.relativeVelocity.y, 600);
  EXPECT_NEAR(c.impulse.x, 0, 1);
  EXPECT_GE(c.contacts.size(), 3u);
  // c refers to an entry inside log->Entries, which grows during these steps, so it must not be
  // read after them. The wait lets the landing settle, leaving a last entry of about 196 N·s.
  f.Step(30);
  // Resting: each step holds the weight, m g dt.
  EXPECT_NEAR(log->Entries.back().Data.impulse.y, 1000 * 9.81f * 0.02f, 40);
}

TEST(ContactEvents, NoExitWhenAColliderIsDeactivatedOrDestroyed) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    PhysicsFixture f;
    BoxCollider* ground = f.Ground();
    // The log sits on the ground because one on the ball would be deactivated or destroyed
    // together with it.
    EventLog* groundLog = ground->GetGameObject().AddComponent<EventLog>();
    Rigidbody* ball = f.Ball({0, 0.5f, 0});
    f.Step(5);
    ASSERT_EQ(groundLog->Count("enter"), 1);
    if (destroy)
      f.scene().Destroy(&ball->GetGameObject());
    else
      ball->GetGameObject().SetActive(false);
    f.Step(5);
    EXPECT_EQ(groundLog->Count("exit"), 0);
    EXPECT_EQ(groundLog->Sequence(), "enter stay");
    if (!destroy) {
      // Coming back is a fresh contact.
      ball->GetGameObject().SetActive(true);
      // The log is not cleared in between, so the new contact raises the total to two.
      f.Step(2);
      EXPECT_EQ(groundLog->Count("enter"), 2);
    }
  }
}

TEST(ContactEvents, KinematicAgainstStaticRaisesNothingButTriggersSeeKinematic) {
  PhysicsFixture f;
  BoxCollider* ground = f.Ground();
  EventLog* groundLog = ground->GetGameObject().AddComponent<EventLog>();
  GameObject* zone = f.Object("Zone", {0, 3, 0});
  BoxCollider* zoneBox = zone->AddComponent<BoxCollider>(Vector3(2, 2, 2));
  zoneBox->SetIsTrigger(true);
  EventLog* zoneLog = zone->AddComponent<EventLog>();

  // At x = 5 the unit crate is clear of the zone, which spans x from -1 to 1, so the first steps
  // test the ground pair alone.
  Rigidbody* kin = f.Crate({5, 0.4f, 0});  // sunk into the ground
  kin->SetIsKinematic(true);
  EventLog* kinLog = kin->GetGameObject().AddComponent<EventLog>();
  f.Step(3);
  EXPECT_TRUE(groundLog->Entries.empty());
  EXPECT_TRUE(kinLog->Entries.empty());

  kin->MovePosition({0, 3, 0});
  f.Step(3);
  EXPECT_EQ(zoneLog->Sequence(), "trigger-enter trigger-stay");
  EXPECT_EQ(zoneLog->First("trigger-enter")->Other, kin->GetComponent<BoxCollider>());
  EXPECT_EQ(kinLog->Sequence(), "trigger-enter trigger-stay");
  EXPECT_EQ(kinLog->First("trigger-enter")->Other, zoneBox);
  EXPECT_TRUE(groundLog->Entries.empty());
  kin->MovePosition({0, 10, 0});
  // At y = 10 the crate's underside is at 9.5, well above the zone's top at 4.
  f.Step(2);
  EXPECT_EQ(zoneLog->Sequence(), "trigger-enter trigger-stay trigger-exit");
}

TEST(ContactEvents, TriggersLetBodiesThroughAndCanBeSwitchedAtRunTime) {
  PhysicsFixture f;
  GameObject* water = f.Object("Water", {0, -5, 0});
  water->SetTag("Water");
  BoxCollider* box = water->AddComponent<BoxCollider>(Vector3(50, 10, 50));
  box->SetIsTrigger(true);
  Rigidbody* ball = f.Ball({0, 1, 0});
  EventLog* log = ball->GetGameObject().AddComponent<EventLog>();
  // Thirty steps are 0.6 s, a fall of about 1.8 m, which takes the ball from y = 1 to below the
  // surface at y = 0.
  f.Step(30);
  EXPECT_LT(ball->Position().y, 0.0f);  // fell in
  EXPECT_EQ(log->Sequence(), "trigger-enter trigger-stay");
  EXPECT_TRUE(log->First("trigger-enter")->Other->GetGameObject().HasTag("Water"));
  EXPECT_EQ(log->Count("enter"), 0);

  // Solid again: the ball is pushed out and the trigger contact ends.
  ball->SetPosition({0, 0.6f, 0});
  ball->SetVelocity(Vector3::Zero());
  box->SetIsTrigger(false);
  // With its speed cleared, the ball starts 0.1 m above the box and needs about seven steps to
  // fall that far. The gap ends the trigger contact first, and ten steps leave room for both enter
  // and stay.
  f.Step(10);
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);
  EXPECT_EQ(log->Sequence(), "trigger-enter trigger-stay trigger-exit enter stay");
}

TEST(ContactEvents, TriggerOnABodyFollowsItAndReportsToTheBody) {
  PhysicsFixture f;
  GameObject* ring = f.Object("Ring", {0, 5, 0});
  ring->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(true);
  Rigidbody* plane = f.Crate({0, 5, -10});
  plane->SetUseGravity(false);
  GameObject* sensor = f.Object("Sensor", {0, 5, -9}, &plane->GetTransform());
  SphereCollider* sensorBall = sensor->AddComponent<SphereCollider>(0.3f);
  sensorBall->SetIsTrigger(true);
  EventLog* planeLog = plane->GetGameObject().AddComponent<EventLog>();
  f.Step();
  EXPECT_EQ(f.world.CompoundShapeCount(*plane), 1);  // the trigger is not part of the solid shape
  plane->SetVelocity({0, 0, 10});
  // 150 steps at 10 m/s carry the body 30 m, from z = -10 to 20. It advances 0.2 m per step, so
  // neither shape can skip over the ring, which is 2 m across.
  f.Step(150);
  // The body's box and its sensor each crossed the ring: two trigger pairs, each entered and left.
  EXPECT_EQ(planeLog->Count("trigger-enter"), 2);
  EXPECT_EQ(planeLog->Count("trigger-exit"), 2);
  EXPECT_EQ(planeLog->Count("enter"), 0);
}
