#pragma once
#include <vector>

#include "missions/data/LevelData.h"
#include "world/data/WorldData.h"

namespace tv {

// The island as a deterministic function of the world position: a ragged coast with beaches
// and a shelf, hills, mountain ridges, a sheltered bay and a harbour; then the ground the game
// needs levelled: every runway (with its shoulders, the blend into the land at most 9 degrees
// steep, and approaches kept below a 2.2 degree slope for 9000 out), the city and the roads.
class IslandTerrain {
 public:
  // Level ground kept around a runway beyond its ends and edges.
  static constexpr float RunwayEndMargin = 150;
  static constexpr float RunwaySideMargin = 110;
  // The steepest the ground rises or falls away from levelled ground (tan 9 degrees).
  static constexpr float BlendSlope = 0.158f;
  // How far around an airport the land is drawn towards its level.
  static constexpr float Basin = 2200;
  // Approaches: the ground stays below this slope from each threshold out to ApproachLength.
  static constexpr float ApproachSlope = 0.0384f;  // tan 2.2 degrees
  static constexpr float ApproachLength = 9000;

  // What lies at one point, for the colours and the placing of trees and buildings.
  struct Sample {
    float Height = 0;
    float WaterDistance = 0;  // > 0 on land: roughly how far the nearest water is
    float Levelled = 0;       // 1 on an airport's or the city's levelled ground, fading out
    float City = 0;           // 1 inside the city
    float Road = 0;           // 1 on a road
    float Forest = 0;         // how much forest would grow here (0 to 1), before the slope
  };

  IslandTerrain(const WorldData& world, const std::vector<AirportSiteData>& airports);

  float Height(float x, float z) const { return At(x, z).Height; }
  Sample At(float x, float z) const;
  const WorldData& World() const { return world_; }

 private:
  struct Flat {
    float X, Z, Sin, Cos, HalfLength, HalfWidth, Y;
  };
  struct RoadPath {
    float HalfWidth;
    float MinX, MinZ, MaxX, MaxZ;
    std::vector<Vector2> Points{};
    std::vector<float> Heights{};  // at each point, smoothed along the road
  };
  float WaterDistance(float x, float z) const;
  float NaturalHeight(float x, float z, float water) const;
  // Runways and their approaches, then the city: the ground before the roads.
  float Levelled(float x, float z, float h, float water, float& levelled, float& city) const;
  float WithRoads(float x, float z, float h, float& road) const;
  void PlanRoads();

  WorldData world_;
  std::vector<Flat> flats_{};
  std::vector<RoadPath> roads_{};
};

}  // namespace tv
