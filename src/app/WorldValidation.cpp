/*
 * Checks a loaded world against the terrain bake it was made from: resource names, chunk
 * placement, collision heights, water, layers and the HD bundle. A check gets a Context with the
 * scene, resources, chunk manager and bake, and answers with a Result whose detail holds either
 * the faults or a short summary. Bundle has to run before Collision, because its report carries
 * the HD collider grids that Collision compares with the bake. Collision and SceneWater also cast
 * rays, so the world's colliders must already be in the physics world. Some checks instantiate
 * chunks in the live scene and destroy them again at once.
 */
#include "app/WorldValidation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "bake/terrain/HdBundleBake.h"
#include "content/data/HdMapSettingsLoader.h"
#include "content/island/TerrainBake.h"
#include "content/scene/GameScene.h"
#include "flight/FlightManager.h"
#include "missions/WaterReferences.h"
#include "platform/assets/BundleAssets.h"
#include "platform/assets/BundleFile.h"
#include "platform/assets/Resources.h"
#include "platform/core/Sha256.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "ui/MenuScreenManager.h"
#include "world/MapChunkManager.h"

namespace tv::WorldValidation {

namespace {
using Cell = MapChunkDataStorageY;
// A downward ray covers heights from 2500 to -2500; a surface outside that range would count as
// missing.
constexpr float kRayTop = 2500, kRayLength = 5000;
constexpr float kSurfaceTolerance = 0.05f;

Result Named(const char* name) {
  Result r;
  r.Name = name;
  return r;
}

// Keeps the first few faults in the detail and counts the rest.
class Faults {
 public:
  explicit Faults(Result& r) : r_(r) {}
  ~Faults() {
    if (count_ > kShown) r_.Detail += "; and " + std::to_string(count_ - kShown) + " more";
  }
  // The first call already fails the result. Calls after the fourth only raise the count, which
  // keeps the detail short when a whole grid is wrong. Nothing here sets Ok back to true.
  void Add(const std::string& what) {
    r_.Ok = false;
    if (++count_ > kShown) return;
    if (!r_.Detail.empty()) r_.Detail += "; ";
    r_.Detail += what;
  }
  int Count() const { return count_; }

 private:
  static constexpr int kShown = 4;
  Result& r_;
  int count_ = 0;
};

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Fixed(float v, int digits = 2) {
  // snprintf cuts the text to fit buf, so a very large value is shortened and cannot overrun it.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Goes through x in the outer loop and y in the inner one, an order HeightsHash depends on. A
// return inside the callback leaves only that cell; the walk goes on with the next.
void EachCell(const std::function<void(int, int)>& fn) {
  for (int x = 0; x < WorldGrid::Chunks; ++x)
    for (int y = 0; y < WorldGrid::Chunks; ++y) fn(x, y);
}

// Null when the manager's grid is smaller than WorldGrid says, so callers can report a missing
// cell and need not index past the end. The pointer leads into the manager's own vectors and holds
// only while they are not resized.
const Cell* CellAt(const Context& c, int x, int y) {
  const auto& cols = c.Chunks->MapChunk.X;
  if (x >= static_cast<int>(cols.size()) || y >= static_cast<int>(cols[static_cast<size_t>(x)].Y.size()))
    return nullptr;
  return &cols[static_cast<size_t>(x)].Y[static_cast<size_t>(y)];
}

// Compares the floats bit by bit with no tolerance: 0.0 and -0.0 count as different. The sizes are
// tested first, so memcmp stays within both arrays.
bool SameHeights(const HeightfieldData& a, const HeightfieldData& b) {
  return a.Width == b.Width && a.Depth == b.Depth && a.CellSize == b.CellSize && a.Heights.size() == b.Heights.size() &&
         std::memcmp(a.Heights.data(), b.Heights.data(), a.Heights.size() * sizeof(float)) == 0;
}

// The chunk's own collider grid (its "Ground" child).
const HeightfieldData* ColliderOf(const GameObject* chunk) {
  if (!chunk) return nullptr;
  auto* field = chunk->GetComponentInChildren<HeightfieldCollider>(true);
  // A borrowed pointer into the collider's data, so callers must finish with it before they
  // destroy the chunk.
  return field && field->Data() ? field->Data().get() : nullptr;
}

// Prefers the map the menu holds and falls back to an object named "Map" in the scene, so it also
// works when there is no menu manager.
GameObject* MainMap(const Context& c) {
  if (MenuScreenManager::Instance && MenuScreenManager::Instance->MainMap)
    return MenuScreenManager::Instance->MainMap.Get();
  return c.TheScene->FindIncludingInactive("Map");
}

std::filesystem::path BundleFilePath(const Context& c) { return c.AssetDir / "hd" / HdBundle::Path; }

// Hashes and counts in blocks of 1 MiB, so a large bundle is never held in memory whole.
bool HashFile(const std::filesystem::path& file, uint64_t& size, std::string& hex) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  Sha256 h;
  std::vector<char> buf(1 << 20);
  size = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually comes up short and puts the stream in a failed state, yet its bytes
    // still count. A file of 2.5 MiB gives 1, 1 and 0.5 MiB, and then the loop ends.
    const auto got = static_cast<size_t>(in.gcount());
    h.Update(buf.data(), got);
    size += got;
  }
  hex = Sha256::Hex(h.Finish());
  // Only reaching the end of the file is success; a read error also ends the loop but does not set
  // eof.
  return in.eof();
}
}  // namespace

