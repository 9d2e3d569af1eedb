#include "content/scene/FlightWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/aircraft/AircraftBuilder.h"
#include "content/scene/GameScene.h"
#include "missions/WaterReferences.h"
#include "platform/assets/Resources.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "views/CameraFollow.h"
#include "world/MapChunkManager.h"

namespace tv {

namespace {
// The terrain grid the chunk templates are cut for (the grid's own defaults).
constexpr int kChunksPerSide = 8;
constexpr float kChunkSize = 1050;
// Collider cells per chunk edge: one every 25 units. The drawn surfaces take every second
// sample (the low quality every chunk has) or add one between each two (the high quality near
// the aircraft); the level ground of the airports is drawn exactly where the wheels roll in both.
constexpr int kChunkCells = 42;
constexpr float kCellSize = kChunkSize / kChunkCells;

constexpr float kSeaSize = 60000;
constexpr float kSeaDepth = 20;
const Color kHaze(0.60f, 0.73f, 0.87f);

float CellCentre(int index) { return MapChunkManager::CellCentre(kChunksPerSide, index, kChunkSize); }

uint32_t Hash(int x, int z, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Lattice(int x, int z, uint32_t seed) { return static_cast<float>(Hash(x, z, seed) & 0xFFFFFFu) / 16777215.0f; }

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Smooth value noise in [0, 1].
float ValueNoise(float x, float z, uint32_t seed) {
  const float fx = std::floor(x), fz = std::floor(z);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const float u = Smooth(x - fx), v = Smooth(z - fz);
  const float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
  const float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
  return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

float Fbm(float x, float z, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, z, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    x *= 2.03f;
    z *= 2.03f;
  }
  return sum / total;
}

// Sharp crests where the noise crosses its middle.
float Ridged(float x, float z, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    float n = 1 - std::fabs(ValueNoise(x, z, seed + static_cast<uint32_t>(i) * 37u) * 2 - 1);
    sum += n * n * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    x *= 2.1f;
    z *= 2.1f;
  }
  return sum / total;
}

float SmoothStep(float edge0, float edge1, float x) { return Smooth(Mathf::Clamp01((x - edge0) / (edge1 - edge0))); }

struct Mountain {
  float X, Z, Radius, Height;
};
// Inland, clear of every airport's runways.
constexpr Mountain kMountains[] = {
    {1600, 1700, 800, 950}, {-1500, 200, 650, 700}, {-2900, 1000, 500, 520}, {2000, -1500, 600, 560}};

// Airport ground and embankments are grassed however low or steep they are.
Color GroundColor(float h, float slope, float variation, float levelled) {
  const Color sand(0.76f, 0.70f, 0.52f), lush(0.36f, 0.58f, 0.23f), dry(0.50f, 0.60f, 0.30f);
  const Color forest(0.20f, 0.40f, 0.16f), rock(0.50f, 0.47f, 0.43f), snow(0.95f, 0.96f, 0.98f);
  Color grass = Color::Lerp(lush, dry, Mathf::Clamp01(variation * 1.6f - 0.3f));
  grass = Color::Lerp(grass, forest, SmoothStep(40, 260, h) * 0.8f);
  Color c = Color::Lerp(sand, grass, std::max(SmoothStep(2, 4, h), levelled));
  // Steep slopes and the heights are bare rock; the highest peaks keep snow where it can lie.
  c = Color::Lerp(c, rock, std::max(SmoothStep(0.86f, 0.68f, slope) * (1 - levelled), SmoothStep(380, 620, h)));
  c = Color::Lerp(c, snow, SmoothStep(700, 780, h) * SmoothStep(0.55f, 0.75f, slope));
  return c;
}

// Axis-aligned boxes appended into one mesh (one draw for a whole runway's markings).
void AppendBox(Mesh& mesh, const Vector3& centre, const Vector3& size) {
  auto box = Mesh::CreateBox(size);
  const uint32_t base = static_cast<uint32_t>(mesh.Vertices.size());
  for (const Vector3& v : box->Vertices) mesh.Vertices.push_back(v + centre);
  mesh.Normals.insert(mesh.Normals.end(), box->Normals.begin(), box->Normals.end());
  for (uint32_t i : box->Indices) mesh.Indices.push_back(base + i);
}

std::shared_ptr<Material> LitMaterial(Color c) {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->SetMainColor(c);
  return m;
}

GameObject* Drawn(Scene& scene, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, int layer) {
  GameObject* o = scene.CreateObject(name, parent);
  o->SetLayer(layer);
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  r->SetSharedMaterial(std::move(material));
  return o;
}

// One cell's ground: the collider grid and a drawn surface, made on first use and shared by
// every copy of the template. Both qualities share one collider grid, so the wheels roll alike
// whichever is shown.
struct ChunkRecipe {
  std::shared_ptr<const IslandTerrain> Terrain;
  std::shared_ptr<tv::Material> Surfacing;
  int X = 0, Y = 0;
  int Cells = kChunkCells;                 // drawn cells along an edge: a divisor or a multiple of the grid's
  std::shared_ptr<ChunkRecipe> Collision;  // the recipe whose grid this one shares, or null
  std::shared_ptr<Mesh> Surface;           // null when the whole cell lies under the sea
  std::shared_ptr<HeightfieldData> Grid;
  std::vector<float> GridLevelled;  // how levelled each grid sample is (for its colour)
  bool Made = false;

