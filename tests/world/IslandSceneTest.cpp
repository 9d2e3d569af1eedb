/*
 * Starts the whole game and checks the island it builds: where the map chunks sit, that the city's
 * buildings can be hit, and that water colliders lie under the sea. The layout is compared with
 * fixed numbers, while the city and the water are probed with downward rays limited to one layer.
 */
#include <gtest/gtest.h>

#include "content/island/IslandProps.h"
#include "missions/WaterReferences.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/GameHarness.h"
#include "world/MapChunkManager.h"
#include "world/data/WorldData.h"

namespace tv {
namespace {

class IslandScene : public testing::Test {
 protected:
  // An ASSERT here keeps the test body from running on a game that did not start.
  void SetUp() override { ASSERT_TRUE(game.Start()); }
  GameHarness game;
};

// Start-up puts every low-quality chunk at its cell's centre under the scaled container.
TEST_F(IslandScene, EveryChunkSitsAtItsCellAtFullSize) {
  MapChunkManager* chunks = MapChunkManager::Instance;
  ASSERT_TRUE(chunks && chunks->MapContainer);
  EXPECT_EQ(chunks->MapContainer->GetTransform().LocalScale(), Vector3::One() * WorldGrid::ContainerScale);
  ASSERT_EQ(chunks->MapChunk.X.size(), 8u);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      const auto& cell = chunks->MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)];
      ASSERT_TRUE(cell.ChunkObject) << x << "," << y;
      const Vector3 p = cell.ChunkObject->GetTransform().Position();
      // Eight cells of 10500 are centred on the origin, so the centres run from 3.5 * 10500 =
      // 36750 at index 0 down to -36750 at index 7. A higher index means a smaller coordinate.
      EXPECT_FLOAT_EQ(p.x, 36750 - 10500.0f * x);
      EXPECT_FLOAT_EQ(p.z, 36750 - 10500.0f * y);
      EXPECT_EQ(cell.ChunkObject->GetTransform().LossyScale(), Vector3::One() * WorldGrid::ContainerScale);
    }
}

TEST_F(IslandScene, TheCityStandsOnTheBuildingsLayerWithColliders) {
  const std::string name = "City " + game.Content().World.City.Name;
  GameObject* city = game.GetEngine().GetScene().Find(name);
  ASSERT_TRUE(city) << name;
  EXPECT_GE(IslandProps::BuildingCount(*city), 40);
  const int buildings = Layers::NameToLayer("Buildings");
  int solid = 0;
  for (const Transform* t : city->GetTransform().Children()) {
    if (t->GetGameObject().Name() != "Building") continue;
    EXPECT_EQ(t->GetGameObject().Layer(), buildings);
    if (t->GetGameObject().GetComponent<BoxCollider>()) ++solid;
    // Straight down from its roof the first thing hit is the building itself.
    RaycastHit hit;
    // Starts 5 units above the roof, taking the building's position as its middle and adding half
    // its height.
    const Vector3 top = t->Position() + Vector3(0, t->LocalScale().y * 0.5f + 5, 0);
    ASSERT_TRUE(Physics::Raycast(top, Vector3::Down(), hit, 50, Layers::Mask(buildings)));
    EXPECT_EQ(hit.gameObject, &t->GetGameObject());
  }
  // Solid buildings must equal the building count, so none may lack a collider.
  EXPECT_EQ(solid, IslandProps::BuildingCount(*city));
}

// Wherever the island meets the sea, a ray from above lands on a water collider at the surface.
TEST_F(IslandScene, WaterCollidersCoverTheSea) {
  GameObject* map = game.GetEngine().GetScene().Find("Map");
  ASSERT_TRUE(map);
  auto* water = map->GetComponent<WaterReferences>();
  ASSERT_TRUE(water);
  EXPECT_FALSE(water->WaterColliders.empty());
  const uint32_t mask = Layers::Mask(Layers::NameToLayer("Water"));
  // Eleven steps each way reach 40000, just within the grid's edge at 42000.
  for (float x = -40000; x <= 40000; x += 8000)
    for (float z = -40000; z <= 40000; z += 8000) {
      RaycastHit hit;
      // The mask lets the ray pass through land, and from 2500 it reaches down to -2500.
      ASSERT_TRUE(Physics::Raycast({x, 2500, z}, Vector3::Down(), hit, 5000, mask)) << x << " " << z;
      EXPECT_NEAR(hit.point.y, WorldGrid::SeaLevel, 0.05f);
      EXPECT_TRUE(hit.gameObject->HasTag("Water"));
    }
}

}  // namespace
}  // namespace tv
