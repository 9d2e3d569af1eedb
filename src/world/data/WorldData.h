#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"

namespace tv {

// The size of the world, fixed by the flight's distances (the 42000 no-fly sphere, the load
// limits of 7071 to 11180, the +-30000 ring area): 8 x 8 terrain chunks of 1050 container units
// under a map container at scale 10. Every other part of the game takes the world's extents and
// height range from here.
struct WorldGrid {
  static constexpr int Chunks = 8;             // per side
  static constexpr float ChunkSize = 1050;     // container units
  static constexpr float ContainerScale = 10;  // the map container's local scale
  static constexpr float ChunkWorldSize = ChunkSize * ContainerScale;
  static constexpr float HalfExtent = Chunks * ChunkWorldSize * 0.5f;  // the grid spans +-42000
  // Collider samples per chunk edge minus one; the drawn qualities take every 8th, every 2nd
  // and every sample.
  static constexpr int ColliderCells = 256;
  static constexpr float SeaLevel = 0;
  // Land never lies lower than this above the sea (the sea floor stays below -MinLand), so the
  // shore never flickers through the water.
  static constexpr float MinLand = 0.5f;
  static constexpr float MaxHeight = 1800;  // the highest peak
  static constexpr float MinHeight = -80;   // the deepest sea floor

  // Centre of cell `index` along one axis in world units: index 0 on the positive side.
  static constexpr float CellCentre(int index) {
    return ChunkWorldSize * static_cast<float>(Chunks - 1 - 2 * index) * 0.5f;
  }
  // The cell holding a world coordinate along one axis (clamped to the grid).
  static int CellOf(float coordinate);
  static bool InsideGrid(float x, float z) {
    return x >= -HalfExtent && x <= HalfExtent && z >= -HalfExtent && z <= HalfExtent;
  }
};

inline int WorldGrid::CellOf(float coordinate) {
  const float fromTop = (HalfExtent - coordinate) / ChunkWorldSize;
  const int cell = static_cast<int>(fromTop);
  return cell < 0 ? 0 : cell >= Chunks ? Chunks - 1 : cell;
}

// The island's shape (content/world.json): a seed for its noise and the parameters that place
// its coast, mountains, bay, city, forests and roads. Positions are world x, z.
struct WorldData {
  // A stretch of coast pushed out (a headland, Offset > 0) or in (a gulf), around the compass
  // bearing Angle (degrees, 0 = +z, 90 = +x) and fading over Spread degrees.
  struct Lobe {
    float Angle = 0;
    float Spread = 15;
    float Offset = 0;
  };
  struct IslandShape {
    float CoastRadius = 32500;     // mean distance of the coast from the origin
    float CoastNoise = 700;        // how far the coast wanders in and out
    float CoastWavelength = 7000;  // along the coast
    float BeachWidth = 450;        // sand between the water line and the grass
    float SeaDepth = 45;           // the open sea's floor below the surface
    float ShelfWidth = 2500;       // from the water line to the full depth
    std::vector<Lobe> Lobes{};
    // The farthest the coast can reach from the origin.
    float Reach() const {
      float out = 0;
      for (const Lobe& l : Lobes) out = l.Offset > out ? l.Offset : out;
      return CoastRadius + CoastNoise + out;
    }
  };
  struct HillShape {
    float Height = 160;
    float Wavelength = 5200;
  };
  // A mountain ridge along a segment: a smooth crest `Height` high, `Width` its half-width.
  struct Ridge {
    Vector2 From{}, To{};
    float Width = 3000;
    float Height = 1500;
  };
  // A sheltered inlet from the coast: open water along Points from the mouth (the first) to the
  // head (the last), narrower at the mouth.
  struct BayShape {
    std::vector<Vector2> Points{};
    float MouthWidth = 1400;
    float Width = 2600;
  };
  // The coastal city: levelled ground, a harbour of open sea beside it and its buildings.
  struct CityShape {
    std::string Name{};
    Vector2 Centre{};
    float Radius = 1800;
    float Elevation = 6;
    Vector2 Harbour{};
    float HarbourRadius = 1400;
    int Buildings = 90;
  };
  struct ForestShape {
    float Cover = 0.38f;      // share of the land the forests cover
    float Wavelength = 6500;  // of the forest patches
    float Spacing = 90;       // between trees in a forest
    float MaxHeight = 1150;   // the tree line
  };
  // A road: level across, following the ground along its points.
  struct Road {
    float Width = 14;
    std::vector<Vector2> Points{};
  };

  uint32_t Seed = 1;
  IslandShape Island;
  HillShape Hills;
  std::vector<Ridge> Mountains{};
  BayShape Bay;
  CityShape City;
  ForestShape Forests;
  std::vector<Road> Roads{};
};

}  // namespace tv
