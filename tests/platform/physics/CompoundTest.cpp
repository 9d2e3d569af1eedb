#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

namespace {
// A small aircraft: one body on the root, a fuselage, two wings and a gear wheel below.
struct Plane {
  GameObject* Root;
  Rigidbody* Body;
  BoxCollider* Fuselage;
  BoxCollider* LeftWing;
  BoxCollider* RightWing;
  SphereCollider* Gear;
  EventLog* RootLog;
  EventLog* GearLog;
};

Plane BuildPlane(PhysicsFixture& f, const Vector3& pos) {
  Plane p;
  p.Root = f.Object("Plane", pos);
  p.Body = p.Root->AddComponent<Rigidbody>();
  p.Body->SetMass(1000);
  p.Fuselage = p.Root->AddComponent<BoxCollider>(Vector3(1, 1, 4));
  GameObject* lw = f.Object("LeftWing", pos + Vector3(-2.5f, 0, 0), &p.Root->GetTransform());
  p.LeftWing = lw->AddComponent<BoxCollider>(Vector3(4, 0.2f, 1));
  GameObject* rw = f.Object("RightWing", pos + Vector3(2.5f, 0, 0), &p.Root->GetTransform());
  p.RightWing = rw->AddComponent<BoxCollider>(Vector3(4, 0.2f, 1));
  GameObject* gear = f.Object("Gear", pos + Vector3(0, -1, 0), &p.Root->GetTransform());
  p.Gear = gear->AddComponent<SphereCollider>(0.4f);
  p.RootLog = p.Root->AddComponent<EventLog>();
  p.GearLog = gear->AddComponent<EventLog>();
  return p;
}
}  // namespace

TEST(CompoundBody, ContactsNameTheChildColliderAndReachBothObjectsOnce) {
  PhysicsFixture f;
  BoxCollider* ground = f.Ground();
  EventLog* groundLog = ground->GetGameObject().AddComponent<EventLog>();
  Plane p = BuildPlane(f, {0, 1.6f, 0});
  f.Step();
  EXPECT_EQ(f.world.CompoundShapeCount(*p.Body), 4);
  EXPECT_EQ(p.Gear->AttachedRigidbody(), p.Body);
  EXPECT_EQ(ground->AttachedRigidbody(), nullptr);

  ASSERT_TRUE(f.driver.StepUntil([&] { return p.RootLog->Count("enter") > 0; }, 100));
  const EventLog::Entry* e = p.RootLog->First("enter");
  EXPECT_EQ(e->Other, ground);
  EXPECT_EQ(e->Data.gameObject, &ground->GetGameObject());
  EXPECT_EQ(e->Data.rigidbody, nullptr);
  ASSERT_FALSE(e->Data.contacts.empty());
  EXPECT_EQ(e->Data.contacts[0].thisCollider, p.Gear);
  EXPECT_EQ(e->Data.contacts[0].otherCollider, ground);
  EXPECT_GT(e->Data.contacts[0].normal.y, 0.9f);  // from the ground towards the gear
  // The gear's own object hears it too, once; the root (the body's object) once.
  EXPECT_EQ(p.GearLog->Count("enter"), 1);
  EXPECT_EQ(p.RootLog->Count("enter"), 1);
  // The ground sees the mirror image.
  const EventLog::Entry* g = groundLog->First("enter");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Other, p.Gear);
  EXPECT_EQ(g->Data.rigidbody, p.Body);
  EXPECT_EQ(g->Data.contacts[0].thisCollider, ground);
  EXPECT_LT(g->Data.contacts[0].normal.y, -0.9f);
  EXPECT_NEAR(g->Data.impulse.y, -e->Data.impulse.y, 1e-3f);
}