// The HD names are not looked up here, since those templates are in the bundle and Bundle loads
// them by name.
Result Names(const Context& c) {
  Result r = Named("names");
  Faults f(r);
  int objects = 0;
  EachCell([&](int x, int y) {
    for (const char* prefix : {"PRELOAD", "LOD"})
      if (!c.Res->FindTemplate(MapChunkManager::ChunkName(prefix, x, y)))
        f.Add(MapChunkManager::ChunkName(prefix, x, y) + " is not a resource");
    const Cell* cell = CellAt(c, x, y);
    const GameObject* o = cell ? cell->CachedLowQualityChunkObject.Get() : nullptr;
    if (!o) return f.Add("cell " + At(x, y) + " has no low-quality object");
    // The object's name and its handler's coordinates and state must agree with the grid position,
    // so two swapped cells are found even though both exist.
    auto* h = o->GetComponent<MapChunkHandler>();
    if (o->Name() != MapChunkManager::ChunkName("PRELOAD", x, y) || !h || h->MapChunkX != x || h->MapChunkY != y ||
        h->ChunkStateType != Cell::ChunkStates::LowQuality)
      return f.Add("cell " + At(x, y) + " holds " + o->Name() + " with a handler that does not name it");
    ++objects;
  });
  // A missing container passes here; Placement is the check that reports it.
  if (c.Chunks->MapContainer && c.Chunks->MapContainer->Name() != "MapContainer")
    f.Add("the chunks' container is called " + c.Chunks->MapContainer->Name());
  // The summary is written only on success, as it would otherwise overwrite the collected faults.
  if (r.Ok)
    r.Detail = "resources=" + std::to_string(2 * WorldGrid::Chunks * WorldGrid::Chunks) +
               " objects=" + std::to_string(objects);
  return r;
}

