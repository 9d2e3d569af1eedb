#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/island/WorldChecks.h"

namespace tv {

class MapChunkManager;
class Resources;
class Scene;
class TerrainBake;
struct GameContent;
struct HeightfieldData;

// The checks of --validate-world that need the built game: the chunk objects, their colliders
// in the physics world, the sea's colliders, the layers and the HD map's bundle. The checks of
// the sampled terrain alone are in WorldChecks.
namespace WorldValidation {

using WorldChecks::Result;

struct Context {
  Scene* TheScene = nullptr;
  Resources* Res = nullptr;
  MapChunkManager* Chunks = nullptr;
  const TerrainBake* Bake = nullptr;
  const GameContent* Content = nullptr;
  std::filesystem::path AssetDir{};
};

// The HD map's bundle as the bake installed it, and the colliders of its 64 chunks (null where
// a chunk could not be loaded; empty when there is no bundle).
struct BundleReport {
  Result Check{};
  std::vector<std::shared_ptr<const HeightfieldData>> Colliders{};
};

Result Names(const Context& c);
Result Placement(const Context& c);
// PRELOAD, LOD and HD share the bake's heights byte for byte, and rays in the physics world land
// on the bake's surface.
Result Collision(const Context& c, const BundleReport& bundle);
// WaterReferences on the main map: every sea point is covered by one of them at the surface.
Result SceneWater(const Context& c);
Result LayerUse(const Context& c);
// The sky and its lights (filled in with them): what exists.
Result Sky(const Context& c);
BundleReport Bundle(const Context& c);

// One hash of every chunk's collider heights, x then y: two start-ups print the same.
std::string HeightsHash(const TerrainBake& bake);

}  // namespace WorldValidation

}  // namespace tv
