#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsFixture.h"

using namespace tv;
using namespace tv::test;

namespace {
// Ground (top at y 0, layer 0), a water trigger from y 1 to 2 on layer 4 over the origin, and a
// static sphere at (10, 1, 0) on layer 8.
struct QueryScene : PhysicsFixture {
  BoxCollider* ground;
  BoxCollider* water;
  SphereCollider* rock;
  QueryScene() {
    ground = Ground();
    GameObject* w = Object("Water", {0, 1.5f, 0});
    w->SetTag("Water");
    w->SetLayer(4);
    water = w->AddComponent<BoxCollider>(Vector3(4, 1, 4));
    water->SetIsTrigger(true);
    GameObject* r = Object("Rock", {10, 1, 0});
    r->SetLayer(8);
    rock = r->AddComponent<SphereCollider>(1.0f);
  }
};
constexpr uint32_t kAll = Physics::AllLayers;
}  // namespace

TEST(Queries, RaysAndSegmentsChooseLayersAndTriggers) {
  QueryScene s;
  struct Case {
    const char* Name;
    Vector3 From, To;  // To only for linecasts
    bool Line;
    uint32_t Mask;
    QueryTriggers Triggers;
    Collider* Expected;
    float Distance;
  } cases[] = {
      {"ray sees the trigger by default", {0, 10, 0}, {}, false, kAll, QueryTriggers::Collide, s.water, 8},
      {"ray ignoring triggers", {0, 10, 0}, {}, false, kAll, QueryTriggers::Ignore, s.ground, 10},
      {"mask without water", {0, 10, 0}, {}, false, ~Layers::Mask(4), QueryTriggers::Collide, s.ground, 10},
      {"only water, ignored", {0, 10, 0}, {}, false, Layers::Mask(4), QueryTriggers::Ignore, nullptr, 0},
      {"rock layer", {10, 10, 0}, {}, false, Layers::Mask(8), QueryTriggers::Collide, s.rock, 8},
      {"from inside the rock", {10, 1, 0}, {}, false, kAll, QueryTriggers::Collide, s.ground, 1},
      {"from inside the water", {0, 1.5f, 0}, {}, false, kAll, QueryTriggers::Collide, s.ground, 1.5f},
      {"segment short of the water", {0, 10, 0}, {0, 2.5f, 0}, true, kAll, QueryTriggers::Collide, nullptr, 0},
      {"segment into the water", {0, 10, 0}, {0, 1.5f, 0}, true, kAll, QueryTriggers::Collide, s.water, 8},
      {"segment ignoring it", {0, 10, 0}, {0, 1.5f, 0}, true, kAll, QueryTriggers::Ignore, nullptr, 0},
      {"segment to the ground", {0, 10, 0}, {0, -1, 0}, true, kAll, QueryTriggers::Ignore, s.ground, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RaycastHit hit;
    bool got = c.Line ? Physics::Linecast(c.From, c.To, hit, c.Mask, c.Triggers)
                      : Physics::Raycast(c.From, Vector3::Down(), hit, 1000, c.Mask, c.Triggers);
    EXPECT_EQ(got, c.Expected != nullptr);
    EXPECT_EQ(hit.collider, c.Expected);
    if (!c.Expected) continue;
    EXPECT_NEAR(hit.distance, c.Distance, 1e-3f);
    EXPECT_NEAR(hit.point.y, c.From.y - c.Distance, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.99f);
    EXPECT_EQ(hit.gameObject, &c.Expected->GetGameObject());
  }
  // The maximum distance counts.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::Down(), 7.9f));
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), 8.1f));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::Zero(), hit));
}

