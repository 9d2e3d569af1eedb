/*
 * Builds the terrain as a grid of chunks and swaps their quality as the aircraft moves. Init makes
 * the cells and gives them low-quality objects, each carrying a MapChunkHandler. The handlers
 * compare their distance to the aircraft with a limit and ask the manager for a better chunk or a
 * return to the low one. The manager's cells hold the object on show, the cached low-quality one
 * and the state. High-definition loads go through a bundle one at a time, and a failed one
 * withdraws the HD map as a whole.
 */
#include "world/MapChunkManager.h"

#include <string>
#include <vector>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"

namespace tv {

namespace {
using ChunkStates = MapChunkDataStorageY::ChunkStates;

std::string CellText(int x, int y) { return "MapChunk X:" + std::to_string(x) + ", Y:" + std::to_string(y); }

// The flown aircraft's body; none when no aircraft is chosen or the choice lies off the roster.
Rigidbody* AircraftBody() {
  FlightManager* fm = FlightManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  if (!fm || !planes) return nullptr;
  const int id = planes->CurrentPlane;
  // The ID has to fit both the roster and the handler list, whose lengths are separate; the
  // default -1 style of "none chosen" fails the first test.
  if (id < 0 || id >= planes->TotalPlanes || id >= static_cast<int>(fm->FlightHandlerList.size())) return nullptr;
  FlightHandler* fh = fm->FlightHandlerList[static_cast<size_t>(id)].Get();
  return fh ? fh->SelfRigidbody.Get() : nullptr;
}

QualityLevels SavedQuality() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  return sdm ? sdm->PlayerSettings.QualityLevel : QualityLevels::Mid;
}
}  // namespace

// ---- the per-chunk decision ----

float MapChunkHandler::LoadLimitSquared(QualityLevels quality) {
  // Squared distances, compared without a square root: about 7071 units for Low, 9354 for Mid and
  // 11180 for High. A value outside the enumeration falls through to 5000.
  switch (quality) {
    case QualityLevels::Low: return 5.0e7f;
    case QualityLevels::Mid: return 8.75e7f;
    case QualityLevels::High: return 1.25e8f;
  }
  return 2.5e7f;
}

void MapChunkHandler::OnFrame() {
  LevelManager* levels = LevelManager::Instance;
  MapChunkManager* chunks = MapChunkManager::Instance;
  // Once HasTriggered is set, this handler does not ask again on later frames while its request is
  // being carried out.
  if (!levels || !chunks || levels->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame || HasTriggered) return;
  if (!IsExaminationFrame(Time::FrameCount(), MapChunkX, MapChunkY)) return;
  Rigidbody* body = AircraftBody();
  if (!body) return;
  const Vector3 here = GetTransform().Position(), plane = body->Position();
  // Distance over the ground only, so climbing does not make the chunks below fall back.
  const float dx = here.x - plane.x, dz = here.z - plane.z;
  const float d = dx * dx + dz * dz, limit = LoadLimitSquared(SavedQuality());

  // This comes before the distance decision, so no handler starts a load during the download,
  // low-quality chunks included.
  if (chunks->IsHDMapDownloading()) {
    // Back to the low quality while the HD map is written; this object goes with the unload.
    if (ChunkStateType != ChunkStates::LowQuality) chunks->UnLoadMapChunk(MapChunkX, MapChunkY);
    return;
  }
  switch (ChunkStateType) {
    case ChunkStates::LowQuality:
      if (d < limit) {
        StartTask(chunks->AsyncLoadMapChunk(MapChunkX, MapChunkY));
        HasTriggered = true;
      }
      break;
    case ChunkStates::HighQuality:
    case ChunkStates::HighDefinition: {
      // For a HighDefinition chunk the exchange runs the other way: once ForgetHDMap has cleared
      // the flag, the chunk is replaced by its high-quality version.
      const bool upgrade =
          ChunkStateType == ChunkStates::HighQuality ? chunks->IsHDMapAvailable : !chunks->IsHDMapAvailable;
      // Distance goes first, so a chunk out of range falls back even when an exchange is due. A
      // distance equal to the limit counts as out of range, matching the strict test for loading.
      if (d >= limit) {
        chunks->UnLoadMapChunk(MapChunkX, MapChunkY);
        HasTriggered = true;
      } else if (upgrade) {
        StartTask(chunks->AsyncLoadMapChunk(MapChunkX, MapChunkY));
        HasTriggered = true;
      }
      break;
    }
    case ChunkStates::None: break;
  }
}