  float X0() const { return CellCentre(X) - kChunkSize * 0.5f; }
  float Z0() const { return CellCentre(Y) - kChunkSize * 0.5f; }

  void MakeGrid() {
    if (Grid) return;
    auto grid = std::make_shared<HeightfieldData>();
    grid->Width = grid->Depth = kChunkCells + 1;
    grid->CellSize = kCellSize;
    grid->Heights.resize(static_cast<size_t>(grid->Width * grid->Depth));
    GridLevelled.resize(grid->Heights.size());
    for (int iz = 0; iz <= kChunkCells; ++iz)
      for (int ix = 0; ix <= kChunkCells; ++ix) {
        const size_t i = static_cast<size_t>(iz * grid->Width + ix);
        grid->Heights[i] = Terrain->Height(X0() + ix * kCellSize, Z0() + iz * kCellSize, &GridLevelled[i]);
      }
    Grid = grid;
  }

  void Make() {
    if (Made) return;
    Made = true;
    ChunkRecipe& source = Collision ? *Collision : *this;
    source.MakeGrid();
    Grid = source.Grid;
    if (Grid->MaxHeight() < IslandTerrain::SeaLevel - 0.5f) return;

    const int cells = Cells;
    const float step = kChunkSize / static_cast<float>(cells);
    // Drawn samples that fall on the collider grid take its heights.
    const int every = cells >= kChunkCells ? cells / kChunkCells : 1;
    const int stride = cells >= kChunkCells ? 1 : kChunkCells / cells;
    const int side = cells + 1;
    // One ring of samples beyond the edges, so normals at the seams match the neighbours'.
    std::vector<float> heights(static_cast<size_t>((side + 2) * (side + 2)));
    std::vector<float> levelled(heights.size());
    auto index = [&](int ix, int iz) { return static_cast<size_t>((iz + 1) * (side + 2) + ix + 1); };
    for (int iz = -1; iz <= cells + 1; ++iz)
      for (int ix = -1; ix <= cells + 1; ++ix) {
        const size_t i = index(ix, iz);
        if (ix >= 0 && iz >= 0 && ix <= cells && iz <= cells && ix % every == 0 && iz % every == 0) {
          const size_t g = static_cast<size_t>((iz / every) * stride * Grid->Width + (ix / every) * stride);
          heights[i] = Grid->Heights[g];
          levelled[i] = source.GridLevelled[g];
        } else {
          heights[i] = Terrain->Height(X0() + ix * step, Z0() + iz * step, &levelled[i]);
        }
      }
    auto mesh = Mesh::CreateHeightfield(cells, cells, step, [&](int ix, int iz) { return heights[index(ix, iz)]; });
    mesh->Colors.resize(mesh->Vertices.size());
    for (int iz = 0; iz <= cells; ++iz)
      for (int ix = 0; ix <= cells; ++ix) {
        const size_t i = static_cast<size_t>(iz * side + ix);
        const float h = heights[index(ix, iz)];
        Vector3 n = Vector3(heights[index(ix - 1, iz)] - heights[index(ix + 1, iz)], 2 * step,
                            heights[index(ix, iz - 1)] - heights[index(ix, iz + 1)])
                        .Normalized();
        mesh->Normals[i] = n;
        const float wx = X0() + ix * step, wz = Z0() + iz * step;
        mesh->Colors[i] = GroundColor(h, n.y, ValueNoise(wx * 0.004f, wz * 0.004f, 77), levelled[index(ix, iz)]);
      }
    mesh->Apply();
    Surface = mesh;
  }