// A box the size of a sea slab: rays land on its faces exactly, wherever they strike it, also
// slanted and on a turned box.
TEST(Queries, RaysLandOnTheFacesOfLargeBoxes) {
  PhysicsFixture f;
  GameObject* slab = f.Object("Slab", {3000, -10, -2000});
  slab->AddComponent<BoxCollider>(Vector3(10500, 20, 10500));
  GameObject* turned = f.Object("Turned", {40000, -10, 0});
  turned->GetTransform().SetEulerAngles({0, 30, 0});
  turned->AddComponent<BoxCollider>(Vector3(10500, 20, 10500));
  for (float x = -2200; x <= 8200; x += 731)
    for (float z = -7200; z <= 3200; z += 677) {
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({x, 2500, z}, Vector3::Down(), hit, 5000)) << x << " " << z;
      EXPECT_NEAR(hit.point.y, 0, 1e-3f) << x << " " << z;
      // Slanted towards the middle, so it lands on the top.
      const Vector3 slant((x < 3000 ? 0.3f : -0.3f), -1, (z < -2000 ? 0.2f : -0.2f));
      ASSERT_TRUE(Physics::Raycast({x, 2500, z}, slant, hit, 5000)) << x << " " << z;
      EXPECT_NEAR(hit.point.y, 0, 1e-2f) << x << " " << z;
      EXPECT_GT(hit.normal.y, 0.999f);
      const Vector3 onTurned(x + 37000, 2500, z + 2000);  // within 5250 of its centre: inside it however turned
      if (std::hypot(onTurned.x - 40000, onTurned.z) > 5200) continue;
      ASSERT_TRUE(Physics::Raycast(onTurned, Vector3::Down(), hit, 5000)) << x << " " << z;
      EXPECT_NEAR(hit.point.y, 0, 1e-3f) << x << " " << z;
    }
  // From the side, the side face.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-5000, -5, -2000}, Vector3::Right(), hit, 5000));
  EXPECT_NEAR(hit.point.x, 3000 - 5250, 1e-2f);
  EXPECT_LT(hit.normal.x, -0.999f);
}

TEST(Queries, SphereCastsAndOverlaps) {
  QueryScene s;
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 10, 0}, 0.5f, Vector3::Down(), hit, 100));
  EXPECT_EQ(hit.collider, s.water);
  EXPECT_NEAR(hit.distance, 7.5f, 0.02f);
  EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);
  ASSERT_TRUE(Physics::SphereCast({0, 10, 0}, 0.5f, Vector3::Down(), hit, 100, kAll, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, s.ground);
  EXPECT_NEAR(hit.distance, 9.5f, 0.02f);
  // A sweep that starts inside a collider does not report it.
  ASSERT_TRUE(Physics::SphereCast({10, 1, 0}, 0.3f, Vector3::Down(), hit, 100));
  EXPECT_EQ(hit.collider, s.ground);
  EXPECT_NEAR(hit.distance, 0.7f, 0.02f);
  // A wide sphere passing beside the rock still clips it.
  ASSERT_TRUE(Physics::SphereCast({11.5f, 10, 0}, 1.0f, Vector3::Down(), hit, 100, Layers::Mask(8)));
  EXPECT_EQ(hit.collider, s.rock);

  struct Case {
    Vector3 Centre;
    float Radius;
    QueryTriggers Triggers;
    std::vector<Collider*> Expected;
  } cases[] = {
      {{0, 1.5f, 0}, 0.2f, QueryTriggers::Collide, {s.water}},
      {{0, 1.5f, 0}, 0.2f, QueryTriggers::Ignore, {}},
      {{10, 1, 0}, 0.1f, QueryTriggers::Collide, {s.rock}},  // wholly inside
      {{0, 0.5f, 0}, 0.7f, QueryTriggers::Collide, {s.ground, s.water}},
      {{0, 5, 0}, 1.0f, QueryTriggers::Collide, {}},
  };
  for (const Case& c : cases) {
    std::vector<Collider*> got = Physics::OverlapSphere(c.Centre, c.Radius, kAll, c.Triggers);
    std::sort(got.begin(), got.end());
    std::vector<Collider*> want = c.Expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(Physics::CheckSphere(c.Centre, c.Radius, kAll, c.Triggers), !want.empty());
  }
}