// ---- the grid ----

std::string MapChunkManager::ChunkName(const std::string& prefix, int x, int y) {
  return prefix + " X" + std::to_string(x) + " Y" + std::to_string(y);
}

// The order matters: the saved flag is read before any handler exists to act on it, and LoadPreMap
// walks the cells that PrepareChunkData makes.
void MapChunkManager::Init() {
  IsHDMapAvailable = SaveDataManager::Instance && SaveDataManager::Instance->PlayerAnalytics.HasDownloadedHDMap;
  ScanBundleCache();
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

// The pointer leads into the grid's vectors and is good only until PrepareChunkData rebuilds them.
MapChunkDataStorageY* MapChunkManager::Cell(int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(MapChunk.X.size()) ||
      y >= static_cast<int>(MapChunk.X[static_cast<size_t>(x)].Y.size())) {
    Log::Error("MapChunkManager: no cell " + std::to_string(x) + ", " + std::to_string(y) + " in the grid");
    return nullptr;
  }
  return &MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)];
}

float MapChunkManager::CellCentre(int total, int index, float size) {
  // Centres the row on 0 and counts downwards: with 4 cells of size 100, index 0 lies at 150,
  // index 1 at 50 and index 3 at -150.
  return size * static_cast<float>(total - index - 1) - (size * (static_cast<float>(total) * 0.5f) - size * 0.5f);
}

Vector3 MapChunkManager::CellPosition(int x, int y, float templateY) const {
  // The container's scale is multiplied in by hand because the callers write the result with
  // SetPosition, not as a local position.
  Vector3 scale = MapContainer ? MapContainer->GetTransform().LocalScale() : Vector3::One();
  const float size = static_cast<float>(ChunkSize);
  return {CellCentre(TotalXChunks, x, size) * scale.x, templateY * scale.y,
          CellCentre(TotalYChunks, y, size) * scale.z};
}

MapChunkHandler* MapChunkManager::AddHandler(GameObject& chunk, int x, int y, ChunkStates state) {
  auto* h = chunk.AddComponent<MapChunkHandler>();
  h->MapChunkX = x;
  h->MapChunkY = y;
  // The handler's state describes its own object and is set once here; the cell's state describes
  // whichever object is on show.
  h->ChunkStateType = state;
  return h;
}

void MapChunkManager::LoadPreMap() {
  Resources& res = Engine::Current().GetResources();
  Scene& scene = GetScene();
  // Their meshes are made side by side first; the loop below only builds the objects.
  std::vector<std::string> names;
  for (int x = 0; x < static_cast<int>(MapChunk.X.size()); ++x)
    for (int y = 0; y < static_cast<int>(MapChunk.X[static_cast<size_t>(x)].Y.size()); ++y)
      if (MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)].ChunkState == ChunkStates::None)
        names.push_back(ChunkName(LowQualityLoadPrepend, x, y));
  res.PrepareTemplates(names);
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
        // The cell stays in state None and the loop goes on, so one missing resource does not cost
        // the rest of the map.
        Log::Error("Terrain chunk resource missing: " + name);
        continue;
      }
      GameObject* chunk = scene.Instantiate(*t);
      AddHandler(*chunk, x, y, ChunkStates::LowQuality);
      // Read before the reparenting and the new position below, while it is still the template's
      // own height.
      float templateY = chunk->GetTransform().Position().y;
      if (MapContainer) chunk->GetTransform().SetParent(&MapContainer->GetTransform(), true);
      chunk->GetTransform().SetLocalScale(Vector3::One());
      chunk->GetTransform().SetPosition(CellPosition(x, y, templateY));
      cell.ChunkObject = chunk;
      // The second reference lets UnLoadMapChunk bring this object back at once, without loading
      // anything.
      cell.CachedLowQualityChunkObject = chunk;
      cell.ChunkState = ChunkStates::LowQuality;
    }
  }
}

// ---- loading and falling back ----

