/*
 * Fills the island with its city and its trees, both derived from the world's seed and fitted to
 * the baked terrain. BuildCity creates scene objects: a street mesh, then box buildings placed by
 * trial in the blocks between the streets, then roof details read off the finished buildings. The
 * city's parts share one turn angle, and buildings are told apart from their siblings by object
 * name. Trees works per chunk and returns a single mesh, using a hash of each lattice cell instead
 * of a running random stream.
 */
#include "content/island/IslandProps.h"

#include <algorithm>
#include <cmath>

#include "content/island/Noise.h"
#include "content/island/RoadAtlas.h"
#include "content/island/TerrainBake.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/InstancedRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv::IslandProps {

namespace {
// Streets run on multiples of this spacing from the city's centre, and BuildCity snaps plots to
// the middles between them, so both must use the same value.
constexpr float kBlock = 230;  // street spacing in the city
constexpr float kStreet = 18;  // street width
constexpr const char* kBuildingName = "Building";
constexpr const char* kRoofDetailName = "Roof Detail";

std::shared_ptr<Material> Lit(Color c) {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->SetMainColor(c);
  return m;
}

// The city's streets: one paved grid over its levelled ground.
std::shared_ptr<Mesh> Streets(const WorldData::CityShape& city, const TerrainBake& bake, float angle) {
  auto mesh = std::make_shared<Mesh>();
  // The city's own axes, turned by `angle`. BuildCity computes the same pair; if the two differed,
  // buildings would stand on the streets.
  const Vector3 ax(std::cos(angle), 0, -std::sin(angle)), az(std::sin(angle), 0, std::cos(angle));
  const float y = city.Elevation + 0.12f;
  // One more than fits in the radius; the surplus streets are dropped by the length test below. A
  // radius of 1000 gives n = 5.
  const int n = static_cast<int>(city.Radius / kBlock) + 1;
  auto quad = [&](Vector3 c, Vector3 along, float halfLength) {
    // Points right of `along`, so the corners run left, left, right, right and the quad faces up.
    const Vector3 across = Vector3(along.z, 0, -along.x) * (kStreet * 0.5f);
    const uint32_t base = static_cast<uint32_t>(mesh->Vertices.size());
    const Vector3 a = c - along * halfLength, b = c + along * halfLength;
    for (const Vector3& p : {a - across, b - across, a + across, b + across}) {
      // Vertices are in world units, unlike the chunk-local ones in Trees, so the streets object
      // has to stay unmoved and unscaled.
      mesh->Vertices.push_back(p + Vector3(0, y, 0));
      mesh->Normals.push_back(Vector3::Up());
    }
    for (Vector2 uv : {RoadAtlas::Paving.At(0, 0), RoadAtlas::Paving.At(0, 1), RoadAtlas::Paving.At(1, 0),
                       RoadAtlas::Paving.At(1, 1)})
      mesh->Uv.push_back(uv);
    mesh->Indices.insert(mesh->Indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  };
  const Vector3 centre(city.Centre.x, 0, city.Centre.y);
  for (int i = -n; i <= n; ++i) {
    const float offset = i * kBlock;
    // Half the chord of the city's circle at this offset: radius 1000 and offset 920 give about
    // 392. The max keeps the root from going negative for streets outside the circle.
    const float half = std::sqrt(std::max(0.0f, city.Radius * city.Radius - offset * offset));
    // Drops stubs near the rim. With a radius of 300 only the two streets through the centre
    // remain, as offset 230 leaves a half length of about 193.
    if (half < kBlock) continue;
    // Each street runs only over dry ground: split where it meets the harbour.
    for (const Vector3& along : {az, ax}) {
      const Vector3 across = along.z == az.z && along.x == az.x ? ax : az;
      float start = -half;
      for (float t = -half; t <= half + 1; t += 20) {
        const Vector3 p = centre + across * offset + along * t;
        // The ground may lie up to half a unit below the city's level and still count as dry,
        // which absorbs small unevenness in the bake.
        const bool dry = t <= half && bake.HeightAt(p.x, p.z) >= city.Elevation - 0.5f;
        if (!dry) {
          // A dry stretch becomes one quad around its middle: from -100 to 60 it is centred on -20
          // with a half length of 80. Stretches of 40 or less are left out.
          if (t - start > 40) quad(centre + across * offset + along * ((start + t) * 0.5f), along, (t - start) * 0.5f);
          start = t + 20;
        }
      }
    }
  }
  mesh->Apply();
  return mesh;
}
}  // namespace

// Plant rooms and tanks on the roofs: decoration only (no colliders, on the default layer), one
// instanced draw, with its own random draws so the buildings stay where they are.
void AddRoofDetail(Scene& scene, GameObject& city, uint32_t seed, float angle) {
  // Runs after the buildings are placed, because it walks the city's children. The detail object
  // is itself such a child, as are the streets, hence the name test in the loop.
  GameObject* detail = scene.CreateObject(kRoofDetailName, &city.GetTransform());
  auto* r = detail->AddComponent<InstancedRenderer>(Mesh::CreateBox({1, 1, 1}), Lit(Color(0.5f, 0.52f, 0.55f)), 500);
  Random random(seed * 104729u + 3u);
  const Quaternion turn = Quaternion::Euler(0, angle * Mathf::Rad2Deg, 0);
  for (const Transform* t : city.GetTransform().Children()) {
    if (t->GetGameObject().Name() != kBuildingName) continue;
    // Buildings are unit boxes stretched by their scale, so the scale is the size and half its
    // height above the centre is the roof.
    const Vector3 size = t->LocalScale();
    const Vector3 roof = t->Position() + Vector3(0, size.y * 0.5f, 0);
    const int units = random.Range(1, 4);
    for (int i = 0; i < units; ++i) {
      const Vector3 unit(random.Range(3.0f, 7.0f), random.Range(1.5f, 4.0f), random.Range(3.0f, 7.0f));
      // Keeps units on the roof: on the narrowest building, 26 wide, the offset is at most 9.1 and
      // half a unit at most 3.5, together 12.6 of the 13 available. Half the unit's height stands
      // it on the roof instead of through it.
      const Vector3 local(random.Range(-0.35f, 0.35f) * size.x, unit.y * 0.5f, random.Range(-0.35f, 0.35f) * size.z);
      r->Add(Matrix4x4::TRS(roof + turn * local, turn, unit), Color::White());
    }
  }
}

// Creates the city under `parent` and returns its root object, whose direct children are the
// streets, the buildings and the roof detail. BuildingCount and AddRoofDetail depend on that flat
// layout.
GameObject* BuildCity(Scene& scene, Transform* parent, const WorldData& world, const TerrainBake& bake,
                      int buildingsLayer, int terrainLayer) {
  const WorldData::CityShape& city = world.City;
  GameObject* root = scene.CreateObject("City " + city.Name, parent);
  root->SetLayer(buildingsLayer);
  // The turn and the plots draw from this one stream, so adding or removing a draw shifts
  // everything placed after it.
  Random random(world.Seed * 7919u + 17u);
  // In radians: up to about 23 degrees either way.
  const float angle = random.Range(-0.4f, 0.4f);
  const Vector3 ax(std::cos(angle), 0, -std::sin(angle)), az(std::sin(angle), 0, std::cos(angle));
  const Vector3 centre(city.Centre.x, 0, city.Centre.y);

  auto streetMat = std::make_shared<Material>(Shaders::Lit);
  streetMat->SetMainTexture(RoadAtlas::Create(256));
  GameObject* streets = scene.CreateObject("Streets", &root->GetTransform());
  streets->SetLayer(terrainLayer);
  auto* sr = streets->AddComponent<MeshRenderer>();
  sr->SetMesh(Streets(city, bake, angle));
  sr->SetSharedMaterial(streetMat);

  const Color tints[] = {{0.78f, 0.76f, 0.72f}, {0.62f, 0.66f, 0.70f}, {0.85f, 0.82f, 0.74f},
                         {0.55f, 0.60f, 0.66f}, {0.72f, 0.64f, 0.56f}, {0.90f, 0.90f, 0.88f}};
  std::shared_ptr<Material> materials[std::size(tints)];
  for (size_t i = 0; i < std::size(tints); ++i) materials[i] = Lit(tints[i]);

  // Plots between the streets, tried in a fixed order until the city has its buildings.
  int placed = 0;
  // Tries are capped at 20 per wanted building, 800 for a city of 40, so a crowded or flooded city
  // ends with fewer buildings instead of looping for ever.
  for (int attempt = 0; attempt < city.Buildings * 20 && placed < city.Buildings; ++attempt) {
    const float bx = random.Range(-city.Radius, city.Radius), bz = random.Range(-city.Radius, city.Radius);
    const float fromCentre = std::sqrt(bx * bx + bz * bz);
    if (fromCentre > city.Radius - 60) continue;
    // Snap into a block, clear of its streets.
    const float cellX = std::floor(bx / kBlock) * kBlock + kBlock * 0.5f;
    // Rounding down also works left of the centre: 300 snaps to 345, and -50 snaps to -115.
    const float cellZ = std::floor(bz / kBlock) * kBlock + kBlock * 0.5f;
    // Half the usable width of a block: (230 - 18) / 2 - 6 = 100, which leaves 6 units between a
    // building and the kerb.
    const float room = (kBlock - kStreet) * 0.5f - 6;
    const float w = random.Range(26.0f, std::min(80.0f, room * 2 - 4)),
                d = random.Range(26.0f, std::min(80.0f, room * 2 - 4));
    // The offset shrinks as the building grows: one 80 wide may shift by 60 at most, so its wall
    // stays within the 100 units of room.
    const float ox = random.Range(-(room - w * 0.5f), room - w * 0.5f),
                oz = random.Range(-(room - d * 0.5f), room - d * 0.5f);
    // The plot was chosen along the city's own axes; this turns it into a world position.
    const Vector3 at = centre + ax * (cellX + ox) + az * (cellZ + oz);
    // On dry levelled ground only (the harbour cuts into the city), and not on another building.
    bool dry = true;
    for (float sx : {-0.5f, 0.5f})
      for (float sz : {-0.5f, 0.5f}) {
        const Vector3 corner = at + ax * (w * sx) + az * (d * sz);
        // One wet corner is enough to reject the plot. The tolerance of 0.3 is covered by the
        // foundation, which goes 1 unit below the city's level.
        dry = dry && bake.HeightAt(corner.x, corner.z) >= city.Elevation - 0.3f;
      }
    if (!dry) continue;
    bool clear = true;
    for (const Transform* t : root->GetTransform().Children()) {
      if (t->GetGameObject().Name() != kBuildingName) continue;
      const Vector3 p = t->Position();
      const Vector3 s = t->LocalScale();
      // Half the summed widths would let walls touch; 0.6 adds a margin. Buildings 40 and 60 wide
      // collide when closer than 60 instead of 50, and only if they are too close on both axes.
      if (std::fabs(p.x - at.x) < (s.x + w) * 0.6f && std::fabs(p.z - at.z) < (s.z + d) * 0.6f) clear = false;
    }
    if (!clear) continue;
    // 1 at the centre and 0 at the rim. Squared below, it gathers the towers in the middle:
    // heights run from 52 to 160 at the centre, but only 22 to 62.5 halfway out.
    const float core = 1 - Mathf::Clamp01(fromCentre / city.Radius);
    const float h = random.Range(12.0f, 30.0f) + core * core * random.Range(40.0f, 130.0f);
    GameObject* b = scene.CreateObject(kBuildingName, &root->GetTransform());
    b->SetLayer(buildingsLayer);
    // With the extra 1 in the scale, the box reaches from 1 below the city's level to exactly h
    // above it: for h = 20 the centre is at 9.5 and the box is 21 tall.
    b->GetTransform().SetPositionAndRotation(at + Vector3(0, city.Elevation + h * 0.5f - 0.5f, 0),
                                             Quaternion::Euler(0, angle * Mathf::Rad2Deg, 0));
    b->GetTransform().SetLocalScale({w, h + 1, d});
    auto* r = b->AddComponent<MeshRenderer>();
    // One box mesh is shared by all the buildings and kept for the life of the program; size comes
    // from the transform alone.
    static const auto unit = Mesh::CreateBox({1, 1, 1});
    r->SetMesh(unit);
    // Relies on the integer Range leaving out its upper bound, since the count itself would be
    // past the end of the array.
    r->SetSharedMaterial(materials[random.Range(0, static_cast<int>(std::size(materials)))]);
    b->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    ++placed;
  }
  AddRoofDetail(scene, *root, world.Seed, angle);
  return root;
}

// Counts what was really placed, which can be less than the world's Buildings figure.
int BuildingCount(const GameObject& city) {
  int n = 0;
  for (const Transform* t : city.GetTransform().Children())
    if (t->GetGameObject().Name() == kBuildingName) ++n;
  return n;
}

// Goes over the lattice cells around the chunk, puts at most one candidate in each, and rejects it
// by chunk, forest cover, height and slope before adding a cone to the mesh.
std::shared_ptr<Mesh> Trees(const TerrainBake& bake, const WorldData& world, int cx, int cy) {
  const WorldData::ForestShape& f = world.Forests;
  auto mesh = std::make_shared<Mesh>();
  const float x0 = WorldGrid::CellCentre(cx) - WorldGrid::ChunkWorldSize * 0.5f;
  const float z0 = WorldGrid::CellCentre(cy) - WorldGrid::ChunkWorldSize * 0.5f;
  const Vector3 centre(WorldGrid::CellCentre(cx), 0, WorldGrid::CellCentre(cy));
  const int n = static_cast<int>(WorldGrid::ChunkWorldSize / f.Spacing);
  // Trees are placed on the island-wide lattice, so they do not depend on which chunk asks.
  const int gx0 = static_cast<int>(std::floor((x0 + WorldGrid::HalfExtent) / f.Spacing));
  const int gz0 = static_cast<int>(std::floor((z0 + WorldGrid::HalfExtent) / f.Spacing));
  for (int iz = 0; iz <= n; ++iz)
    for (int ix = 0; ix <= n; ++ix) {
      const int gx = gx0 + ix, gz = gz0 + iz;
      // One hash supplies all of a tree's variation from different bits, some used twice.
      // Rejecting one tree therefore leaves the others unchanged, unlike with a running stream.
      const uint32_t h = IslandNoise::Hash(gx, gz, world.Seed + 901);
      // Each jitter lies between -0.4 and 0.4 of a cell, so a tree stays inside its own cell and
      // at least 0.2 of the spacing from trees in adjacent rows or columns.
      const float jx = ((h & 0xFF) / 255.0f - 0.5f) * 0.8f, jz = (((h >> 8) & 0xFF) / 255.0f - 0.5f) * 0.8f;
      const float x = (gx + 0.5f + jx) * f.Spacing - WorldGrid::HalfExtent;
      const float z = (gz + 0.5f + jz) * f.Spacing - WorldGrid::HalfExtent;
      // Border cells are visited by neighbouring chunks too; only the chunk the tree stands in
      // keeps it.
      if (WorldGrid::CellOf(x) != cx || WorldGrid::CellOf(z) != cy) continue;
      // Finds the nearest sample of the island-wide grid, clamped so that rounding at the rim
      // stays inside it.
      const int sx = std::clamp(static_cast<int>(std::lround((x + WorldGrid::HalfExtent) / TerrainBake::WorldCell)), 0,
                                TerrainBake::GlobalSide - 1);
      const int sz = std::clamp(static_cast<int>(std::lround((z + WorldGrid::HalfExtent) / TerrainBake::WorldCell)), 0,
                                TerrainBake::GlobalSide - 1);
      const float cover = static_cast<float>(bake.GlobalColor(sx, sz) >> 24) / 255.0f;
      // Cover acts as a probability raised by 15 percent: 0.5 keeps about 57 percent of the trees,
      // about 0.87 and up keeps them all, and 0 keeps none.
      if (static_cast<float>((h >> 16) & 0xFF) / 255.0f >= cover * 1.15f) continue;
      const float ground = bake.HeightAt(x, z);
      const float slope = std::fabs(bake.HeightAt(x + 10, z) - ground) + std::fabs(bake.HeightAt(x, z + 10) - ground);
      // The slope is the sum of the height changes over 10 units along x and along z, so rises of
      // 4 and 4 are already too steep.
      if (ground < 2 || slope > 7) continue;
      // Ranges from 0.7 to 1.3, making trees 13.3 to 24.7 tall with a radius of 3.85 to 7.15.
      const float size = 0.7f + 0.6f * static_cast<float>((h >> 24) & 0x3F) / 63.0f;
      const float height = 19 * size, radius = 5.5f * size;
      const Color tone = Color::Lerp(Color(0.10f, 0.26f, 0.10f), Color(0.22f, 0.38f, 0.14f),
                                     static_cast<float>((h >> 4) & 0xF) / 15.0f);
      // Starts 0.8 below the ground, in the chunk's local units; the sizes added to it are scaled
      // by `s` to match.
      const Vector3 base = (Vector3(x, ground - 0.8f, z) - centre) / WorldGrid::ContainerScale;
      const float s = 1 / WorldGrid::ContainerScale;
      // A six-sided cone: the apex and the ring, each side lit by its own slanted normal.
      const uint32_t first = static_cast<uint32_t>(mesh->Vertices.size());
      mesh->Vertices.push_back(base + Vector3(0, height * s, 0));
      mesh->Normals.push_back(Vector3::Up());
      mesh->Colors.push_back(tone * 1.15f);
      for (int k = 0; k < 6; ++k) {
        // The low three bits turn the cone by 0 to 7 radians, so neighbouring trees do not all
        // show the same side.
        const float a = k * Mathf::Pi / 3 + static_cast<float>(h & 7);
        const Vector3 out(std::sin(a), 0, std::cos(a));
        mesh->Vertices.push_back(base + out * (radius * s) + Vector3(0, height * 0.18f * s, 0));
        // Height and radius scale together, so the upward part is about 0.43 for every tree.
        mesh->Normals.push_back((out + Vector3(0, radius / height * 1.5f, 0)).Normalized());
        mesh->Colors.push_back(tone);
      }
      // Each side joins the apex to two ring vertices; the modulo closes the ring by pairing the
      // sixth vertex with the first. The cone has no bottom face.
      for (uint32_t k = 0; k < 6; ++k)
        mesh->Indices.insert(mesh->Indices.end(), {first, first + 1 + (k + 1) % 6, first + 1 + k});
    }
  // A chunk of sea or bare ground gives null instead of an empty mesh.
  if (mesh->Vertices.empty()) return nullptr;
  mesh->Colors.resize(mesh->Vertices.size());
  mesh->Apply();
  return mesh;
}

}  // namespace tv::IslandProps
