/*
 * Makes the island and its surroundings in two stages. At start-up the terrain bake is loaded or
 * generated, stored as an asset, and wrapped in two templates per grid cell, a coarse and a fine
 * one, whose meshes are not made until a template is first prepared or built. When the game scene
 * is built, the sea, city, light and opening camera view are added, and the city is placed on that
 * same stored bake. Registration therefore has to come before the world is built, and the map
 * object and the chunk manager should exist by then too.
 */
#include "content/scene/FlightWorld.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "content/aircraft/AircraftBuilder.h"
#include "content/island/ChunkSurface.h"
#include "content/island/IslandProps.h"
#include "content/island/IslandTerrain.h"
#include "content/island/Noise.h"
#include "content/island/RoadAtlas.h"
#include "content/island/TerrainBake.h"
#include "content/scene/GameScene.h"
#include "missions/WaterReferences.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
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
#include "shell/QualityListMember.h"
#include "world/MapChunkManager.h"

namespace tv {

namespace {
constexpr float kSeaSize = 240000;  // past the far clip from anywhere inside the no-fly sphere
// Thickness of the sea's colliders. Each is centred half of this below the surface, so its top
// face lies exactly at sea level.
constexpr float kSeaDepth = 20;
// Used both as the fog colour and as the camera's background; if the two differed, the fogged sea
// would end in a visible line at the horizon.
const Color kHaze(0.62f, 0.74f, 0.87f);
constexpr const char* kIslandAsset = "Island";

// A smaller number means a finer mesh, which is why the test for the extra detail in Make reads
// "at most High".
struct Qualities {
  static constexpr int Low = 8, High = 2;  // collider samples between drawn vertices
};

// The scale repeats the grain over the ground: 24 tiles of 64 pixels give 1536 pixels per unit of
// texture coordinate, 96 tiles of 128 give 12288, eight times as fine for the cells near the
// aircraft.
std::shared_ptr<Material> GroundMaterial(int grainSize, float tiles, uint32_t seed) {
  auto m = std::make_shared<Material>(Shaders::Terrain);
  m->SetMainColor(Color::White());
  m->SetMainTexture(ChunkSurface::GroundGrain(grainSize, seed));
  m->SetTextureScale("_MainTex", {tiles, tiles});
  return m;
}

// Blades of grass in two greens, half see-through so the ground's own colour shows.
std::shared_ptr<Texture2D> GrassTexture(uint32_t seed) {
  constexpr int size = 128;
  auto tex = std::make_shared<Texture2D>(size, size);
  tex->Name = "GrassTexture";
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Colour changes from pixel to pixel, while the division gives x 0, 1 and 2 the same opacity
      // sample. The two seed offsets keep the patterns independent of each other.
      const float n = IslandNoise::Lattice(x, y, seed + 61), m = IslandNoise::Lattice(x / 3, y, seed + 62);
      const Color c = Color::Lerp(Color(0.26f, 0.46f, 0.16f), Color(0.45f, 0.62f, 0.25f), n);
      tex->SetPixel(x, y, Color(c.r, c.g, c.b, 0.25f + 0.35f * m));
    }
  tex->Apply();
  return tex;
}

MeshRenderer* Draw(GameObject* o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  r->SetSharedMaterial(std::move(material));
  return r;
}

// One cell at one quality: its meshes are made once (on a worker when it is loaded
// asynchronously) and shared by every copy of the template.
struct ChunkRecipe {
  // Shared ownership keeps the bake and the content alive for as long as a registered template can
  // still be built.
  std::shared_ptr<const TerrainBake> Bake;
  std::shared_ptr<const GameContent> Content;
  std::shared_ptr<Material> Ground, Paving, Trees;
  int X = 0, Y = 0, Stride = Qualities::Low;
  // Empty until Make has run. Roads and Forest stay empty at the Low stride, and Build skips an
  // empty mesh.
  std::shared_ptr<Mesh> Surface, Runways, Roads, Forest;

