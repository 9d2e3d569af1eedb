#pragma once
#include <string>
#include <vector>

#include "missions/data/LevelData.h"
#include "world/data/WorldData.h"

namespace tv {

class TerrainBake;

// Checks of the island against what the game needs of it, each a name and a verdict. They read
// the sampled terrain and the content only; the checks of a built scene live with the world's
// validation run.
namespace WorldChecks {

struct Result {
  std::string Name{};
  bool Ok = true;
  std::string Detail{};  // what failed, or a figure worth printing
};

// The largest gap between a drawn quality (collider samples `stride` apart) and the collider,
// over ground above the sea.
float DrawnVsCollision(const TerrainBake& bake, int stride, Vector3* where = nullptr);

Result DrawnVsCollisionCheck(const TerrainBake& bake, const std::vector<AirportSiteData>& airports);
Result Seams(const TerrainBake& bake);
Result Heights(const TerrainBake& bake);
Result Runways(const TerrainBake& bake, const std::vector<AirportSiteData>& airports);
Result Approaches(const TerrainBake& bake, const std::vector<AirportSiteData>& airports);
Result Airports(const TerrainBake& bake, const std::vector<AirportSiteData>& airports,
                const std::vector<std::string>& regions);
Result Water(const TerrainBake& bake, const WorldData& world, const std::vector<AirportSiteData>& airports);

// Every check above, in the order they are printed.
std::vector<Result> All(const TerrainBake& bake, const WorldData& world, const std::vector<AirportSiteData>& airports,
                        const std::vector<std::string>& regions);

}  // namespace WorldChecks

}  // namespace tv
