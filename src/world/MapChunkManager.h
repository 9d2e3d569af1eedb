#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

// One cell of the terrain grid.
struct MapChunkDataStorageY {
  enum class ChunkStates { None = 0, LowQuality = 1, HighQuality = 2, HighDefinition = 3 };
  ChunkStates ChunkState = ChunkStates::None;
  Ref<GameObject> ChunkObject;
  Ref<GameObject> CachedLowQualityChunkObject;
};
struct MapChunkDataStorageX {
  std::vector<MapChunkDataStorageY> Y;
};
struct MapChunkDataStorage {
  std::vector<MapChunkDataStorageX> X;
};

// Marks a chunk object with its cell and quality.
class MapChunkHandler : public Component {
 public:
  int MapChunkX = 0;
  int MapChunkY = 0;
  MapChunkDataStorageY::ChunkStates ChunkStateType = MapChunkDataStorageY::ChunkStates::LowQuality;
  bool HasTriggered = false;
  void OnActivate() override { HasTriggered = false; }
};

// Owns the 8 x 8 terrain grid; every chunk exists in a low-quality form from start-up on.
class MapChunkManager : public Component {
 public:
  using ChunkStates = MapChunkDataStorageY::ChunkStates;
  static inline MapChunkManager* Instance = nullptr;
  bool IsHDMapAvailable = false;
  Ref<GameObject> MapContainer;
  int TotalXChunks = 8;
  int TotalYChunks = 8;
  int ChunkSize = 1050;
  std::string LowQualityLoadPrepend = "PRELOAD";
  std::string HighQualityLoadPrepend = "LOD";
  std::string HighDefinitionLoadPrepend = "HD";
  MapChunkDataStorage MapChunk;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void Init();
  void PrepareChunkData();
  void LoadPreMap();
  // World x and z of a cell's centre (y is the template's own).
  Vector3 CellPosition(int x, int y, float templateY) const;
  // Where a grid of `total` cells of `size` puts the centre of cell `index` along one axis,
  // unscaled: index 0 on the positive side, the grid centred on the origin.
  static float CellCentre(int total, int index, float size);
  static std::string ChunkName(const std::string& prefix, int x, int y);
};

}  // namespace tv