TEST(CompoundBody, TerrainContactsNameTheChildToo) {
  PhysicsFixture f;
  HeightfieldCollider* terrain =
      f.Object("Chunk", {-20, 0, -20})->AddComponent<HeightfieldCollider>(Grid(21, 2.0f, 0.0f));
  Plane p = BuildPlane(f, {0, 1.5f, 0});
  ASSERT_TRUE(f.driver.StepUntil([&] { return p.RootLog->Count("enter") > 0; }, 100));
  const EventLog::Entry* e = p.RootLog->First("enter");
  EXPECT_EQ(e->Other, terrain);
  EXPECT_EQ(e->Data.contacts[0].thisCollider, p.Gear);
  EXPECT_GT(e->Data.contacts[0].normal.y, 0.9f);
}

TEST(CompoundBody, MovingAChildMovesItsShape) {
  PhysicsFixture f;
  Plane p = BuildPlane(f, {0, 10, 0});
  p.Body->SetIsKinematic(true);
  f.Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2.5f, 20, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, p.RightWing);
  EXPECT_EQ(hit.rigidbody, p.Body);
  p.RightWing->GetTransform().SetLocalPosition({2.5f, 0, 5});
  EXPECT_FALSE(Physics::Raycast({2.5f, 20, 0}, Vector3::Down(), hit, 100, Physics::AllLayers));
  ASSERT_TRUE(Physics::Raycast({2.5f, 20, 5}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, p.RightWing);
  // A wheel ray starts inside the gear: it passes out of it and finds what lies below.
  GameObject* below = f.Object("Runway", {0, 5, 0});
  BoxCollider* runway = below->AddComponent<BoxCollider>(Vector3(10, 1, 10));
  Vector3 gear = p.Gear->GetTransform().Position();
  ASSERT_TRUE(Physics::Raycast(gear, Vector3::Down(), hit, 10));
  EXPECT_EQ(hit.collider, runway);
  EXPECT_NEAR(hit.distance, gear.y - 5.5f, 1e-3f);
  // A ray from outside still hits the gear.
  ASSERT_TRUE(Physics::Raycast(gear + Vector3(0, 0, -3), Vector3::Forward(), hit, 10));
  EXPECT_EQ(hit.collider, p.Gear);
  EXPECT_EQ(hit.gameObject, &p.Gear->GetGameObject());
  EXPECT_NEAR(hit.distance, 2.6f, 1e-3f);

  // Deactivating a child takes its shape out; activating brings it back.
  p.RightWing->GetGameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({2.5f, 20, 5}, Vector3::Down(), hit));
  EXPECT_EQ(f.world.CompoundShapeCount(*p.Body), 3);
  p.RightWing->GetGameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast({2.5f, 20, 5}, Vector3::Down(), hit));
}