void MapChunkManager::ShowLoadedChunk(MapChunkDataStorageY& cell, int x, int y, GameObject* chunk, ChunkStates state) {
  AddHandler(*chunk, x, y, state);
  GameObject* current = cell.ChunkObject.Get();
  // The low quality is kept for the rest of the run; anything else is replaced for good (its
  // destruction waits for the frame's end, so a task running on it finishes its step first).
  if (current && current == cell.CachedLowQualityChunkObject.Get())
    current->SetActive(false);
  else if (current)
    GetScene().Destroy(current);
  if (MapContainer) chunk->GetTransform().SetParent(&MapContainer->GetTransform(), true);
  chunk->GetTransform().SetLocalScale(Vector3::One());
  GameObject* low = cell.CachedLowQualityChunkObject.Get();
  // The low chunk's height already carries the container's scale, so it is added after
  // CellPosition. With a template height of 10 and a scale of 2 the low chunk stands at 20; passed
  // in as templateY, that would come out as 40.
  chunk->GetTransform().SetPosition(CellPosition(x, y, 0) + Vector3(0, low ? low->GetTransform().Position().y : 0, 0));
  cell.ChunkObject = chunk;
  cell.ChunkState = state;
}

Task MapChunkManager::AsyncLoadMapChunk(int CurX, int CurY) {
  MapChunkDataStorageY* found = Cell(CurX, CurY);
  if (!found) co_return;
  // This reference is held across the waits below, so the grid must not be rebuilt while a load is
  // running.
  MapChunkDataStorageY& cell = *found;
  // Being loaded depends on the flag as well as the state: a HighQuality cell goes on to the HD
  // branch when the HD map is available, and a HighDefinition one goes back to high quality when
  // it is not.
  if (cell.ChunkState == ChunkStates::HighQuality && !IsHDMapAvailable) {
    Log::Info(CellText(CurX, CurY) + " is already loaded in a HighQuality state!");
    co_return;
  }
  if (cell.ChunkState == ChunkStates::HighDefinition && IsHDMapAvailable) {
    Log::Info(CellText(CurX, CurY) + " is already loaded in a HighDefinition state!");
    co_return;
  }
  GameObject* chunk = nullptr;
  ChunkStates state = ChunkStates::HighQuality;
  if (!IsHDMapAvailable) {
    auto request = Engine::Current().GetResources().LoadAsync(ChunkName(HighQualityLoadPrepend, CurX, CurY),
                                                              HighQualityLoadFrames);
    while (!request->IsDone()) co_await NextFrame{};
    chunk = GetScene().Instantiate(*request->Template());
  } else {
    co_await LoadHighDefinition(CurX, CurY, chunk);
    // After a failed HD load the cell keeps its object and state. ForgetHDMap has cleared the flag
    // by then, so the next call takes the high-quality branch.
    if (!chunk) co_return;
    state = ChunkStates::HighDefinition;
  }
  ShowLoadedChunk(cell, CurX, CurY, chunk, state);
}

// Holds IsHDMapLoading through one HD load and lets go of it (closing the bundle) however the
// load ends, also when its task is stopped with the map hidden: otherwise every later HD load
// would wait for ever.
class HDMapLoadingHold {
 public:
  explicit HDMapLoadingHold(MapChunkManager& m) : manager_(&m) { m.isHDMapLoading_ = true; }
  ~HDMapLoadingHold() { Release(); }
  HDMapLoadingHold(const HDMapLoadingHold&) = delete;
  HDMapLoadingHold& operator=(const HDMapLoadingHold&) = delete;
  void Release() {
    if (Bundle) Bundle->Unload(false);
    Bundle.reset();
    if (Request) Request->Dispose();
    Request.reset();
    // The flag is written only while this manager is still the current Instance, since a stopped
    // task may let go of its hold late.
    if (manager_ && MapChunkManager::Instance == manager_) manager_->isHDMapLoading_ = false;
    // Makes a second Release harmless: the destructor runs it again after an explicit call, when
    // another load may already have set the flag.
    manager_ = nullptr;
  }
  std::shared_ptr<BundleRequest> Request;
  std::shared_ptr<AssetBundle> Bundle;

 private:
  MapChunkManager* manager_;
};

