#include "world/MapChunkManager.h"

#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

namespace tv {

std::string MapChunkManager::ChunkName(const std::string& prefix, int x, int y) {
  return prefix + " X" + std::to_string(x) + " Y" + std::to_string(y);
}

void MapChunkManager::Init() {
  IsHDMapAvailable = SaveDataManager::Instance && SaveDataManager::Instance->PlayerAnalytics.HasDownloadedHDMap;
  PrepareChunkData();
  LoadPreMap();
}

void MapChunkManager::PrepareChunkData() {
  if (!MapChunk.X.empty()) {
    Log::Info("MapChunk data already exists! Clearing MapChunk data.");
    MapChunk.X.clear();
  }
  for (int x = 0; x < TotalXChunks; ++x) {
    MapChunk.X.emplace_back();
    MapChunk.X.back().Y.resize(static_cast<size_t>(TotalYChunks));
  }
}

float MapChunkManager::CellCentre(int total, int index, float size) {
  return size * static_cast<float>(total - index - 1) - (size * (static_cast<float>(total) * 0.5f) - size * 0.5f);
}

Vector3 MapChunkManager::CellPosition(int x, int y, float templateY) const {
  Vector3 scale = MapContainer ? MapContainer->GetTransform().LocalScale() : Vector3::One();
  const float size = static_cast<float>(ChunkSize);
  return {CellCentre(TotalXChunks, x, size) * scale.x, templateY * scale.y,
          CellCentre(TotalYChunks, y, size) * scale.z};
}

void MapChunkManager::LoadPreMap() {
  Resources& res = Engine::Current().GetResources();
  Scene& scene = GetScene();
  for (int x = 0; x < static_cast<int>(MapChunk.X.size()); ++x) {
    for (int y = 0; y < static_cast<int>(MapChunk.X[static_cast<size_t>(x)].Y.size()); ++y) {
      MapChunkDataStorageY& cell = MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)];
      if (cell.ChunkState != ChunkStates::None) {
        Log::Info("MapChunk X" + std::to_string(x) + ", Y" + std::to_string(y) +
                  " does not have an empty chunk state, no need to preload/load this chunk again!");
        continue;
      }
      std::string name = ChunkName(LowQualityLoadPrepend, x, y);
      const TemplateBuilder* t = res.FindTemplate(name);
      if (!t) {
        Log::Error("Terrain chunk resource missing: " + name);
        continue;
      }
      GameObject* chunk = scene.Instantiate(*t);
      auto* h = chunk->AddComponent<MapChunkHandler>();
      h->MapChunkX = x;
      h->MapChunkY = y;
      h->ChunkStateType = ChunkStates::LowQuality;
      float templateY = chunk->GetTransform().Position().y;
      if (MapContainer) chunk->GetTransform().SetParent(&MapContainer->GetTransform(), true);
      chunk->GetTransform().SetLocalScale(Vector3::One());
      chunk->GetTransform().SetPosition(CellPosition(x, y, templateY));
      cell.ChunkObject = chunk;
      cell.CachedLowQualityChunkObject = chunk;
      cell.ChunkState = ChunkStates::LowQuality;
    }
  }
}

}  // namespace tv
