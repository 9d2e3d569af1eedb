/*
 * Folds landing gear legs by hand in a scene and checks where each fold leaves the transform. A
 * fold call sets the goal; StepFold then moves CurrentFoldAmount between 1 (down) and 0 (folded),
 * and the leg's rotation or position follows that amount. No engine frames are run, so a leg gets
 * exactly as far as the test steps it. Other cases cover waiting for another leg, a broken leg, a
 * zero fold time and the axes used for sliding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flight/LandingGearHandler.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

using namespace tv;

namespace {
struct GearFixture : ::testing::Test {
  Engine engine;
  GameObject* body = engine.GetScene().CreateObject("Body");
  LandingGearHandler* Make(const char* name, Vector3 localPos = {0, -1, 2}) {
    GameObject* leg = engine.GetScene().CreateObject(name, &body->GetTransform());
    // Placed before the component is added, so a starting pose the handler records on creation is
    // this one.
    leg->GetTransform().SetLocalPosition(localPos);
    return leg->AddComponent<LandingGearHandler>();
  }
  // Angle between the leg's current and original down axis.
  static float Turned(LandingGearHandler* g) { return Vector3::Angle(g->GetTransform().Up(), Vector3::Up()); }
  static void Steps(LandingGearHandler* g, int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) g->StepFold(dt);
  }
};
}  // namespace

TEST_F(GearFixture, RetractsAtTheAuthoredRateThenStops) {
  auto* g = Make("Front_Landing_Gear");
  g->FoldRotation = PartAxes::Axis::X;
  g->MovementAmount = 90;
  g->FoldTime = 2;
  g->FoldLandingGear();
  EXPECT_TRUE(g->IsFolded);
  EXPECT_TRUE(g->IsFolding);
  // 50 steps of 0.02 s are half of the two-second fold: 90 * 0.5 = 45 degrees, and the amount
  // falls from 1 to 0.5.
  Steps(g, 50);  // one second
  EXPECT_NEAR(Turned(g), 45, 0.05f);
  EXPECT_NEAR(g->CurrentFoldAmount, 0.5f, 1e-4f);
  EXPECT_TRUE(g->IsFolding);
  Steps(g, 50);
  EXPECT_NEAR(Turned(g), 90, 0.05f);
  EXPECT_FLOAT_EQ(g->CurrentFoldAmount, 0);
  EXPECT_FALSE(g->IsFolding);
  // Steps after the end must not carry the leg past 90 degrees.
  Steps(g, 20);
  EXPECT_NEAR(Turned(g), 90, 0.05f);
  // The position stays put for a turning leg.
  EXPECT_NEAR(g->GetTransform().LocalPosition().y, -1, 1e-5f);

  g->UnFoldLandingGear();
  Steps(g, 100);
  EXPECT_NEAR(Turned(g), 0, 0.05f);
  EXPECT_FLOAT_EQ(g->CurrentFoldAmount, 1);
  EXPECT_FALSE(g->IsFolding);
}

TEST_F(GearFixture, SlidesAndTranslates) {
  auto* g = Make("Right_Landing_Gear");
  // Without a rotation axis MovementAmount is a distance: the leg rises by 0.5, from y = -1 to
  // -0.5, while the extra move takes z from 2 to 0.
  g->FoldRotation = PartAxes::Axis::None;
  g->PositiveDirection = true;
  g->MovementAmount = 0.5f;
  g->FoldTime = 1;
  g->MoveInWhileFolding = true;
  g->MoveDirectionWhileFolding = LandingGearHandler::LandingGearMovementDirection::WorldBack;
  g->MoveDistanceWhileFolding = 2;
  g->ToggleFoldLandingGear();
  EXPECT_TRUE(g->IsFolded);
  Steps(g, 25);  // half a second of a one-second fold
  Vector3 p = g->GetTransform().LocalPosition();
  EXPECT_NEAR(p.y, -1 + 0.25f, 1e-4f);
  EXPECT_NEAR(p.z, 2 - 1, 1e-4f);
  // 55 steps in all make 1.1 s of a one-second fold, so both moves must stop at their ends.
  Steps(g, 30);
  p = g->GetTransform().LocalPosition();
  EXPECT_NEAR(p.y, -0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  EXPECT_FALSE(g->IsFolding);
}

TEST_F(GearFixture, WaitsForDoorsAndIgnoresBrokenOrIdleLegs) {
  auto* door = Make("Door");
  auto* leg = Make("Leg");
  for (auto* g : {door, leg}) {
    g->FoldRotation = PartAxes::Axis::Z;
    g->MovementAmount = 90;
    g->FoldTime = 1;
  }
  leg->WaitForLandingGearIn = door;
  door->FoldLandingGear();
  leg->FoldLandingGear();
  // Only the leg is stepped here, so the door stays part-way and the leg has to hold at 1.
  Steps(leg, 10);
  EXPECT_FLOAT_EQ(leg->CurrentFoldAmount, 1) << "the leg waits while the door is still moving in";
  Steps(door, 60);
  Steps(leg, 60);
  EXPECT_FLOAT_EQ(leg->CurrentFoldAmount, 0);

  auto* broken = Make("Broken");
  broken->FoldLandingGear();
  // The fold is already requested; breaking the part must stop it from advancing.
  broken->PartBroken();
  Steps(broken, 60);
  EXPECT_FLOAT_EQ(broken->CurrentFoldAmount, 1);

  broken->ResetLandingGear();
  EXPECT_FALSE(broken->IsBroken);
  EXPECT_FALSE(broken->IsFolded);
  EXPECT_FLOAT_EQ(broken->TargetFoldAmount, 1);
}

TEST_F(GearFixture, ZeroFoldTimeMovesAtOnce) {
  auto* g = Make("Instant");
  g->FoldRotation = PartAxes::Axis::X;
  g->MovementAmount = 90;
  g->FoldTime = 0;
  g->FoldLandingGear();
  // One step has to finish the fold. The finiteness check below catches a division by the zero
  // time that reaches the position.
  Steps(g, 1);
  EXPECT_FLOAT_EQ(g->CurrentFoldAmount, 0);
  EXPECT_NEAR(Turned(g), 90, 0.05f);
  EXPECT_FALSE(g->IsFolding);
  EXPECT_TRUE(std::isfinite(g->GetTransform().LocalPosition().y));
}

TEST_F(GearFixture, MovementDirectionsUseTheRecordedAxes) {
  GameObject* turned = engine.GetScene().CreateObject("Turned", &body->GetTransform());
  // A yaw of 90 degrees turns right into -z and front into +x, so the Local rows differ from the
  // World ones. It is set before the handler is added, because the handler works from recorded
  // axes.
  turned->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  auto* g = turned->AddComponent<LandingGearHandler>();
  using D = LandingGearHandler::LandingGearMovementDirection;
  struct Case {
    D d;
    Vector3 want;
  } cases[] = {
      {D::LocalRight, {0, 0, -1}}, {D::LocalLeft, {0, 0, 1}},  {D::LocalFront, {1, 0, 0}},
      {D::LocalBack, {-1, 0, 0}},  {D::LocalUp, {0, 1, 0}},    {D::LocalDown, {0, -1, 0}},
      {D::WorldLeft, {-1, 0, 0}},  {D::WorldFront, {0, 0, 1}}, {D::WorldDown, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    g->MoveDirectionWhileFolding = c.d;
    Vector3 v = g->MovementDirection();
    EXPECT_NEAR(v.x, c.want.x, 1e-5f) << static_cast<int>(c.d);
    EXPECT_NEAR(v.y, c.want.y, 1e-5f) << static_cast<int>(c.d);
    EXPECT_NEAR(v.z, c.want.z, 1e-5f) << static_cast<int>(c.d);
  }
}
