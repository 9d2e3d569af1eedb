/*
 * Samples the terrain function into per-chunk grids of heights and colours, stores them in a
 * binary file, and answers lookups by global sample or world position. Generate makes two passes
 * over the chunks, heights first, because the colours need slopes that cross chunk borders. Chunk
 * indices count from the positive side of the map while global samples grow from the negative
 * side; FirstSample and Locate convert between them. Grids hold container units, and the lookups
 * scale them to world units. ContentKey ties a file to its content, and Read refuses a file with
 * another key.
 */
#include "content/island/TerrainBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "content/island/IslandTerrain.h"
#include "content/island/Noise.h"

namespace tv {

namespace {
// Read compares all eight bytes, so changing any of them makes existing files unreadable.
constexpr char kMagic[8] = {'T', 'V', 'T', 'E', 'R', 'R', '0', '1'};
constexpr int kChunkCount = WorldGrid::Chunks * WorldGrid::Chunks;
constexpr size_t kSamples = static_cast<size_t>(TerrainBake::Side) * TerrainBake::Side;

// Running hash behind ContentKey and ChunkHash. Each byte is xored in before the multiply, so the
// order of the calls changes the result. Floats enter by their bits: 0.0 and -0.0 hash
// differently.
struct Fnv {
  uint64_t H = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) H = (H ^ b[i]) * 1099511628211ull;
  }
  void F(float v) { Bytes(&v, sizeof v); }
  void U(uint32_t v) { Bytes(&v, sizeof v); }
  void V(Vector2 v) { F(v.x), F(v.y); }
};

// The first global sample of chunk column (or row) `c`: column 0 lies on the positive side.
int FirstSample(int c) { return (WorldGrid::Chunks - 1 - c) * WorldGrid::ColliderCells; }

// What the colour pass needs besides the heights, kept per sample between the two passes.
struct Aux {
  // Shares from 0 to 1 held as bytes, 255 being full cover; GroundColor divides by 255 to get them
  // back.
  uint8_t Forest, Levelled, City, Road;
};

// Clamps first, so a share outside 0 to 1 cannot wrap round in the cast. Adding 0.5 rounds to
// nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

// The ground's colour as it reads from the air: sand by the water, grass, forest, bare rock on
// steep slopes and the heights, snow on the highest, the city grey and the roads darker.
Color GroundColor(float h, float flatness, float variation, const Aux& aux) {
  using IslandNoise::SmoothStep;
  const Color seabed(0.55f, 0.52f, 0.40f), sand(0.80f, 0.74f, 0.55f), lush(0.33f, 0.55f, 0.21f);
  const Color dry(0.52f, 0.60f, 0.30f), forest(0.13f, 0.31f, 0.12f), rock(0.47f, 0.44f, 0.40f);
  const Color snow(0.94f, 0.95f, 0.98f), city(0.56f, 0.55f, 0.53f), road(0.30f, 0.30f, 0.31f);
  // Anything under water returns here, so forest, city and road never tint the sea floor. The full
  // seabed colour is reached at a depth of 20.
  if (h < 0) return Mix(sand, seabed, SmoothStep(0, 20, -h));
  const float levelled = aux.Levelled / 255.0f;
  // Noise of 0.5 gives an even mix (0.5 * 1.8 - 0.4 = 0.5); below about 0.22 the grass is all
  // lush, above about 0.78 all dry.
  Color grass = Mix(lush, dry, std::clamp(variation * 1.8f - 0.4f, 0.0f, 1.0f));
  grass = Mix(grass, Color(0.30f, 0.42f, 0.22f), SmoothStep(200, 900, h) * 0.7f);
  // Levelled ground counts as grass even at beach height, so a low runway site does not turn to
  // sand.
  Color c = Mix(sand, grass, std::max(SmoothStep(1.2f, 3.2f, h), levelled));
  c = Mix(c, forest, aux.Forest / 255.0f * SmoothStep(0.8f, 0.9f, flatness));
  // Levelling cancels only the slope's share of rock; the share that comes from height still
  // applies.
  const float bare = std::max(SmoothStep(0.86f, 0.72f, flatness) * (1 - levelled), SmoothStep(1150, 1450, h));
  c = Mix(c, rock, bare);
  c = Mix(c, snow, SmoothStep(1520, 1640, h) * SmoothStep(0.6f, 0.8f, flatness));
  c = Mix(c, city, aux.City / 255.0f * 0.85f);
  // The road goes on last, so it stays visible over the city and everything else.
  return Mix(c, road, aux.Road / 255.0f * 0.8f);
}

