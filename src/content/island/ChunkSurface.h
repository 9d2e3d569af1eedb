#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/core/Vector3.h"
#include "world/data/WorldData.h"

namespace tv {

class Mesh;
class Texture2D;
class TerrainBake;

// The drawn pieces of one terrain chunk, in the chunk's container-local units (the chunk object
// sits at its cell's centre; the map container scales everything by 10).
namespace ChunkSurface {

// Vertices every `stride` collider samples (8: the low quality, 2: the high, 1: HD): heights,
// colours and the borders straight from the collider grid, normals across the neighbours, so
// the qualities meet without cracks. Null when the whole chunk lies under the sea.
std::shared_ptr<Mesh> Ground(const TerrainBake& bake, int cx, int cy, int stride);

// The runways whose centres lie in this chunk, just above their levelled ground, textured from
// the road atlas; null when there are none.
std::shared_ptr<Mesh> Runways(const std::vector<AirportSiteData>& airports, int cx, int cy);

// The roads crossing this chunk, each quad on the collision surface; null when there are none.
std::shared_ptr<Mesh> Roads(const TerrainBake& bake, const WorldData& world, int cx, int cy);

// A tileable grain laid over the ground colours (finer textures for the finer qualities).
std::shared_ptr<Texture2D> GroundGrain(int size, uint32_t seed);

// How far above the collision surface the runways and roads are drawn (world units).
inline constexpr float RunwayLift = 0.06f;
inline constexpr float RoadLift = 0.12f;

}  // namespace ChunkSurface

}  // namespace tv
