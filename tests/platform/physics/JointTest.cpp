/*
 * Checks that joints hold, break and report their load, and that a hinge outlives a change to its
 * body's shapes. Each test configures the joint's fields before the first step, lets the world
 * run, and then judges the joint by where the body ended up. A break is observed through a small
 * listener component on the same object as the joint.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

namespace {
// Keeps one entry per break, so the size of Forces also shows whether a break was reported twice.
struct BreakLog : Component {
  std::vector<float> Forces;
  void OnJointBreak(float force) override { Forces.push_back(force); }
};
}  // namespace

TEST(Joints, BreakAtTheirForceAndReportIt) {
  // A 10 kg weight hangs from the world: the joint carries m g = 98.1 N.
  struct Case {
    // The limits 95 and 105 bracket the 98.1 N load closely, so an error of a few percent in the
    // solved force changes the outcome.
    float BreakForce;
    bool Breaks;
  } cases[] = {{50, true}, {95, true}, {105, false}, {1e9f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.BreakForce);
    PhysicsFixture f;
    Rigidbody* weight = f.Crate({0, 10, 0}, {1, 1, 1}, 10);
    auto* joint = weight->GetGameObject().AddComponent<FixedJoint>();
    joint->Anchor = {0, 0.5f, 0};
    joint->BreakForce = c.BreakForce;
    auto* log = weight->GetGameObject().AddComponent<BreakLog>();
    // Twenty steps are 0.4 s, enough for a released weight to fall nearly 0.8 m and pass below
    // 9.5.
    f.Step(20);
    if (c.Breaks) {
      ASSERT_EQ(log->Forces.size(), 1u);
      EXPECT_NEAR(log->Forces[0], 98.1f, 5.0f);
      EXPECT_EQ(weight->GetComponent<FixedJoint>(), nullptr);  // gone after the frame
      EXPECT_LT(weight->Position().y, 9.5f);
    } else {
      EXPECT_TRUE(log->Forces.empty());
      // The joint may be read here because it held; after a break the component is gone and this
      // pointer must not be used.
      EXPECT_NEAR(joint->CurrentForce(), 98.1f, 2.0f);
      EXPECT_NEAR(weight->Position().y, 10.0f, 0.01f);
    }
  }
}

TEST(Joints, HingeTurnsAboutItsAxisAndSurvivesACompoundRebuild) {
  PhysicsFixture f;
  Rigidbody* frame = f.Crate({0, 10, 0}, {1, 1, 1}, 100);
  frame->SetIsKinematic(true);
  Rigidbody* door = f.Crate({1.5f, 10, 0}, {2, 1, 0.1f}, 5);
  auto* hinge = door->GetGameObject().AddComponent<HingeJoint>();
  hinge->ConnectedBody = frame;
  // The anchor is local to the door: 1.5 - 1 puts the hinge line at x = 0.5, on the frame's side
  // face and 1 m from the door's centre.
  hinge->Anchor = {-1, 0, 0};
  hinge->Axis = {0, 1, 0};
  f.Step(30);
  // The door swings about the vertical hinge line but does not fall.
  EXPECT_NEAR(door->Position().y, 10.0f, 0.05f);
  EXPECT_NEAR(Vector3::Distance(door->Position(), {0.5f, 10, 0}), 1.0f, 0.05f);
  door->AddTorque({0, 20, 0}, ForceMode::Impulse);
  // Adding a collider rebuilds the door's compound; the joint stays.
  f.Object("Handle", door->Position() + Vector3(0.8f, 0, 0.1f), &door->GetTransform())
      ->AddComponent<SphereCollider>(0.05f);
  f.Step(10);
  EXPECT_EQ(f.world.CompoundShapeCount(*door), 2);
  // Either swing direction is accepted; what matters is that the door still turns after the
  // rebuild.
  EXPECT_GT(std::fabs(door->Position().z), 0.1f);
  EXPECT_NEAR(door->Position().y, 10.0f, 0.05f);
  EXPECT_NEAR(Vector3::Distance(door->Position(), {0.5f, 10, 0}), 1.0f, 0.06f);
}