// Fills one chunk's heights and its colour inputs. It writes nothing but its own `chunk` and
// `aux`, which lets ForEachChunk run it for several chunks at once.
void HeightsOfChunk(const IslandTerrain& terrain, int cx, int cy, TerrainBake::Chunk& chunk, std::vector<Aux>& aux) {
  auto grid = std::make_shared<HeightfieldData>();
  grid->Width = grid->Depth = TerrainBake::Side;
  grid->CellSize = TerrainBake::CellSize;
  grid->Heights.resize(kSamples);
  aux.resize(kSamples);
  const int gx0 = FirstSample(cx), gz0 = FirstSample(cy);
  for (int iz = 0; iz < TerrainBake::Side; ++iz)
    for (int ix = 0; ix < TerrainBake::Side; ++ix) {
      const IslandTerrain::Sample s = terrain.At(TerrainBake::SampleX(gx0 + ix), TerrainBake::SampleX(gz0 + iz));
      const size_t i = static_cast<size_t>(iz * TerrainBake::Side + ix);
      // The terrain function answers in world units, the collider grid wants container units.
      grid->Heights[i] = s.Height / WorldGrid::ContainerScale;
      aux[i] = {Byte(s.Forest), Byte(s.Levelled), Byte(s.City), Byte(s.Road)};
    }
  // The borders follow the low quality's vertices (every 8th sample), so a chunk drawn at any
  // quality meets its neighbours without a crack.
  constexpr int stride = WorldGrid::ColliderCells / 32;
  auto edge = [&](int i, bool alongX, int line) -> float& {
    const int x = alongX ? i : line, z = alongX ? line : i;
    return grid->Heights[static_cast<size_t>(z * TerrainBake::Side + x)];
  };
  // Straightens all four border lines between every 8th sample. The samples at multiples of the
  // stride are never changed, so `a` and `b` are still the terrain's own values, corners included.
  // The neighbour samples the same global points and does the same sums, so both sides of a border
  // come out equal.
  for (int line : {0, TerrainBake::Side - 1})
    for (bool alongX : {true, false})
      for (int i = 0; i < TerrainBake::Side - 1; i += stride) {
        const float a = edge(i, alongX, line), b = edge(i + stride, alongX, line);
        for (int k = 1; k < stride; ++k) {
          float& h = edge(i + k, alongX, line);
          h = a + (b - a) * (static_cast<float>(k) / stride);
          // Where the border crosses the water line, no land lies just above the sea.
          if (h >= 0 && h * WorldGrid::ContainerScale < WorldGrid::MinLand) h = -0.005f;
        }
      }
  chunk.Heights = std::move(grid);
}

// Calls `fn` once for each chunk index and returns when all calls are done. Thread t takes t, t +
// threads, t + 2 * threads and so on: with 4 threads, thread 1 gets 1, 5, 9. There is no locking,
// so `fn` may write only to what belongs to its own index.
template <class Fn>
void ForEachChunk(int threads, Fn&& fn) {
  threads = std::clamp(threads, 1, kChunkCount);
  if (threads == 1) {
    for (int i = 0; i < kChunkCount; ++i) fn(i);
    return;
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = t; i < kChunkCount; i += threads) fn(i);
    });
  // The join also lets Generate's colour pass rely on finished heights in every chunk.
  for (std::thread& th : pool) th.join();
}
}  // namespace