  // Reads only the bake and the content; a build waits here for a make still under way.
  void Make() {
    // The first caller does the work and others block until it is finished, so a build never sees
    // half the meshes. If the work throws, the flag stays unset and the next call tries again.
    std::call_once(made_, [this] {
      Surface = ChunkSurface::Ground(*Bake, X, Y, Stride);
      Runways = ChunkSurface::Runways(Content->Airports, X, Y);
      if (Stride <= Qualities::High) {
        Roads = ChunkSurface::Roads(*Bake, Content->World, X, Y);
        Forest = IslandProps::Trees(*Bake, Content->World, X, Y);
      }
    });
  }

  // Works whether or not the meshes were prepared beforehand: if not, they are made here, on the
  // calling thread. Each copy gets its own objects and collider component but shares meshes and
  // materials.
  GameObject* Build(Scene& scene, Transform* parent, const std::string& name) {
    Make();
    const int terrain = AircraftBuilder::GroundLayer();
    GameObject* chunk = scene.CreateObject(name, parent);
    chunk->SetLayer(terrain);
    if (Surface) Draw(chunk, Surface, Ground);
    auto part = [&](const char* partName, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat,
                    int layer) -> GameObject* {
      // No mesh means no object, as for the roads of a coarse cell.
      if (!mesh) return nullptr;
      GameObject* o = scene.CreateObject(partName, &chunk->GetTransform());
      o->SetLayer(layer);
      Draw(o, mesh, mat);
      return o;
    };
    part("Runways", Runways, Paving, terrain);
    part("Roads", Roads, Paving, terrain);
    // Trees are decoration: the Low level leaves them out.
    if (GameObject* trees = part("Trees", Forest, Trees, Layers::NameToLayer("Default")))
      trees->AddComponent<QualityListMember>();
    // The collider grid starts at its corner; the chunk object sits at the cell's centre.
    GameObject* ground = scene.CreateObject("Ground", &chunk->GetTransform());
    ground->SetLayer(terrain);
    ground->GetTransform().SetLocalPosition({-WorldGrid::ChunkSize * 0.5f, 0, -WorldGrid::ChunkSize * 0.5f});
    // Both qualities use the same heights for a cell, so swapping the coarse copy for the fine one
    // changes the picture but not the ground the wheels stand on.
    ground->AddComponent<HeightfieldCollider>(Bake->At(X, Y).Heights);
    return chunk;
  }