TEST(CompoundBody, APartBreaksOffIntoItsOwnBodyAndIsRepaired) {
  PhysicsFixture f;
  f.Ground();
  Plane p = BuildPlane(f, {0, 20, 0});
  p.Body->SetUseGravity(false);
  f.Step();
  ASSERT_EQ(f.world.CompoundShapeCount(*p.Body), 4);
  ASSERT_EQ(f.world.BodyCount(), 1);

  // Break: the wing leaves the tree and gets a body of its own.
  GameObject& wing = p.LeftWing->GetGameObject();
  wing.GetTransform().SetParent(nullptr, true);
  Rigidbody* part = wing.AddComponent<Rigidbody>();
  part->SetMass(10);
  part->SetIsKinematic(true);
  f.Step();
  EXPECT_EQ(f.world.CompoundShapeCount(*p.Body), 3);
  EXPECT_EQ(f.world.CompoundShapeCount(*part), 1);
  EXPECT_EQ(p.LeftWing->AttachedRigidbody(), part);
  EXPECT_NEAR(part->Position().x, -2.5f, 1e-4f);
  // Kinematic for one step, then dynamic: it falls while the plane floats.
  part->SetIsKinematic(false);
  part->SetCollisionDetection(Rigidbody::CollisionDetectionModes::Continuous);
  f.Step(20);
  EXPECT_LT(part->Position().y, 19.5f);
  EXPECT_NEAR(p.Body->Position().y, 20.0f, 1e-3f);
  // Uniform density: fuselage 4 m³ at 0, right wing 0.8 m³ at x = 2.5, gear 0.268 m³ at 0.
  EXPECT_NEAR(p.Body->CenterOfMass().x, 2.5f * 0.8f / (4 + 0.8f + 0.26808f), 1e-3f);

  // Repair: the part's body goes, the wing returns under the root.
  f.scene().Destroy(part);
  wing.GetTransform().SetParent(&p.Root->GetTransform(), false);
  wing.GetTransform().SetLocalPosition({-2.5f, 0, 0});
  wing.GetTransform().SetLocalRotation(Quaternion::Identity());
  f.Step(2);
  EXPECT_EQ(wing.GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(f.world.BodyCount(), 1);
  EXPECT_EQ(f.world.CompoundShapeCount(*p.Body), 4);
  EXPECT_EQ(p.LeftWing->AttachedRigidbody(), p.Body);
  EXPECT_NEAR(p.Body->CenterOfMass().x, 0.0f, 1e-4f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-2.5f, 30, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, p.LeftWing);

  // The whole aircraft removed at once leaves nothing behind.
  f.scene().Destroy(p.Root);
  f.Step();
  EXPECT_EQ(f.world.BodyCount(), 0);
  EXPECT_FALSE(Physics::Raycast({-2.5f, 30, 0}, Vector3::Down(), hit, 25));
}

TEST(CompoundBody, ANestedBodyNeverPushesTheBodyAroundIt) {
  PhysicsFixture f;
  Plane p = BuildPlane(f, {0, 20, 0});
  p.Body->SetUseGravity(false);
  // A part with its own body, overlapping the fuselage, still under the root (a repair that
  // has re-parented the part before its body is gone).
  GameObject* part = f.Object("Part", {0, 20, 0.5f}, &p.Root->GetTransform());
  part->AddComponent<BoxCollider>(Vector3(0.8f, 0.8f, 0.8f));
  Rigidbody* partBody = part->AddComponent<Rigidbody>();
  partBody->SetUseGravity(false);
  f.Step(5);
  EXPECT_LT(p.Body->Velocity().Magnitude(), 1e-4f);
  EXPECT_LT(partBody->Velocity().Magnitude(), 1e-4f);
  EXPECT_EQ(p.RootLog->Count("enter"), 0);
  // Once out of the tree it collides like any other body.
  part->GetTransform().SetParent(nullptr, true);
  f.Step(2);
  EXPECT_GE(p.RootLog->Count("enter"), 1);
  EXPECT_GT(Vector3::Distance(partBody->Position(), {0, 20, 0.5f}), 1e-3f);
}

TEST(CompoundBody, SharedFrictionChangeReachesEveryColliderAtOnce) {
  PhysicsFixture f;
  auto ice = std::make_shared<PhysicsMaterial>("Ice", 0.0f);
  ice->FrictionCombine = PhysicsMaterial::Combines::Minimum;
  std::vector<Rigidbody*> sleds;
  for (int i = 0; i < 2; ++i) {
    Rigidbody* rb = f.Crate({i * 3.0f, 0.5f, 0}, {1, 1, 1}, 10);
    rb->GetComponent<BoxCollider>()->SetMaterial(ice);
    sleds.push_back(rb);
  }
  f.Ground();
  f.Step(10);
  for (Rigidbody* rb : sleds) rb->SetVelocity({0, 0, 5});
  f.Step(25);
  for (Rigidbody* rb : sleds) EXPECT_NEAR(rb->Velocity().z, 5.0f, 0.05f);

  ice->DynamicFriction = 1.0f;  // minimum with the ground's 0.6
  f.Step(10);
  // 10 steps of μ g: 0.6 · 9.81 · 0.2 ≈ 1.18 m/s less.
  for (Rigidbody* rb : sleds) EXPECT_NEAR(rb->Velocity().z, 5.0f - 1.18f, 0.25f);
}