std::shared_ptr<TerrainBake> TerrainBake::Generate(const IslandTerrain& terrain, uint64_t contentKey, int threads) {
  auto bake = std::make_shared<TerrainBake>();
  bake->key_ = contentKey;
  bake->chunks_.resize(kChunkCount);
  std::vector<std::vector<Aux>> aux(kChunkCount);
  // Both vectors have their full size before the threads start, so no element moves while another
  // thread writes to its own.
  ForEachChunk(threads, [&](int i) {
    HeightsOfChunk(terrain, i / WorldGrid::Chunks, i % WorldGrid::Chunks, bake->chunks_[static_cast<size_t>(i)],
                   aux[static_cast<size_t>(i)]);
  });
  const uint32_t seed = terrain.World().Seed;
  ForEachChunk(threads, [&](int i) {
    const int cx = i / WorldGrid::Chunks, cy = i % WorldGrid::Chunks;
    Chunk& chunk = bake->chunks_[static_cast<size_t>(i)];
    chunk.Colors.resize(kSamples);
    const int gx0 = FirstSample(cx), gz0 = FirstSample(cy);
    for (int iz = 0; iz < Side; ++iz)
      for (int ix = 0; ix < Side; ++ix) {
        const int gx = gx0 + ix, gz = gz0 + iz;
        // Goes through the whole bake rather than this chunk, so slopes on a chunk's border use
        // the neighbour's heights. The clamp keeps the map's outermost samples from reading
        // outside it.
        auto h = [&](int x, int z) {
          return bake->GlobalHeight(std::clamp(x, 0, GlobalSide - 1), std::clamp(z, 0, GlobalSide - 1));
        };
        const float dx = h(gx - 1, gz) - h(gx + 1, gz), dz = h(gx, gz - 1) - h(gx, gz + 1);
        // The vertical part of the unit surface normal, from central differences two cells apart:
        // 1 on level ground, and about 0.71 on a 45 degree slope, where dx is 2 * WorldCell and dz
        // is 0.
        const float flatness = 2 * WorldCell / std::sqrt(dx * dx + dz * dz + 4 * WorldCell * WorldCell);
        const size_t k = static_cast<size_t>(iz * Side + ix);
        const float variation = IslandNoise::Fbm(SampleX(gx) / 2200, SampleX(gz) / 2200, 2, seed + 77);
        Color c = GroundColor(h(gx, gz), flatness, variation, aux[static_cast<size_t>(i)][k]);
        // Set after the blending, since alpha carries the forest cover and not opacity.
        c.a = aux[static_cast<size_t>(i)][k].Forest / 255.0f;
        chunk.Colors[k] = c.ToRGBA8();
      }
  });
  return bake;
}

// A sample on a shared border belongs to the chunk on its positive side. With 256 cells, gx 255 is
// sample 255 of the last column, and gx 256 is sample 0 of the column before it. The map's last
// sample has no chunk beyond it and becomes sample 256 of column 0. Callers must pass 0 to
// GlobalSide - 1, as the sample index is not clamped.
const TerrainBake::Chunk& TerrainBake::Locate(int gx, int gz, int& ix, int& iz) const {
  const int cx = std::clamp((GlobalSide - 2 - gx) / WorldGrid::ColliderCells, 0, WorldGrid::Chunks - 1);
  const int cy = std::clamp((GlobalSide - 2 - gz) / WorldGrid::ColliderCells, 0, WorldGrid::Chunks - 1);
  ix = gx - FirstSample(cx);
  iz = gz - FirstSample(cy);
  return At(cx, cy);
}

float TerrainBake::GlobalHeight(int gx, int gz) const {
  int ix = 0, iz = 0;
  const Chunk& c = Locate(gx, gz, ix, iz);
  return c.Heights->Heights[static_cast<size_t>(iz * Side + ix)] * WorldGrid::ContainerScale;
}