// Clears the flag in use and the saved one, so the next Init does not try the HD map again.
// HighDefinition chunks on show see the change through their handlers and reload as high quality.
void MapChunkManager::ForgetHDMap(const std::string& reason) {
  Log::Error("Failed to download HD map chunk!" + reason);
  IsHDMapAvailable = false;
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    sdm->PlayerAnalytics.HasDownloadedHDMap = false;
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
}

Task MapChunkManager::LoadHighDefinition(int x, int y, GameObject*& out) {
  BundleCache& cache = Engine::Current().GetResources().Bundles();
  while (!cache.Ready()) co_await NextFrame{};
  while (isHDMapDownloading_) co_await NextFrame{};
  while (isHDMapLoading_) co_await NextFrame{};
  // No wait lies between seeing the flag down and raising it here, so two loads resumed in the
  // same frame cannot both go ahead.
  HDMapLoadingHold hold(*this);
  // The chunk loader only ever opens the cached copy; downloading is the HD map's own task.
  hold.Request = cache.LoadFromCache(AssetServerURL + ChunkBundlePath, 0);
  while (!hold.Request->IsDone()) co_await NextFrame{};
  if (!hold.Request->Error().empty()) {
    // Leaves out untouched, which the caller reads as failure; the hold's destructor frees the
    // request and the flag.
    ForgetHDMap(hold.Request->Error());
    co_return;
  }
  hold.Bundle = hold.Request->Bundle();
  auto asset = hold.Bundle->LoadAssetWithSubAssetsAsync(ChunkName(HighDefinitionLoadPrepend, x, y) + TemplateSuffix);
  while (!asset->IsDone()) co_await NextFrame{};
  if (!asset->Template()) {
    ForgetHDMap(asset->Error());
    co_return;
  }
  GameObject* chunk = GetScene().Instantiate(*asset->Template());
  // A chunk with no renderer or material is logged but still handed out, without the overlay
  // texture.
  if (auto* r = chunk->GetComponentInChildren<MeshRenderer>(true); r && r->SharedMaterial())
    r->SharedMaterial()->SetTexture("_OverlayTex", GrassTexture);
  else
    Log::Error("Could not find MeshRenderer on NewChunkObj!");
  // Let go before the result is handed over, so the next waiting load need not wait for this task
  // to end.
  hold.Release();
  out = chunk;
}

void MapChunkManager::UnLoadMapChunk(int CurX, int CurY) {
  MapChunkDataStorageY* cell = Cell(CurX, CurY);
  if (!cell) return;
  if (cell->ChunkState == ChunkStates::LowQuality) {
    Log::Info("MapChunk X: " + std::to_string(CurX) + ", Y:" + std::to_string(CurY) +
              " is already in a LowQuality state!");
    return;
  }
  GameObject* low = cell->CachedLowQualityChunkObject.Get();
  // The comparison protects the cached low-quality object, which has to outlive each better chunk
  // shown in its cell.
  if (GameObject* current = cell->ChunkObject.Get(); current && current != low) GetScene().Destroy(current);
  cell->ChunkObject = low;
  if (low) low->SetActive(true);
  cell->ChunkState = ChunkStates::LowQuality;
}

// The immediate counterpart of AsyncLoadMapChunk: it finds the template within the call and shows
// the high quality whatever IsHDMapAvailable says.
void MapChunkManager::LoadMapChunk(int CurX, int CurY) {
  MapChunkDataStorageY* cell = Cell(CurX, CurY);
  if (!cell) return;
  if (cell->ChunkState == ChunkStates::HighQuality && !IsHDMapAvailable) {
    Log::Info(CellText(CurX, CurY) + " is already loaded in a HighQuality state!");
    return;
  }
  const TemplateBuilder* t =
      Engine::Current().GetResources().FindTemplate(ChunkName(HighQualityLoadPrepend, CurX, CurY));
  // Checked before ShowLoadedChunk, so a missing resource leaves the chunk on show in place.
  if (!t) {
    Log::Error("Terrain chunk resource missing: " + ChunkName(HighQualityLoadPrepend, CurX, CurY));
    return;
  }
  ShowLoadedChunk(*cell, CurX, CurY, GetScene().Instantiate(*t), ChunkStates::HighQuality);
}

}  // namespace tv