// Cells without a low-quality object are passed over, because Names already reports them.
Result Placement(const Context& c) {
  Result r = Named("placement");
  Faults f(r);
  const GameObject* container = c.Chunks->MapContainer.Get();
  if (!container) {
    f.Add("MapChunkManager has no MapContainer");
    return r;
  }
  const Vector3 scale = container->GetTransform().LocalScale();
  if (scale != Vector3::One() * WorldGrid::ContainerScale) f.Add("MapContainer is not at scale 10");
  const float size = static_cast<float>(c.Chunks->ChunkSize), n = static_cast<float>(WorldGrid::Chunks);
  EachCell([&](int x, int y) {
    const Cell* cell = CellAt(c, x, y);
    const GameObject* o = cell ? cell->CachedLowQualityChunkObject.Get() : nullptr;
    if (!o) return;
    // The streamer's own placement, worked out afresh, against where the terrain was sampled.
    const float px =
        (static_cast<float>(c.Chunks->ChunkSize * (WorldGrid::Chunks - x - 1)) - (size * n * 0.5f - size * 0.5f)) *
        scale.x;
    const float pz =
        (static_cast<float>(c.Chunks->ChunkSize * (WorldGrid::Chunks - y - 1)) - (size * n * 0.5f - size * 0.5f)) *
        scale.z;
    const Vector3 p = o->GetTransform().Position();
    if (std::abs(p.x - px) > 0.01f || std::abs(p.z - pz) > 0.01f || std::abs(p.y) > 0.01f)
      return f.Add("cell " + At(x, y) + " stands at " + Fixed(p.x) + "," + Fixed(p.z));
    if (&o->GetTransform().Parent()->GetGameObject() != container || o->GetTransform().LocalScale() != Vector3::One())
      return f.Add("cell " + At(x, y) + " is not a child of MapContainer at scale 1");
    const auto* field = o->GetComponentInChildren<HeightfieldCollider>(true);
    // The sample index is mirrored the same way as the position: the last chunk starts at sample 0
    // and chunk 0 starts at (Chunks - 1) * ColliderCells.
    const int gx = (WorldGrid::Chunks - 1 - x) * WorldGrid::ColliderCells,
              gz = (WorldGrid::Chunks - 1 - y) * WorldGrid::ColliderCells;
    const Vector3 corner = field ? field->GetTransform().Position() : Vector3{};
    // SampleX serves for z as well, since both axes use the same spacing and origin here.
    if (!field || std::abs(corner.x - TerrainBake::SampleX(gx)) > 0.01f ||
        std::abs(corner.z - TerrainBake::SampleX(gz)) > 0.01f)
      f.Add("cell " + At(x, y) + "'s collider does not start where its terrain was sampled");
  });
  if (r.Ok) r.Detail = "cells=" + std::to_string(WorldGrid::Chunks * WorldGrid::Chunks);
  return r;
}

// Holds the three qualities of a chunk to the same baked heights, so the ground does not move
// under an aircraft when the streamer swaps one for another.
Result Collision(const Context& c, const BundleReport& bundle) {
  Result r = Named("collision");
  Faults f(r);
  int lods = 0, hds = 0;
  EachCell([&](int x, int y) {
    const HeightfieldData& baked = *c.Bake->At(x, y).Heights;
    const Cell* cell = CellAt(c, x, y);
    const HeightfieldData* low = ColliderOf(cell ? cell->CachedLowQualityChunkObject.Get() : nullptr);
    if (!low || !SameHeights(*low, baked)) f.Add("PRELOAD " + At(x, y) + " collides with other heights");
    // A missing LOD template is skipped and shows only as a lower lod count; Names reports it as a
    // fault.
    if (const TemplateBuilder* t = c.Res->FindTemplate(MapChunkManager::ChunkName("LOD", x, y))) {
      GameObject* lod = c.TheScene->Instantiate(*t);
      const HeightfieldData* high = ColliderOf(lod);
      if (!high || !SameHeights(*high, baked)) f.Add("LOD " + At(x, y) + " collides with other heights");
      // Destroyed only after high has been compared, as high points into its collider, and before
      // the rays below are cast, so that they do not meet a second copy of the ground.
      c.TheScene->DestroyImmediate(lod);
      ++lods;
    }
    // The same x * Chunks + y index that Bundle fills. The list is empty when Bundle gave up
    // early, and an entry is null when that chunk failed there; both are left out of the hd count.
    const size_t i = static_cast<size_t>(x * WorldGrid::Chunks + y);
    if (i < bundle.Colliders.size() && bundle.Colliders[i]) {
      if (!SameHeights(*bundle.Colliders[i], baked)) f.Add("HD " + At(x, y) + " collides with other heights");
      ++hds;
    }
  });
  // Rays in the physics world land on the sampled surface, 16 per chunk, off the sample lines.
  const uint32_t terrain = Layers::Mask(Layers::NameToLayer("Terrain"));
  float worst = 0;
  // Steps of a quarter chunk give four rays per axis: 0.031, 0.281, 0.531 and 0.781 for the first
  // chunk. The different starts for x and z also keep the rays off the cells' diagonals through
  // equal offsets.
  for (float fx = 0.031f; fx < WorldGrid::Chunks; fx += 0.25f)
    for (float fz = 0.047f; fz < WorldGrid::Chunks; fz += 0.25f) {
      const float x = -WorldGrid::HalfExtent + fx * WorldGrid::ChunkWorldSize;
      const float z = -WorldGrid::HalfExtent + fz * WorldGrid::ChunkWorldSize;
      RaycastHit hit;
      if (!Physics::Raycast({x, kRayTop, z}, Vector3::Down(), hit, kRayLength, terrain, QueryTriggers::Ignore)) {
        f.Add("no terrain under " + Fixed(x, 0) + "," + Fixed(z, 0));
        continue;
      }
      // Only the largest error is kept, so a surface that is off everywhere makes one fault and
      // not one per ray.
      worst = std::max(worst, std::abs(hit.point.y - c.Bake->HeightAt(x, z)));
    }
  if (worst > kSurfaceTolerance) f.Add("rays land " + Fixed(worst, 3) + " from the sampled surface");
  if (r.Ok) r.Detail = "lod=" + std::to_string(lods) + " hd=" + std::to_string(hds) + " rays_off_by=" + Fixed(worst, 3);
  return r;
}