uint32_t TerrainBake::GlobalColor(int gx, int gz) const {
  int ix = 0, iz = 0;
  const Chunk& c = Locate(gx, gz, ix, iz);
  return c.Colors[static_cast<size_t>(iz * Side + ix)];
}

float TerrainBake::HeightAt(float x, float z) const {
  // Stopping just short of the last sample keeps gx + 1 and gz + 1 inside the map. Positions
  // outside the world take the height at its border.
  const float fx = std::clamp((x + WorldGrid::HalfExtent) / WorldCell, 0.0f, GlobalSide - 1.001f);
  const float fz = std::clamp((z + WorldGrid::HalfExtent) / WorldCell, 0.0f, GlobalSide - 1.001f);
  const int gx = static_cast<int>(fx), gz = static_cast<int>(fz);
  const float u = fx - gx, v = fz - gz;
  const float h00 = GlobalHeight(gx, gz), h10 = GlobalHeight(gx + 1, gz);
  const float h01 = GlobalHeight(gx, gz + 1), h11 = GlobalHeight(gx + 1, gz + 1);
  // Each cell is split along its (x + 1, z) - (x, z + 1) diagonal, as the collider and the
  // drawn meshes split it.
  if (u + v <= 1) return h00 + (h10 - h00) * u + (h01 - h00) * v;
  // The far triangle is measured back from h11. At u = 0.75, v = 0.5, with h10 = 4 and the other
  // corners 0, the height is 4 * (1 - 0.5) = 2.
  return h11 + (h01 - h11) * (1 - u) + (h10 - h11) * (1 - v);
}

uint64_t TerrainBake::ChunkHash(int x, int y) const {
  Fnv f;
  const auto& h = At(x, y).Heights->Heights;
  f.Bytes(h.data(), h.size() * sizeof(float));
  return f.H;
}

float TerrainBake::MaxHeight() const {
  float m = -1e9f;
  for (const Chunk& c : chunks_) m = std::max(m, c.Heights->MaxHeight());
  return m * WorldGrid::ContainerScale;
}

// Hashes the inputs in a fixed order. Adding, dropping or moving a field changes every key, so
// existing bakes are refused and must be made again. Of the airports only the runways' placement
// and size count, not names or IDs.
uint64_t TerrainBake::ContentKey(const WorldData& w, const std::vector<AirportSiteData>& airports) {
  Fnv f;
  f.U(GeneratorVersion);
  f.U(w.Seed);
  const auto& s = w.Island;
  for (float v : {s.CoastRadius, s.CoastNoise, s.CoastWavelength, s.BeachWidth, s.SeaDepth, s.ShelfWidth}) f.F(v);
  for (const auto& l : s.Lobes) f.F(l.Angle), f.F(l.Spread), f.F(l.Offset);
  // Marks the end of a list of varying length, so its values cannot run on into the next fields
  // unnoticed. As a float this pattern is a NaN, which ordinary values do not match.
  f.U(0xFFFFFFFFu);
  f.F(w.Hills.Height), f.F(w.Hills.Wavelength);
  for (const auto& m : w.Mountains) f.V(m.From), f.V(m.To), f.F(m.Width), f.F(m.Height);
  for (const Vector2& p : w.Bay.Points) f.V(p);
  f.F(w.Bay.MouthWidth), f.F(w.Bay.Width);
  const auto& c = w.City;
  f.V(c.Centre), f.F(c.Radius), f.F(c.Elevation), f.V(c.Harbour), f.F(c.HarbourRadius);
  const auto& fo = w.Forests;
  f.F(fo.Cover), f.F(fo.Wavelength), f.F(fo.MaxHeight);
  for (const auto& r : w.Roads) {
    f.F(r.Width);
    for (const Vector2& p : r.Points) f.V(p);
    f.U(0xFFFFFFFFu);
  }
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& r : a.Runways)
      f.F(r.Position.x), f.F(r.Position.y), f.F(r.Position.z), f.F(r.Heading), f.F(r.Length), f.F(r.Width);
  return f.H;
}

