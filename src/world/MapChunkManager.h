#pragma once
#include <memory>
#include <string>
#include <vector>

#include "persistence/SettingsEnums.h"
#include "platform/assets/BundleDownload.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace tv {

class Texture;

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

// On every chunk object: decides from the aircraft's distance whether its cell should be drawn
// finer (or, with the HD map, in high definition) or fall back to the low quality.
class MapChunkHandler : public Component {
 public:
  using ChunkStates = MapChunkDataStorageY::ChunkStates;
  int MapChunkX = 0;
  int MapChunkY = 0;
  ChunkStates ChunkStateType = ChunkStates::LowQuality;
  bool HasTriggered = false;

  void OnActivate() override { HasTriggered = false; }
  void OnFrame() override;

  // The squared horizontal distance under which a chunk counts as near, for a saved quality.
  static float LoadLimitSquared(QualityLevels quality);
  // Each chunk is examined once every 256 frames; one anti-diagonal of the grid per frame.
  static bool IsExaminationFrame(int64_t frame, int x, int y) { return frame % 256 == (x + y) * 4 + 4; }
};

// Owns the 8 x 8 terrain grid: every chunk exists in a low-quality form from start-up on, and
// near the aircraft its finer forms are loaded in and out.
class MapChunkManager : public Component {
 public:
  using ChunkStates = MapChunkDataStorageY::ChunkStates;
  static inline MapChunkManager* Instance = nullptr;

  bool IsHDMapAvailable = false;
  bool IsHDMapDownloading() const { return isHDMapDownloading_; }
  bool IsHDMapLoading() const { return isHDMapLoading_; }
  Ref<GameObject> MapContainer;
  int TotalXChunks = 8;
  int TotalYChunks = 8;
  int ChunkSize = 1050;
  std::string LowQualityLoadPrepend = "PRELOAD";
  std::string HighQualityLoadPrepend = "LOD";
  std::string HighDefinitionLoadPrepend = "HD";
  std::shared_ptr<Texture> GrassTexture;
  MapChunkDataStorage MapChunk;
  // Frames an asynchronous high-quality load takes: fixed, so that runs repeat frame for frame.
  int HighQualityLoadFrames = 2;
  // The asset server's base address (a setting); the chunk loader names its bundle below it.
  std::string AssetServerURL;
  static constexpr const char* ChunkBundlePath = "/assetbundles/com.Quelbo.Morwick_2/mountolympusmap.hd";
  static constexpr const char* TemplateSuffix = ".tvt";
  // The HD map's download (MapChunkManagerDownload.cpp): from the same server, a path ending in
  // the same file name, so both reach one cached copy. What the bundle must be, and how long the
  // transfer may go without a byte, are settings.
  static constexpr const char* DownloadBundlePath = "/assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd";
  BundleIntegrity HDMapBundle;
  int HDMapStallSeconds = 30;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // Closing the game stops a running download; its partial file goes with it.
  void OnQuit() override;
  void Init();
  void PrepareChunkData();
  void LoadPreMap();
  // The staged load of one cell, to be run by the caller (a chunk's handler).
  Task AsyncLoadMapChunk(int CurX, int CurY);
  void UnLoadMapChunk(int CurX, int CurY);
  // The download task (the HD map's own) marks the bundle as being written while it runs.
  void SetHDMapDownloading(bool downloading) { isHDMapDownloading_ = downloading; }
  // Starts ForceDownloadHDMap as this manager's task.
  void DownloadHDMap();
  Task ForceDownloadHDMap();
  // The yes-answers of the download and removal questions.
  void ConfirmDownloadHDMap();
  void ConfirmRemoveHDMap();
  // Requests the download task started (tests and the report count them).
  int HDMapRequests() const { return hdMapRequests_; }
  // The one-step high-quality load; nothing in the game calls it.
  void LoadMapChunk(int CurX, int CurY);

  // Null when x, y lie outside the grid (logged).
  MapChunkDataStorageY* Cell(int x, int y);
  // World x and z of a cell's centre (y is the template's own).
  Vector3 CellPosition(int x, int y, float templateY) const;
  // Where a grid of `total` cells of `size` puts the centre of cell `index` along one axis,
  // unscaled: index 0 on the positive side, the grid centred on the origin.
  static float CellCentre(int total, int index, float size);
  static std::string ChunkName(const std::string& prefix, int x, int y);

 private:
  // The common finish of a load: the new object replaces the cell's current one.
  void ShowLoadedChunk(MapChunkDataStorageY& cell, int x, int y, GameObject* chunk, ChunkStates state);
  MapChunkHandler* AddHandler(GameObject& chunk, int x, int y, ChunkStates state);
  friend class HDMapLoadingHold;
  // The HD path of a load; `out` stays null when the cell keeps what it has.
  Task LoadHighDefinition(int x, int y, GameObject*& out);
  // A bundle that cannot be read: the HD map counts as not downloaded, saved.
  void ForgetHDMap(const std::string& reason);
  // Start-up: the cache's scan is told what the HD bundle must be, and what it found settles
  // the saved flag.
  void ScanBundleCache();
  Task SettleCachedHDMap();
  // Both HD flags off and saved (a failed or removed copy).
  void ClearHDMapFlags();
  bool isHDMapDownloading_ = false;
  bool isHDMapLoading_ = false;
  int hdMapRequests_ = 0;
  std::shared_ptr<BundleDownloadRequest> download_;
};

}  // namespace tv