 private:
  // Can be neither copied nor moved, so recipes live behind shared pointers.
  std::once_flag made_;
};

void BuildSea(Scene& scene, Transform* map, WaterReferences* water) {
  int waterLayer = Layers::NameToLayer("Water");
  // If no layer has this name yet, index 4 is given it, and later lookups by name find the same
  // layer.
  if (waterLayer < 0) {
    waterLayer = 4;
    Layers::SetName(waterLayer, "Water");
  }
  auto seaMat = std::make_shared<Material>(Shaders::Road);
  seaMat->SetMainColor(Color(0.09f, 0.28f, 0.44f));
  auto sky = Texture2D::Generate(
      4, 32, [](float, float v) { return Color::Lerp(Color(0.85f, 0.90f, 0.95f), Color(0.35f, 0.55f, 0.85f), v); });
  seaMat->SetTexture("_BakedReflectionProbe", sky);
  seaMat->SetFloat("_ReflectionAmount", 0.3f);
  GameObject* sea = scene.CreateObject("Sea", map);
  sea->SetLayer(waterLayer);
  sea->SetTag("Water");
  // One plane is drawn for the whole sea; the slabs below have no renderer and serve contacts and
  // rays alone.
  Draw(sea, Mesh::CreatePlane(kSeaSize, kSeaSize), seaMat);
  sea->GetTransform().SetPosition({0, WorldGrid::SeaLevel, 0});
  // One slab per chunk over the grid and a ring of them around it (rays and contacts against
  // one vast box are off by a unit or more, against these they are exact), four wide ones
  // beyond, far past the no-fly sphere.
  auto slab = [&](float x0, float z0, float x1, float z1) {
    GameObject* tile = scene.CreateObject("Sea Slab", &sea->GetTransform());
    tile->SetTag("Water");
    tile->SetLayer(waterLayer);
    tile->GetTransform().SetLocalPosition({(x0 + x1) * 0.5f, -kSeaDepth * 0.5f, (z0 + z1) * 0.5f});
    auto* c = tile->AddComponent<BoxCollider>(Vector3(x1 - x0, kSeaDepth, z1 - z0));
    // As triggers the slabs report contact without holding anything up, so an aircraft can pass
    // through the surface.
    c->SetIsTrigger(true);
    if (water) water->WaterColliders.emplace_back(c);
  };
  const float edge = WorldGrid::HalfExtent + WorldGrid::ChunkWorldSize, far = kSeaSize * 0.5f;
  const float half = WorldGrid::ChunkWorldSize * 0.5f;
  // Running from -1 to Chunks inclusive adds the outer ring: n chunks a side give (n + 2) squared
  // slabs.
  for (int x = -1; x <= WorldGrid::Chunks; ++x)
    for (int y = -1; y <= WorldGrid::Chunks; ++y) {
      const float cx = WorldGrid::CellCentre(x), cz = WorldGrid::CellCentre(y);
      slab(cx - half, cz - half, cx + half, cz + half);
    }
  // The first two slabs span the full width in x; the other two fill in just the strip between
  // them, from -edge to edge in z, so the four do not overlap.
  slab(-far, edge, far, far);
  slab(-far, -far, far, -edge);
  slab(edge, -edge, far, edge);
  slab(-far, -edge, -edge, edge);
}

void LightTheWorld(Scene& scene, Camera& mainCamera) {
  // Daylight: a high sun and a haze that melts the far sea into the sky.
  GameObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({48, 35, 0});
  auto* light = sun->AddComponent<Light>();
  light->Intensity = 0.9f;
  light->LightColor = Color(1.0f, 0.97f, 0.90f);
  RenderSettings::AmbientLight = Color(0.42f, 0.45f, 0.52f);
  RenderSettings::Fog = true;
  RenderSettings::FogModeValue = RenderSettings::FogMode::Linear;
  RenderSettings::FogColor = kHaze;
  // The fog is linear, so at 23000 units it is half strength, and from 40000 on it hides
  // everything. The main camera's far clip has to stay beyond that, or the sea would be cut off
  // while still visible.
  RenderSettings::FogStartDistance = 6000;
  RenderSettings::FogEndDistance = 40000;
  mainCamera.BackgroundColor = kHaze;
}
}  // namespace

std::shared_ptr<const TerrainBake> LoadIslandTerrain(const GameContent& content) {
  const uint64_t key = TerrainBake::ContentKey(content.World, content.Airports);
  std::string why;
  // The key is derived from the world and the airports, so a bake made from other data is refused
  // and the reason is left in `why`.
  if (auto bake = TerrainBake::Read(content.AssetDir / "terrain.tvh", key, why)) return bake;
  Log::Warning("No terrain bake for this content (" + why + "); generating the island now");
  IslandTerrain terrain(content.World, content.Airports);
  return TerrainBake::Generate(terrain, key, 1);
}

