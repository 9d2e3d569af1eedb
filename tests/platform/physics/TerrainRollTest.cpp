#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

namespace {
constexpr float kCell = 1050.0f / 256;  // the island's collider cell, in map units

// A three-wheeled cart on frictionless sphere wheels (an aircraft's gear while it is flown),
// driven at `speed` along `heading` (degrees from +x towards +z) over a flat height grid under a
// map container of scale 10, as the island's chunks are, starting `offset` units across a grid
// line. Returns the largest vertical speed seen on the way.
float RollOver(float heading, float offset, float speed) {
  PhysicsFixture f;
  GameObject* map = f.Object("Map");
  map->GetTransform().SetLocalScale({10, 10, 10});
  GameObject* chunk = f.Object("Ground", {}, &map->GetTransform());
  chunk->GetTransform().SetLocalPosition({-24 * kCell, 0, -24 * kCell});  // a grid line through 0
  chunk->AddComponent<HeightfieldCollider>(Grid(49, kCell, 10.0f));
  const float rad = heading * Mathf::Deg2Rad;
  const Vector3 along(std::cos(rad), 0, std::sin(rad)), across(-along.z, 0, along.x);
  GameObject* root = f.Object("Cart", along * -300 + across * offset + Vector3(0, 100 + 0.9f + 0.35f, 0));
  root->GetTransform().SetRotation(Quaternion::LookRotation(along, Vector3::Up()));
  auto* body = root->AddComponent<Rigidbody>();
  body->SetMass(1200);
  root->AddComponent<BoxCollider>(Vector3(1.5f, 1.2f, 8));
  auto slick = std::make_shared<PhysicsMaterial>("Wheel", 0.0f);
  slick->FrictionCombine = PhysicsMaterial::Combines::Minimum;
  auto wheel = [&](const char* name, const Vector3& local) {
    GameObject* w = f.Object(name, {}, &root->GetTransform());
    w->GetTransform().SetLocalPosition(local);
    w->AddComponent<SphereCollider>(0.35f)->SetMaterial(slick);
  };
  wheel("Front", {0, -0.9f, 3});
  wheel("Left", {-1.3f, -0.9f, -0.5f});
  wheel("Right", {1.3f, -0.9f, -0.5f});
  f.Step(25);
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    const Vector3 v = body->Velocity();
    body->SetVelocity(along * speed + Vector3(0, v.y, 0));
    f.Step();
    worst = std::fmax(worst, std::fabs(body->Velocity().y));
  }
  return worst;
}
}  // namespace

// Every wheel crosses the grid's shared edges and corners; a runway's centre line may lie right
// on a grid line. Neither may kick the gear up.
TEST(TerrainRoll, WheelsRollLevelOverTheGridsEdges) {
  struct Case {
    const char* Name;
    float Heading, Offset;
  } cases[] = {
      {"along a grid line", 0, 0},
      {"between grid lines", 0, 0.5f * kCell * 10},
      {"along the other axis, on a line", 90, 0},
      {"across the diagonals", 45, 3},
  };
  for (const Case& c : cases)
    for (float speed : {20.0f, 80.0f})
      EXPECT_LT(RollOver(c.Heading, c.Offset, speed), 0.5f) << c.Name << " at " << speed;
}
