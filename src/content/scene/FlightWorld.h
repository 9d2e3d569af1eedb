#pragma once
#include <vector>

namespace tv {

class Camera;
class Engine;
class Scene;
struct AirportSiteData;
struct GameContent;

// The island the flights happen on: a deterministic height function of the world position,
// with hills, a few mountains, beaches and sea, flattened to each airport's height around its
// runways.
class IslandTerrain {
 public:
  // The sea's surface height.
  static constexpr float SeaLevel = 0;
  // Flat ground kept around a runway beyond its ends and edges, and the blend into the land.
  static constexpr float RunwayEndMargin = 150;
  static constexpr float RunwaySideMargin = 90;
  static constexpr float FlattenBlend = 400;

  explicit IslandTerrain(const std::vector<AirportSiteData>& airports);
  // Ground height at world x, z; `levelled` (optional) gets how much of it is an airport's
  // levelled ground (1 on it, 0 on untouched land).
  float Height(float x, float z, float* levelled = nullptr) const;

 private:
  struct Flat {
    float X, Z, Sin, Cos, HalfLength, HalfWidth, Y;
  };
  float NaturalHeight(float x, float z) const;
  std::vector<Flat> flats_;
};

// The terrain chunk templates the terrain grid instantiates: the island's heightfield for each
// cell, drawn and solid, on the "Terrain" layer; "PRELOAD X0 Y0" ... at start-up, and the finer
// "LOD X0 Y0" ... (four times the drawn detail along each edge, the same collider) for cells
// near the aircraft.
void RegisterTerrainChunks(Engine& engine, const GameContent& content);

// The rest of the world a flight happens in: the runways drawn on the ground, the sea (tagged
// "Water" on the "Water" layer, its colliders listed in the map's water references), the sun
// and the haze; and the chase camera on `mainCamera`.
void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera);

}  // namespace tv