// Looks at the water from two sides: first that the listed colliders are tagged, layered and end
// at sea level, then that sea points really have one of them above or below the surface's height
// range.
Result SceneWater(const Context& c) {
  Result r = Named("water");
  Faults f(r);
  GameObject* map = MainMap(c);
  auto* refs = map ? map->GetComponent<WaterReferences>() : nullptr;
  const int layer = Layers::NameToLayer("Water");
  if (!refs || refs->WaterColliders.empty() || layer < 0) {
    f.Add("the main map has no WaterReferences or there is no Water layer");
    return r;
  }
  for (const auto& ref : refs->WaterColliders) {
    const Collider* col = ref.Get();
    // Empty references are passed over without a fault, though the colliders count in the summary
    // includes them.
    if (!col) continue;
    const GameObject& o = col->GetGameObject();
    if (!o.HasTag("Water") || o.Layer() != layer) f.Add(o.Name() + " is not tagged and layered Water");
    if (std::abs(col->GetBounds().Max().y - WorldGrid::SeaLevel) > kSurfaceTolerance)
      f.Add(o.Name() + " does not end at the surface");
  }
  // Every sea point on a 1000-unit grid, and the sea around the grid: a ray from above finds a
  // water box there whose top is the surface. (Bullet puts a ray's hit on a box this large up to
  // a few units off its face, so the top is read from the box itself; the offset is reported.)
  int points = 0;
  float rayOff = 0;
  // The mask holds the Water layer alone, so terrain or buildings above the water cannot stop
  // these rays.
  const uint32_t mask = Layers::Mask(layer);
  // Starts nearly 4000 outside the grid and ends within 4000 beyond it. With a HalfExtent of
  // 10000, x runs from -13963 to 13037.
  for (float x = -WorldGrid::HalfExtent - 3963; x <= WorldGrid::HalfExtent + 4000; x += 1000)
    for (float z = -WorldGrid::HalfExtent - 3951; z <= WorldGrid::HalfExtent + 4000; z += 1000) {
      const bool inside = std::abs(x) < WorldGrid::HalfExtent && std::abs(z) < WorldGrid::HalfExtent;
      // Land is skipped only inside the grid. Outside it a point always counts as sea, and
      // HeightAt is not asked there.
      if (inside && c.Bake->HeightAt(x, z) >= WorldGrid::SeaLevel) continue;
      ++points;
      RaycastHit hit;
      if (!Physics::Raycast({x, kRayTop, z}, Vector3::Down(), hit, kRayLength, mask, QueryTriggers::Collide)) {
        f.Add("no water under " + Fixed(x, 0) + "," + Fixed(z, 0));
        continue;
      }
      // Compares by identity, so a stray collider on the Water layer is reported even if its top
      // is at the right height.
      const bool listed = std::any_of(refs->WaterColliders.begin(), refs->WaterColliders.end(),
                                      [&](const auto& ref) { return ref.Get() == hit.collider; });
      if (!listed || std::abs(hit.collider->GetBounds().Max().y - WorldGrid::SeaLevel) > 0.01f)
        f.Add(hit.gameObject->Name() + " under " + Fixed(x, 0) + "," + Fixed(z, 0) + " is not a listed water surface");
      // Only reported in the summary; it never fails the check.
      rayOff = std::max(rayOff, std::abs(hit.point.y - WorldGrid::SeaLevel));
    }
  if (FlightManager* fm = FlightManager::Instance; fm && !(fm->GroundLayerMask & mask))
    f.Add("Water is not in the ground mask");
  if (r.Ok)
    r.Detail = "colliders=" + std::to_string(refs->WaterColliders.size()) + " sea_points=" + std::to_string(points) +
               " rays_off_by=" + Fixed(rayOff, 2);
  return r;
}