  GameObject* Build(Scene& scene, Transform* parent, const std::string& name) {
    Make();
    const int layer = AircraftBuilder::GroundLayer();
    GameObject* chunk = scene.CreateObject(name, parent);
    chunk->SetLayer(layer);
    if (Surface) {
      auto* r = chunk->AddComponent<MeshRenderer>();
      r->SetMesh(Surface);
      r->SetSharedMaterial(Surfacing);
    }
    // The collider grid starts at its corner; the chunk object sits at the cell's centre.
    GameObject* ground = scene.CreateObject("Ground", &chunk->GetTransform());
    ground->SetLayer(layer);
    ground->GetTransform().SetLocalPosition({-kChunkSize * 0.5f, 0, -kChunkSize * 0.5f});
    ground->AddComponent<HeightfieldCollider>(Grid);
    return chunk;
  }
};

// A runway as the pilot sees it: a dark strip with a dashed centre line, edge lines and
// threshold bars at both ends, lying just above the flattened ground.
std::shared_ptr<Mesh> RunwayMarkings(float length, float width) {
  auto mesh = std::make_shared<Mesh>();
  const float top = 0.32f, h = 0.06f;
  const float half = length * 0.5f;
  for (float z = -half + 90; z + 30 <= half - 90; z += 60) AppendBox(*mesh, {0, top, z + 15}, {1.2f, h, 30});
  for (int side = -1; side <= 1; side += 2)
    AppendBox(*mesh, {side * (width * 0.5f - 1.2f), top, 0}, {0.8f, h, length - 6});
  const int bars = 8;
  const float barWidth = width * 0.045f, spacing = (width - 8) / bars;
  for (int end = -1; end <= 1; end += 2)
    for (int i = 0; i < bars; ++i) {
      float x = -width * 0.5f + 4 + spacing * (i + 0.5f);
      if (std::fabs(x) < 2.5f) continue;
      AppendBox(*mesh, {x, top, end * (half - 25)}, {barWidth, h, 30});
    }
  mesh->Apply();
  return mesh;
}

// A small sky-coloured gradient the sea reflects.
std::shared_ptr<Texture2D> SkyReflection() {
  auto tex = std::make_shared<Texture2D>(4, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 4; ++x)
      tex->SetPixel(x, y, Color::Lerp(Color(0.85f, 0.90f, 0.95f), Color(0.35f, 0.55f, 0.85f), y / 31.0f));
  tex->Apply();
  return tex;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

IslandTerrain::IslandTerrain(const std::vector<AirportSiteData>& airports) {
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& r : a.Runways) {
      const float rad = r.Heading * Mathf::Deg2Rad;
      flats_.push_back({r.Position.x, r.Position.z, std::sin(rad), std::cos(rad), r.Length * 0.5f + RunwayEndMargin,
                        r.Width * 0.5f + RunwaySideMargin, r.Position.y});
    }
}

float IslandTerrain::NaturalHeight(float x, float z) const {
  // A rounded square coast, ragged by noise, with the sea all round inside the grid.
  const float ax = std::fabs(x), az = std::fabs(z);
  const float d = std::sqrt(std::sqrt(ax * ax * ax * ax + az * az * az * az));
  const float coast = 3720 + 520 * (Fbm(x * 0.00055f, z * 0.00055f, 3, 11) - 0.5f);
  const float inland = coast - d;
  float h = inland < 0 ? std::max(-45.0f, inland * 0.03f) : std::min(inland * 0.03f, 3.0f);
  const float hills = Fbm(x / 950, z / 950, 4, 3);
  h += 150 * hills * hills * SmoothStep(80, 900, inland);
  float peaks = 0;
  for (const Mountain& m : kMountains) {
    const float dx = x - m.X, dz = z - m.Z;
    const float q = (dx * dx + dz * dz) / (m.Radius * m.Radius);
    if (q < 6) peaks += m.Height * std::exp(-q) * (0.55f + 0.45f * Ridged(x / 420, z / 420, 3, 5));
  }
  return h + peaks * SmoothStep(150, 1200, inland);
}

float IslandTerrain::Height(float x, float z, float* levelled) const {
  // Between airports of different heights the ground leans towards the nearer one, and it is
  // exactly level on each airport's own ground.
  float strongest = 0, sum = 0, sumY = 0;
  for (const Flat& f : flats_) {
    const float dx = x - f.X, dz = z - f.Z;
    const float along = std::fmax(std::fabs(dx * f.Sin + dz * f.Cos) - f.HalfLength, 0.0f);
    const float across = std::fmax(std::fabs(dx * f.Cos - dz * f.Sin) - f.HalfWidth, 0.0f);
    if (along >= FlattenBlend || across >= FlattenBlend) continue;
    const float w = 1 - SmoothStep(0, FlattenBlend, std::sqrt(along * along + across * across));
    if (w >= 1) {
      if (levelled) *levelled = 1;
      return f.Y;
    }
    if (w <= 0) continue;
    const float k = w / (1 - w);
    sum += k;
    sumY += k * f.Y;
    strongest = std::fmax(strongest, w);
  }
  const float h = NaturalHeight(x, z);
  if (levelled) *levelled = strongest;
  return strongest > 0 ? Mathf::Lerp(h, sumY / sum, strongest) : h;
}

// ---------------------------------------------------------------------------------------------

void RegisterTerrainChunks(Engine& engine, const GameContent& content) {
  auto terrain = std::make_shared<const IslandTerrain>(content.Airports);
  auto material = std::make_shared<Material>(Shaders::Terrain);
  material->SetMainColor(Color::White());
  Resources& res = engine.GetResources();
  auto add = [&](const std::string& name, const std::shared_ptr<ChunkRecipe>& recipe) {
    if (!res.HasTemplate(name))
      res.RegisterTemplate(name,
                           [recipe, name](Scene& s, Transform* parent) { return recipe->Build(s, parent, name); });
  };
  for (int x = 0; x < kChunksPerSide; ++x)
    for (int y = 0; y < kChunksPerSide; ++y) {
      auto low = std::make_shared<ChunkRecipe>();
      low->Terrain = terrain;
      low->Surfacing = material;
      low->X = x;
      low->Y = y;
      auto high = std::make_shared<ChunkRecipe>(*low);
      low->Cells = kChunkCells / 2;
      high->Cells = kChunkCells * 2;
      high->Collision = low;
      add(MapChunkManager::ChunkName("PRELOAD", x, y), low);
      add(MapChunkManager::ChunkName("LOD", x, y), high);
    }
}

void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera) {
  GameObject* map = scene.Find("Map");
  Transform* mapT = map ? &map->GetTransform() : nullptr;
  const int terrain = AircraftBuilder::GroundLayer();

  // The sea: a surface to see and slabs under it, solid for seaplanes and triggers for the rest
  // (each mission sets them through the map's water references).
  int waterLayer = Layers::NameToLayer("Water");
  if (waterLayer < 0) {
    waterLayer = 4;
    Layers::SetName(waterLayer, "Water");
  }
  WaterReferences* water = nullptr;
  if (map) {
    water = map->GetComponent<WaterReferences>();
    if (!water) water = map->AddComponent<WaterReferences>();
  }
  auto seaMat = std::make_shared<Material>(Shaders::Road);
  seaMat->SetMainColor(Color(0.10f, 0.30f, 0.46f));
  seaMat->SetTexture("_BakedReflectionProbe", SkyReflection());
  seaMat->SetFloat("_ReflectionAmount", 0.3f);
  GameObject* sea = Drawn(scene, mapT, "Sea", Mesh::CreatePlane(kSeaSize, kSeaSize), seaMat, waterLayer);
  sea->SetTag("Water");
  sea->GetTransform().SetPosition({0, IslandTerrain::SeaLevel, 0});
  // Slabs no wider than a chunk over the grid: rays and contacts against one vast box are
  // off by a good fraction of a unit, against these they are exact. Beyond the grid (out of
  // bounds) four wide slabs do.
  auto slab = [&](float x0, float z0, float x1, float z1) {
    GameObject* tile = scene.CreateObject("Sea Slab", &sea->GetTransform());
    tile->SetTag("Water");
    tile->SetLayer(waterLayer);
    tile->GetTransform().SetLocalPosition({(x0 + x1) * 0.5f, -kSeaDepth * 0.5f, (z0 + z1) * 0.5f});
    auto* c = tile->AddComponent<BoxCollider>(Vector3(x1 - x0, kSeaDepth, z1 - z0));
    c->SetIsTrigger(true);
    if (water) water->WaterColliders.emplace_back(c);
  };
  const float edge = kChunkSize * kChunksPerSide * 0.5f, far = kSeaSize * 0.5f;
  for (int x = 0; x < kChunksPerSide; ++x)
    for (int y = 0; y < kChunksPerSide; ++y) {
      const float cx = CellCentre(x), cz = CellCentre(y), half = kChunkSize * 0.5f;
      slab(cx - half, cz - half, cx + half, cz + half);
    }
  slab(-far, edge, far, far);
  slab(-far, -far, far, -edge);
  slab(edge, -edge, far, edge);
  slab(-far, -edge, -edge, edge);

  // Every runway of every airport, on the ground flattened for it.
  GameObject* airports = scene.CreateObject("Airports", mapT);
  auto strip = LitMaterial(Color(0.16f, 0.16f, 0.17f));
  auto paint = LitMaterial(Color(0.92f, 0.92f, 0.88f));
  for (const AirportSiteData& a : content.Airports) {
    GameObject* airport = scene.CreateObject(a.Name, &airports->GetTransform());
    airport->GetTransform().SetPosition(a.Position);
    for (size_t i = 0; i < a.Runways.size(); ++i) {
      const RunwaySiteData& r = a.Runways[i];
      GameObject* runway = scene.CreateObject(r.Name, &airport->GetTransform());
      runway->SetLayer(terrain);
      // Crossing runways of one airport lie a hair apart so neither flickers through the other.
      runway->GetTransform().SetPositionAndRotation(r.Position + Vector3(0, 0.04f * static_cast<float>(i), 0),
                                                    Quaternion::Euler(0, r.Heading, 0));
      Drawn(scene, &runway->GetTransform(), "Strip", Mesh::CreateBox({r.Width, 0.6f, r.Length}), strip, terrain)
          ->GetTransform()
          .SetLocalPosition({0, -0.05f, 0});
      Drawn(scene, &runway->GetTransform(), "Markings", RunwayMarkings(r.Length, r.Width), paint, terrain);
    }
  }

  // Daylight: a high sun and a haze that melts the far sea into the sky, thick before the
  // nearest far clip of the quality levels (10000).
  GameObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({48, 35, 0});
  auto* light = sun->AddComponent<Light>();
  light->Intensity = 0.9f;
  light->LightColor = Color(1.0f, 0.97f, 0.90f);
  RenderSettings::AmbientLight = Color(0.42f, 0.45f, 0.52f);
  RenderSettings::Fog = true;
  RenderSettings::FogModeValue = RenderSettings::FogMode::Linear;
  RenderSettings::FogColor = kHaze;
  RenderSettings::FogStartDistance = 2500;
  RenderSettings::FogEndDistance = 9500;
  mainCamera.BackgroundColor = kHaze;

  // Until a flight takes it, the camera looks across the sea at the island (behind the menus).
  mainCamera.GetTransform().SetPosition({1800, 650, -6200});
  mainCamera.GetTransform().LookAt({-300, 150, 400});
  auto* follow = mainCamera.GetGameObject().AddComponent<CameraFollow>();
  follow->MainCamera = &mainCamera;
}

}  // namespace tv
