#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/physics/CollisionMesh.h"
#include "world/data/WorldData.h"

namespace tv {

class IslandTerrain;

// The island sampled for the game: every chunk's collider heights (container units, 257 x 257
// samples, shared by all three drawn qualities) and a ground colour per sample whose alpha is
// the forest cover. Generated from the terrain function, by the bake tool ahead of time or at
// start-up when no matching bake is found.
class TerrainBake {
 public:
  static constexpr int Side = WorldGrid::ColliderCells + 1;
  static constexpr float CellSize = WorldGrid::ChunkSize / WorldGrid::ColliderCells;  // container units
  static constexpr float WorldCell = CellSize * WorldGrid::ContainerScale;
  static constexpr int GlobalSide = WorldGrid::Chunks * WorldGrid::ColliderCells + 1;
  // Bump when the generator changes what it makes from the same content.
  static constexpr uint32_t GeneratorVersion = 1;

  struct Chunk {
    std::shared_ptr<HeightfieldData> Heights;  // container units, index z * Side + x
    std::vector<uint32_t> Colors;              // RGBA8 per sample
  };

  // Every chunk, `threads` at a time (1: on this thread only).
  static std::shared_ptr<TerrainBake> Generate(const IslandTerrain& terrain, uint64_t contentKey, int threads);
  // A bake file made for `contentKey`; null with the reason when it is missing, damaged or made
  // for other content.
  static std::shared_ptr<TerrainBake> Read(const std::filesystem::path& file, uint64_t contentKey, std::string& error);
  bool Write(const std::filesystem::path& file, std::string& error) const;

  // What the terrain is made from: the seed, the shape and every runway.
  static uint64_t ContentKey(const WorldData& world, const std::vector<AirportSiteData>& airports);
  uint64_t Key() const { return key_; }

  const Chunk& At(int x, int y) const { return chunks_[static_cast<size_t>(x * WorldGrid::Chunks + y)]; }
  // Global samples: gx = 0 at world x -42000, growing with x (likewise gz with z).
  static float SampleX(int g) { return -WorldGrid::HalfExtent + static_cast<float>(g) * WorldCell; }
  float GlobalHeight(int gx, int gz) const;  // world units
  uint32_t GlobalColor(int gx, int gz) const;
  // World height of the collision surface at world x, z (the triangles the collider uses).
  float HeightAt(float x, float z) const;
  // A hash of one chunk's height bytes.
  uint64_t ChunkHash(int x, int y) const;
  float MaxHeight() const;  // world units

 private:
  // Which chunk a global sample falls in, and where in it (the lower chunk on shared borders).
  const Chunk& Locate(int gx, int gz, int& ix, int& iz) const;
  std::vector<Chunk> chunks_;
  uint64_t key_ = 0;
};

}  // namespace tv