Result LayerUse(const Context& c) {
  Result r = Named("layers");
  Faults f(r);
  const int terrain = Layers::NameToLayer("Terrain");
  const int buildings = Layers::NameToLayer("Buildings"), standard = Layers::NameToLayer("Default");
  for (const char* name : {"Terrain", "Water", "Buildings", "Default"})
    if (Layers::NameToLayer(name) < 0) f.Add(std::string("no layer is named ") + name);
  // Stops here because an unknown layer is a negative number, which the comparisons below would
  // take for a real layer.
  if (!r.Ok) return r;
  // Chunks, their runways and roads on Terrain, their trees on Default.
  int checked = 0;
  // A std::function, since the lambda has to call itself by name through the captured reference.
  std::function<void(const Transform&, bool)> walk = [&](const Transform& t, bool chunk) {
    const GameObject& o = t.GetGameObject();
    const bool trees = o.Name() == "Trees";
    // Only the object named "Trees" is expected on Default. The exception is not handed down, so
    // objects below it are held to Terrain like the rest of the chunk.
    const int want = chunk ? (trees ? standard : terrain) : o.Layer();
    if (o.Layer() != want) f.Add(o.Name() + " is on layer " + Layers::LayerToName(o.Layer()));
    ++checked;
    for (const Transform* ch : t.Children()) walk(*ch, chunk);
  };
  EachCell([&](int x, int y) {
    const Cell* cell = CellAt(c, x, y);
    if (const GameObject* o = cell ? cell->CachedLowQualityChunkObject.Get() : nullptr) walk(o->GetTransform(), true);
  });
  // The city's buildings on Buildings, its streets on Terrain; nothing else on Buildings.
  const std::string cityName = "City " + c.Content->World.City.Name;
  const GameObject* city = c.TheScene->FindIncludingInactive(cityName);
  if (!city) f.Add("there is no " + cityName);
  for (const Collider* col : c.TheScene->FindComponents<Collider>(true)) {
    const GameObject& o = col->GetGameObject();
    // Without a city this is false for every collider, so those on Buildings are then reported as
    // well.
    const bool inCity = city && (&o == city || o.GetTransform().IsChildOf(city->GetTransform()));
    if (o.Layer() == buildings && !inCity) f.Add(o.Name() + " is on Buildings outside the city");
    if (inCity && o.Layer() != buildings && o.Layer() != terrain)
      f.Add(o.Name() + " in the city is on " + Layers::LayerToName(o.Layer()));
  }
  const uint32_t ground = Layers::GetMask({"Terrain", "Water", "Buildings"});
  // All three bits must be set, so the mask is compared with ground and not just tested for
  // overlap.
  if (FlightManager* fm = FlightManager::Instance; fm && (fm->GroundLayerMask & ground) != ground)
    f.Add("the ground mask lacks Terrain, Water or Buildings");
  // These two layers may be missing without failing the check; their names are only listed in the
  // summary.
  std::string later;
  for (const char* name : {"Sky", "Lamps"})
    if (Layers::NameToLayer(name) < 0) later += later.empty() ? name : std::string(", ") + name;
  if (r.Ok) r.Detail = "objects=" + std::to_string(checked) + (later.empty() ? "" : " unnamed_yet=" + later);
  return r;
}