void RegisterTerrainChunks(Engine& engine, const GameContent& content) {
  Resources& res = engine.GetResources();
  auto bake = res.LoadAsset<const TerrainBake>(kIslandAsset);
  // A registered bake is reused if its key still matches, so registering again with changed
  // content replaces it instead of keeping the old island.
  if (!bake || bake->Key() != TerrainBake::ContentKey(content.World, content.Airports)) {
    bake = LoadIslandTerrain(content);
    res.RegisterAsset(kIslandAsset, bake);
  }
  // One copy of the content for all recipes, since the templates outlast the caller's reference.
  auto shared = std::make_shared<const GameContent>(content);
  auto paving = std::make_shared<Material>(Shaders::Road);
  paving->SetMainTexture(RoadAtlas::Create());
  // The registered asset is the material that every recipe holds, so a change to it shows on all
  // roads and runways at once.
  res.RegisterAsset("RoadAtlas", paving);  // the sky wets and dries it
  auto trees = std::make_shared<Material>(Shaders::Lit);
  const auto low = GroundMaterial(64, 24, content.World.Seed), high = GroundMaterial(128, 96, content.World.Seed);
  auto add = [&](const std::string& name, const std::shared_ptr<ChunkRecipe>& recipe) {
    // The first callback builds a copy, the second only prepares the meshes. Both hold the recipe,
    // which keeps it alive.
    res.RegisterTemplate(
        name, [recipe, name](Scene& s, Transform* parent) { return recipe->Build(s, parent, name); },
        [recipe] { recipe->Make(); });
  };
  for (int x = 0; x < WorldGrid::Chunks; ++x)
    for (int y = 0; y < WorldGrid::Chunks; ++y) {
      auto recipe = [&](int stride, const std::shared_ptr<Material>& ground) {
        auto r = std::make_shared<ChunkRecipe>();
        r->Bake = bake;
        r->Content = shared;
        r->Ground = ground;
        r->Paving = paving;
        r->Trees = trees;
        r->X = x, r->Y = y, r->Stride = stride;
        return r;
      };
      // The names come from the chunk manager's own function, so that the templates are found
      // under the names it asks for.
      add(MapChunkManager::ChunkName("PRELOAD", x, y), recipe(Qualities::Low, low));
      add(MapChunkManager::ChunkName("LOD", x, y), recipe(Qualities::High, high));
    }
}

GameObject* CreateMapContainer(Scene& scene, GameObject* map) {
  GameObject* container = scene.CreateObject("MapContainer", map ? &map->GetTransform() : nullptr);
  // Chunks are modelled in small units and enlarged here, 1050 to 10500, whereas the sea is laid
  // out directly in world units and hangs outside this container.
  container->GetTransform().SetLocalScale(Vector3::One() * WorldGrid::ContainerScale);
  return container;
}

void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera) {
  // Found by name, so the object must be created as "Map" beforehand. Without it the sea and city
  // get no parent and the water colliders are not listed.
  GameObject* map = scene.Find("Map");
  Transform* mapT = map ? &map->GetTransform() : nullptr;
  WaterReferences* water = nullptr;
  if (map) {
    water = map->GetComponent<WaterReferences>();
    if (!water) water = map->AddComponent<WaterReferences>();
  }
  BuildSea(scene, mapT, water);
  auto bake = Engine::Current().GetResources().LoadAsset<const TerrainBake>(kIslandAsset);
  if (bake) {
    GameObject* city = IslandProps::BuildCity(scene, mapT, content.World, *bake, Layers::NameToLayer("Buildings"),
                                              AircraftBuilder::GroundLayer());
    // The roofs' detail is decoration the Low level leaves out.
    if (Transform* detail = city->GetTransform().Find("Roof Detail"))
      detail->GetGameObject().AddComponent<QualityListMember>();
  } else
    Log::Error("The island's terrain is not registered; the world has no city");
  LightTheWorld(scene, mainCamera);
  // Laid over the HD chunks' ground.
  if (MapChunkManager* chunks = MapChunkManager::Instance) chunks->GrassTexture = GrassTexture(content.World.Seed);

  // Until a flight takes it, the camera looks across the sea at the island (behind the menus).
  const Vector2 city = content.World.City.Centre;
  // The camera stands 900 up and aims at a point 15000 units away in x and 9000 in z, a little
  // lower at 250, so the view passes the city at a shallow downward angle.
  mainCamera.GetTransform().SetPosition({city.x + 9000, 900, city.y - 7000});
  mainCamera.GetTransform().LookAt({city.x - 6000, 250, city.y + 2000});
}

}  // namespace tv