TEST(Queries, TerrainIsHitFromAbove) {
  PhysicsFixture f;
  // 11 x 11 samples, 2 m apart, rising 0.5 m per cell along x, corner at (100, 0, 100).
  GameObject* chunk = f.Object("Chunk", {100, 0, 100});
  HeightfieldCollider* terrain = chunk->AddComponent<HeightfieldCollider>(Grid(11, 2.0f, 3.0f, 0.5f));
  CollisionMesh tri;
  tri.Vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};  // clockwise seen from above
  tri.Triangles = {0, 1, 2};
  GameObject* slab = f.Object("Slab", {-50, 1, -50});
  MeshCollider* mesh = slab->AddComponent<MeshCollider>(std::make_shared<CollisionMesh>(tri), false);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({110, 100, 110}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, terrain);
  EXPECT_NEAR(hit.point.y, 3.0f + 0.5f * 5, 1e-3f);  // x 10 m in: 5 cells
  EXPECT_NEAR(hit.normal.x, -0.2425f, 1e-3f);        // slope 0.25 faces -x
  EXPECT_FALSE(Physics::Raycast({110, -100, 110}, Vector3::Up(), hit));
  EXPECT_EQ(terrain->GetBounds().Min().y, 3.0f);
  EXPECT_EQ(terrain->GetBounds().Max().x, 120.0f);

  ASSERT_TRUE(Physics::Raycast({-48, 10, -48}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({-48, -10, -48}, Vector3::Up(), hit));

  // Terrain carries bodies and sphere casts find it.
  // A crate stays on the slope (friction beats 0.25), its centre half its height off the face.
  Rigidbody* crate = f.Crate({110, 7, 110});
  f.Step(100);
  float surface = 3.0f + 0.25f * (crate->Position().x - 100);
  EXPECT_NEAR(crate->Position().y, surface + 0.5f / std::cos(std::atan(0.25f)), 0.05f);
  EXPECT_LT(crate->Velocity().Magnitude(), 0.05f);
  ASSERT_TRUE(Physics::SphereCast({104, 100, 104}, 1.0f, Vector3::Down(), hit, 1000));
  EXPECT_EQ(hit.collider, terrain);
  EXPECT_NEAR(hit.point.y, 3.0f + 0.25f * 4, 0.3f);

  // Exact first touch: on the slab's face, on its edge, and not at all when starting inside.
  ASSERT_TRUE(Physics::SphereCast({-48, 10, -48}, 0.5f, Vector3::Down(), hit, 100));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  ASSERT_TRUE(Physics::SphereCast({-50.3f, 10, -48}, 0.5f, Vector3::Down(), hit, 100));
  EXPECT_NEAR(hit.distance, 9.0f - std::sqrt(0.25f - 0.09f), 1e-3f);
  EXPECT_NEAR(hit.point.x, -50.0f, 1e-3f);
  EXPECT_FALSE(Physics::SphereCast({-48, 1.2f, -48}, 0.5f, Vector3::Down(), hit, 100));

  // Chunks stream in and out.
  int before = f.world.StaticColliderCount();
  f.scene().Destroy(chunk);
  f.Step();
  EXPECT_EQ(f.world.StaticColliderCount(), before - 1);
  EXPECT_FALSE(Physics::Raycast({110, 100, 110}, Vector3::Down(), hit));
}

TEST(Queries, BoundsOfColliders) {
  PhysicsFixture f;
  GameObject* o = f.Object("Box", {1, 2, 3});
  o->GetTransform().SetEulerAngles({0, 90, 0});
  BoxCollider* box = o->AddComponent<BoxCollider>(Vector3(2, 4, 6), Vector3(1, 0, 0));
  Bounds b = box->GetBounds();
  // Turned right: local x becomes world -z, local z becomes world x.
  EXPECT_NEAR(b.Center.x, 1, 1e-4f);
  EXPECT_NEAR(b.Center.z, 2, 1e-4f);
  EXPECT_NEAR(b.Size().x, 6, 1e-4f);
  EXPECT_NEAR(b.Size().y, 4, 1e-4f);
  EXPECT_NEAR(b.Size().z, 2, 1e-4f);
  Vector3 p = box->ClosestPointOnBounds({0, 100, 0});
  EXPECT_NEAR(p.y, 4, 1e-4f);
  EXPECT_NEAR(p.x, 0, 1e-4f);
  CapsuleCollider* cap = f.Object("Cap")->AddComponent<CapsuleCollider>(0.5f, 3.0f, 2);
  EXPECT_NEAR(cap->GetBounds().Size().z, 3.0f, 1e-5f);
  EXPECT_NEAR(cap->GetBounds().Size().x, 1.0f, 1e-5f);
}

TEST(Queries, BadShapesAreReportedAndIgnored) {
  PhysicsFixture f;
  Log::Capture cap;
  MeshCollider* empty = f.Object("Empty")->AddComponent<MeshCollider>(std::make_shared<CollisionMesh>(), true);
  auto broken = std::make_shared<HeightfieldData>();
  broken->Width = 3;
  broken->Depth = 3;
  broken->Heights = {1, 2};
  f.Object("Hole")->AddComponent<HeightfieldCollider>(broken);
  f.Step();
  EXPECT_TRUE(cap.Contains(LogType::Error, "MeshCollider on Empty has no valid mesh"));
  EXPECT_TRUE(cap.Contains(LogType::Error, "HeightfieldCollider on Hole has no valid height grid"));
  EXPECT_EQ(f.world.StaticColliderCount(), 0);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::Down()));
  // Reported once, not on every later change of the scene.
  f.Object("Other");
  f.Step();
  int reports = 0;
  for (const LogEntry& e : cap.Entries()) reports += e.Message.find("Empty has no valid mesh") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // Good data later makes it a collider.
  auto cube = std::make_shared<CollisionMesh>();
  for (int i = 0; i < 8; ++i)
    cube->Vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  empty->SetMesh(cube);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, empty);
  EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
}
