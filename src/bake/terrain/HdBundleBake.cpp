/*
 * Builds the HD bundle in memory and writes it to disk with a settings file that records its size
 * and hash. The shared textures and materials go in first; worker threads then build the entries
 * of each chunk and add them to the one writer under a lock. Entries refer to each other by name,
 * so the name under which something is added must match the one used in materials and template
 * nodes. The hash is taken over the finished bytes, the same ones that are written.
 */
#include "bake/terrain/HdBundleBake.h"

#include <fstream>
#include <mutex>
#include <thread>

#include "content/island/ChunkSurface.h"
#include "content/island/IslandProps.h"
#include "content/island/RoadAtlas.h"
#include "content/island/TerrainBake.h"
#include "content/island/WorldContent.h"
#include "platform/assets/BundleAssets.h"
#include "platform/assets/BundleFile.h"
#include "platform/core/Sha256.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace tv {

namespace {
// 11 is also the index AircraftBuilder::GroundLayer gives to "Terrain" when no layer has that name
// yet.
constexpr int kTerrainLayer = 11, kDefaultLayer = 0;
// These strings are both the keys of the bundle entries and the references to them, so each is
// spelled in one place only.
const std::string kGround = "HD Ground", kPaving = "HD Paving", kTrees = "HD Trees";
const std::string kGrain = "HD Ground Grain", kPlaceholder = "HD Overlay Placeholder", kAtlas = "HD Road Atlas";

std::string ChunkName(int x, int y) { return "HD X" + std::to_string(x) + " Y" + std::to_string(y); }

void AddShared(BundleFile::Writer& w, uint32_t seed) {
  w.Add(kGrain, BundleFile::Kind::Texture, BundleAssets::EncodeTexture(*ChunkSurface::GroundGrain(256, seed)));
  // Stands in the overlay slot until the loader puts the game's grass texture there.
  auto placeholder = std::make_shared<Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) placeholder->SetPixel(x, y, Color(1, 1, 1, 0));
  w.Add(kPlaceholder, BundleFile::Kind::Texture, BundleAssets::EncodeTexture(*placeholder));
  w.Add(kAtlas, BundleFile::Kind::Texture, BundleAssets::EncodeTexture(*RoadAtlas::Create()));
  BundleAssets::MaterialDef ground{.Shader = Shaders::Terrain,
                                   .Slots = {{.Name = "_MainTex", .Texture = kGrain, .Scale = {192, 192}},
                                             {.Name = "_OverlayTex", .Texture = kPlaceholder, .Scale = {48, 48}}}};
  w.Add(kGround, BundleFile::Kind::Material, BundleAssets::EncodeMaterial(ground));
  w.Add(kPaving, BundleFile::Kind::Material,
        BundleAssets::EncodeMaterial({.Shader = Shaders::Terrain, .Slots = {{.Name = "_MainTex", .Texture = kAtlas}}}));
  w.Add(kTrees, BundleFile::Kind::Material, BundleAssets::EncodeMaterial({.Shader = Shaders::Terrain}));
}