// Gives up early when the settings, the file or the bundle cannot be read, and Colliders then
// stays empty. A wrong size or hash is noted but does not stop it, so the contents are still
// examined.
BundleReport Bundle(const Context& c) {
  BundleReport out;
  Result& r = out.Check;
  r.Name = "bundle";
  Faults f(r);
  const auto settings = LoadHdMapSettings(c.AssetDir / "hd" / "settings.json");
  if (!settings.Ok()) {
    f.Add(settings.Error);
    return out;
  }
  const std::filesystem::path file = BundleFilePath(c);
  uint64_t size = 0;
  std::string hex;
  if (!HashFile(file, size, hex)) {
    f.Add(file.generic_string() + " cannot be read");
    return out;
  }
  if (size != settings.Value.HDMapBundleSize) f.Add("the bundle's size differs from HDMapBundleSize");
  if (hex != settings.Value.HDMapBundleSha256) f.Add("the bundle's SHA-256 differs from HDMapBundleSha256");
  std::string error;
  auto bundle = BundleFile::Open(BundleFile::FromFile(file), error);
  if (!bundle) {
    f.Add("the bundle is refused: " + error);
    return out;
  }
  int templates = 0;
  for (const auto& e : bundle->Entries()) templates += e.Type == BundleFile::Kind::Template;
  if (bundle->Version() != 0 || templates != WorldGrid::Chunks * WorldGrid::Chunks)
    f.Add("the bundle holds " + std::to_string(templates) + " templates in version " +
          std::to_string(bundle->Version()));
  // Sized before loading so that a chunk that fails leaves a null at its own index and does not
  // shift the others.
  out.Colliders.resize(static_cast<size_t>(WorldGrid::Chunks * WorldGrid::Chunks));
  EachCell([&](int x, int y) {
    const std::string name = MapChunkManager::ChunkName("HD", x, y) + HdBundle::TemplateSuffix;
    TemplateBuilder t = BundleAssets::LoadTemplate(*bundle, name, error);
    if (!t) return f.Add(name + ": " + error);
    GameObject* o = c.TheScene->Instantiate(t);
    auto* renderer = o->GetComponentInChildren<MeshRenderer>(true);
    if (!renderer || !renderer->SharedMaterial() || !renderer->SharedMaterial()->GetTexture("_OverlayTex"))
      f.Add(name + " has no renderer with an _OverlayTex slot");
    if (auto* field = o->GetComponentInChildren<HeightfieldCollider>(true))
      out.Colliders[static_cast<size_t>(x * WorldGrid::Chunks + y)] = field->Data();
    else
      f.Add(name + " has no heightfield collider");
    c.TheScene->DestroyImmediate(o);
  });
  if (r.Ok) r.Detail = "size=" + std::to_string(size) + " sha256=" + hex + " templates=" + std::to_string(templates);
  return out;
}

// Digests the raw bytes of the heights in EachCell's order, so a change to one bit of one height,
// or to the order of the walk, gives another hash. Grid dimensions and cell size are not part of
// it.
std::string HeightsHash(const TerrainBake& bake) {
  Sha256 h;
  EachCell([&](int x, int y) {
    const auto& heights = bake.At(x, y).Heights->Heights;
    h.Update(heights.data(), heights.size() * sizeof(float));
  });
  return Sha256::Hex(h.Finish());
}

}  // namespace tv::WorldValidation