// Layout: 8 bytes of magic, the 8-byte key, three 32-bit numbers, then each chunk's heights
// followed by its colours, all in the machine's own byte order. Read must follow the same order.
bool TerrainBake::Write(const std::filesystem::path& file, std::string& error) const {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the target and renamed at the end, so a write that fails halfway leaves an
  // existing bake as it was.
  const std::filesystem::path temp = file.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = temp.generic_string() + ": cannot be written";
      return false;
    }
    const uint32_t head[3] = {static_cast<uint32_t>(WorldGrid::Chunks), static_cast<uint32_t>(Side), 0};
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&key_), sizeof key_);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    for (const Chunk& c : chunks_) {
      out.write(reinterpret_cast<const char*>(c.Heights->Heights.data()),
                static_cast<std::streamsize>(kSamples * sizeof(float)));
      out.write(reinterpret_cast<const char*>(c.Colors.data()),
                static_cast<std::streamsize>(kSamples * sizeof(uint32_t)));
    }
    if (!out.flush()) {
      error = temp.generic_string() + ": writing failed";
      return false;
    }
  }
  // Replaces an older bake of that name. The call resets `ec`, so an error from creating the
  // directories does not linger in the result.
  std::filesystem::rename(temp, file, ec);
  if (ec) error = file.generic_string() + ": " + ec.message();
  return !ec;
}

std::shared_ptr<TerrainBake> TerrainBake::Read(const std::filesystem::path& file, uint64_t contentKey,
                                               std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.generic_string() + ": not found";
    return nullptr;
  }
  char magic[8] = {};
  uint64_t key = 0;
  uint32_t head[3] = {};
  in.read(magic, sizeof magic);
  in.read(reinterpret_cast<char*>(&key), sizeof key);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // Checks the format before the key, so a foreign file is not reported as made from other
  // content.
  if (!in || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || head[0] != WorldGrid::Chunks ||
      head[1] != static_cast<uint32_t>(Side)) {
    error = file.generic_string() + ": not a terrain bake of this build";
    return nullptr;
  }
  if (key != contentKey) {
    error = file.generic_string() + ": made from other content";
    return nullptr;
  }
  auto bake = std::make_shared<TerrainBake>();
  bake->key_ = key;
  bake->chunks_.resize(kChunkCount);
  for (Chunk& c : bake->chunks_) {
    auto grid = std::make_shared<HeightfieldData>();
    grid->Width = grid->Depth = Side;
    grid->CellSize = CellSize;
    grid->Heights.resize(kSamples);
    c.Colors.resize(kSamples);
    in.read(reinterpret_cast<char*>(grid->Heights.data()), static_cast<std::streamsize>(kSamples * sizeof(float)));
    in.read(reinterpret_cast<char*>(c.Colors.data()), static_cast<std::streamsize>(kSamples * sizeof(uint32_t)));
    c.Heights = std::move(grid);
  }
  // A short file puts the stream in a failed state, and a long one still has a byte to peek at;
  // both are refused.
  if (!in || in.peek() != std::char_traits<char>::eof()) {
    error = file.generic_string() + ": damaged (wrong length)";
    return nullptr;
  }
  // Keeps broken heights away from the collider and the lookups. The isfinite test is needed
  // because a NaN would pass both comparisons. One world unit of slack is allowed below the lowest
  // height, none above the highest.
  for (const Chunk& c : bake->chunks_)
    for (float h : c.Heights->Heights)
      if (!std::isfinite(h) || h * WorldGrid::ContainerScale < WorldGrid::MinHeight - 1 ||
          h * WorldGrid::ContainerScale > WorldGrid::MaxHeight) {
        error = file.generic_string() + ": damaged (a height outside the world's range)";
        return nullptr;
      }
  return bake;
}

}  // namespace tv