// One chunk's entries: its surface as a grid (the collider's own heights), the paved and wooded
// parts as triangles, and the template tying them together.
std::vector<std::pair<std::string, std::pair<BundleFile::Kind, std::vector<uint8_t>>>> ChunkEntries(
    const WorldContent& world, const TerrainBake& bake, int x, int y) {
  // Collected here and not added to the writer, so that this work can run on several threads
  // without holding the lock.
  std::vector<std::pair<std::string, std::pair<BundleFile::Kind, std::vector<uint8_t>>>> out;
  const std::string name = ChunkName(x, y);
  const auto& chunk = bake.At(x, y);
  BundleAssets::GridMesh grid{.CellsX = WorldGrid::ColliderCells,
                              .CellsZ = WorldGrid::ColliderCells,
                              .CellSize = TerrainBake::CellSize,
                              .DropBelow = (WorldGrid::SeaLevel - WorldGrid::MinLand) / WorldGrid::ContainerScale,
                              .Heights = chunk.Heights->Heights};
  auto surface = ChunkSurface::Ground(bake, x, y, 1);
  // The top byte is forced to 255 and the colour bytes stay: 0x00336699 becomes 0xFF336699.
  for (uint32_t c : chunk.Colors) grid.Colors.push_back(c | 0xFF000000u);
  // Without a surface mesh the normals all point up, one per height, so the two arrays still match
  // in length.
  grid.Normals = surface ? surface->Normals : std::vector<Vector3>(grid.Heights.size(), Vector3::Up());
  out.push_back({name + " Ground", {BundleFile::Kind::Mesh, BundleAssets::EncodeGrid(grid)}});

  std::vector<BundleAssets::NodeDef> nodes;
  // Open sea too gets its (empty) ground renderer: the loader puts the grass into its material.
  nodes.push_back({.Name = name, .Layer = kTerrainLayer, .Mesh = name + " Ground", .Material = kGround});
  // A chunk without runways, roads or trees gets a null mesh here, and then neither an entry nor a
  // node, so no node names a missing mesh. Parent 0 is the index of the chunk's own node, which
  // therefore has to be pushed first.
  auto part = [&](const char* partName, std::shared_ptr<Mesh> mesh, const std::string& material, int layer) {
    if (!mesh) return;
    out.push_back({name + " " + partName, {BundleFile::Kind::Mesh, BundleAssets::EncodeMesh(*mesh)}});
    nodes.push_back(
        {.Name = partName, .Parent = 0, .Layer = layer, .Mesh = name + " " + partName, .Material = material});
  };
  part("Runways", ChunkSurface::Runways(world.Airports.Airports, x, y), kPaving, kTerrainLayer);
  part("Roads", ChunkSurface::Roads(bake, world.World, x, y), kPaving, kTerrainLayer);
  part("Trees", IslandProps::Trees(bake, world.World, x, y), kTrees, kDefaultLayer);
  // The heightfield names the same entry as the drawn ground mesh, so one set of heights serves
  // both. The node is moved back by half a chunk in x and z relative to the chunk's node.
  nodes.push_back({.Name = "Ground",
                   .Parent = 0,
                   .Position = {-WorldGrid::ChunkSize * 0.5f, 0, -WorldGrid::ChunkSize * 0.5f},
                   .Layer = kTerrainLayer,
                   .Heightfield = name + " Ground"});
  out.push_back({name + HdBundle::TemplateSuffix, {BundleFile::Kind::Template, BundleAssets::EncodeTemplate(nodes)}});
  return out;
}

// Writes to a `.part` file beside the target and renames it at the end, so a write that fails
// midway does not touch an existing target. A failure to create the directory is not reported
// here; it shows when the stream cannot be written.
bool WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".part";
  {
    // The inner block closes the stream before the rename, which Windows may refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers them all.
    if (!out.flush()) {
      error = temp.generic_string() + ": cannot be written";
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) error = file.generic_string() + ": " + ec.message();
  return !ec;
}
}  // namespace

bool BakeHdBundle(const WorldContent& world, const TerrainBake& bake, const std::filesystem::path& outDir, int threads,
                  HdBundle& result, std::string& error) {
  BundleFile::Writer writer;
  AddShared(writer, world.World.Seed);
  std::mutex lock;
  std::vector<std::thread> pool;
  const int count = WorldGrid::Chunks * WorldGrid::Chunks;
  // At least one worker, and no more than there are chunks, since extra ones would find nothing to
  // do.
  threads = std::clamp(threads, 1, count);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // Each worker steps through the chunks by the thread count, so no two get the same one and
      // no shared counter is needed: with 3 threads, worker 1 takes 1, 4, 7 and so on.
      for (int i = t; i < count; i += threads) {
        auto entries = ChunkEntries(world, bake, i / WorldGrid::Chunks, i % WorldGrid::Chunks);
        // Taken only after the chunk is built, so the workers wait for each other just while
        // adding entries.
        const std::lock_guard<std::mutex> hold(lock);
        for (auto& [name, entry] : entries) writer.Add(name, entry.first, std::move(entry.second));
      }
    });
  for (std::thread& th : pool) th.join();
  // The writer sorts by name, so the order the threads finished in leaves no trace.
  const std::vector<uint8_t> bytes = writer.Bytes(0);
  result.File = outDir / HdBundle::Path;
  result.Size = bytes.size();
  result.Sha256 = Sha256::Hex(Sha256::Of(bytes.data(), bytes.size()));
  result.Templates = count;
  // The settings follow only once the bundle is in place; if the bundle fails, the previous
  // settings stay as they were.
  if (!WriteFile(result.File, bytes, error)) return false;
  const std::string settings = "{\n  \"HDMapBundleSize\": " + std::to_string(result.Size) +
                               ",\n  \"HDMapBundleSha256\": \"" + result.Sha256 + "\"\n}\n";
  return WriteFile(outDir / "settings.json", std::vector<uint8_t>(settings.begin(), settings.end()), error);
}

}  // namespace tv
