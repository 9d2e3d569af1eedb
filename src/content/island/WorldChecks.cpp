/*
 * Measures a finished bake against the rules the world must keep: drawn meshes close to the
 * collider, tight chunk borders, heights in range, level runways with clear approaches, well
 * spread airports and open water. Each check builds a Result by name, passes it through Fail for
 * each broken rule and returns it with figures in its detail text. The checks only read the bake
 * and do not depend on each other, so All can run every one even after a failure. Airports and
 * Water both rest on OpenSea, a flood fill from the map's edge.
 */
#include "content/island/WorldChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "content/island/IslandTerrain.h"
#include "content/island/TerrainBake.h"
#include "platform/core/Mathf.h"

namespace tv::WorldChecks {

namespace {
constexpr float kRingArea = 30000;      // where rings and airports may lie
constexpr float kBoundary = 42000;      // the no-fly sphere
// Runways widens each runway by this much on all four sides before testing that the ground is
// level.
constexpr float kShoulder = 40;         // level ground kept beside and beyond a runway
constexpr float kChunkMargin = 300;     // a runway's distance from its chunk's borders
constexpr float kBlendLimit = 0.1763f;  // tan 10 degrees
constexpr float kGlide = 0.0524f;       // tan 3 degrees
// How far out from each runway end the glide slope is followed.
constexpr float kApproach = 8000;

// Formats a number for the detail texts; snprintf cuts anything longer than the buffer instead of
// overrunning it.
std::string Fixed(float v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

Result Named(const char* name) {
  Result r;
  r.Name = name;
  return r;
}

// Works on a copy, so callers must assign the result back (r = Fail(r, ...)). Details pile up,
// joined by "; ", and nothing sets Ok back to true.
Result Fail(Result r, const std::string& detail) {
  r.Ok = false;
  if (!r.Detail.empty()) r.Detail += "; ";
  r.Detail += detail;
  return r;
}

// A runway's own axes on the ground. Heading 0 runs along +z with Across on +x; heading 90 runs
// along +x with Across on -z. Across is computed from Along, so Along must stay declared before
// it.
struct Frame {
  Vector3 Centre, Along, Across;
  float HalfLength, HalfWidth, Y;
  explicit Frame(const RunwaySiteData& r)
      : Centre(r.Position),
        Along(std::sin(r.Heading * Mathf::Deg2Rad), 0, std::cos(r.Heading * Mathf::Deg2Rad)),
        Across(Along.z, 0, -Along.x),
        HalfLength(r.Length * 0.5f),
        HalfWidth(r.Width * 0.5f),
        Y(r.Position.y) {}
  Vector3 At(float along, float across) const { return Centre + Along * along + Across * across; }
};

// The sea reachable from the map's edge, over samples below the water line.
std::vector<bool> OpenSea(const TerrainBake& bake) {
  const int n = TerrainBake::GlobalSide;
  std::vector<bool> sea(static_cast<size_t>(n) * n, false);
  std::vector<int> stack;
  auto push = [&](int x, int z) {
    if (x < 0 || z < 0 || x >= n || z >= n) return;
    const size_t i = static_cast<size_t>(z) * n + x;
    if (sea[i] || bake.GlobalHeight(x, z) >= WorldGrid::SeaLevel) return;
    // Marked when pushed, not when popped, so each sample enters the stack at most once.
    sea[i] = true;
    stack.push_back(z * n + x);
  };
  for (int i = 0; i < n; ++i) push(i, 0), push(i, n - 1), push(0, i), push(n - 1, i);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % n, z = i / n;
    push(x + 1, z), push(x - 1, z), push(x, z + 1), push(x, z - 1);
  }
  return sea;
}

// The global sample nearest to a world coordinate, on either axis; points outside the world get
// the border sample.
int Sample(float world) {
  return std::clamp(static_cast<int>(std::lround((world + WorldGrid::HalfExtent) / TerrainBake::WorldCell)), 0,
                    TerrainBake::GlobalSide - 1);
}

// How far the nearest open sea lies from a point (searching out to `limit`; limit + 1 if none).
float SeaDistance(const std::vector<bool>& sea, float x, float z, float limit) {
  // The extra cell covers the rounding of the centre to a sample. The square's corners reach past
  // `limit`, but a distance counts only if it is below limit + 1. A result may therefore lie
  // between limit and limit + 1, so callers should test it against the limit.
  const int r = static_cast<int>(limit / TerrainBake::WorldCell) + 1, cx = Sample(x), cz = Sample(z);
  float best = limit + 1;
  for (int dz = -r; dz <= r; ++dz)
    for (int dx = -r; dx <= r; ++dx) {
      const int gx = cx + dx, gz = cz + dz;
      if (gx < 0 || gz < 0 || gx >= TerrainBake::GlobalSide || gz >= TerrainBake::GlobalSide) continue;
      if (!sea[static_cast<size_t>(gz) * TerrainBake::GlobalSide + gx]) continue;
      best = std::min(best, std::hypot(TerrainBake::SampleX(gx) - x, TerrainBake::SampleX(gz) - z));
    }
  return best;
}
}  // namespace

// The largest height difference between the collider's samples and the mesh drawn with every
// `stride`-th sample. `stride` must divide ColliderCells, or the far corners would read past the
// row. `where` gets the worst point and is left alone when no gap is found.
float DrawnVsCollision(const TerrainBake& bake, int stride, Vector3* where) {
  float worst = 0;
  const float scale = WorldGrid::ContainerScale;
  for (int cx = 0; cx < WorldGrid::Chunks; ++cx)
    for (int cy = 0; cy < WorldGrid::Chunks; ++cy) {
      const auto& h = bake.At(cx, cy).Heights->Heights;
      auto at = [&](int x, int z) { return h[static_cast<size_t>(z * TerrainBake::Side + x)] * scale; };
      for (int j = 0; j < WorldGrid::ColliderCells; j += stride)
        for (int i = 0; i < WorldGrid::ColliderCells; i += stride) {
          const float a = at(i, j), b = at(i + stride, j), c = at(i, j + stride), d = at(i + stride, j + stride);
          for (int q = 0; q <= stride; ++q)
            for (int p = 0; p <= stride; ++p) {
              const float sample = at(i + p, j + q);
              // Ground below the sea is left out, so a coarse mesh may stray there without
              // counting.
              if (sample < WorldGrid::SeaLevel) continue;
              const float u = static_cast<float>(p) / stride, v = static_cast<float>(q) / stride;
              // Same diagonal split as TerrainBake::HeightAt. With stride 8, the sample at p = 6,
              // q = 4 has u + v = 1.25 and is measured from the far corner d. With stride 1 every
              // sample is a corner, so only rounding is left.
              const float drawn =
                  u + v <= 1 ? a + (b - a) * u + (c - a) * v : d + (c - d) * (1 - u) + (b - d) * (1 - v);
              if (std::fabs(sample - drawn) > worst) {
                worst = std::fabs(sample - drawn);
                if (where)
                  *where = {
                      WorldGrid::CellCentre(cx) + ((i + p) * TerrainBake::CellSize - WorldGrid::ChunkSize / 2) * scale,
                      sample,
                      WorldGrid::CellCentre(cy) + ((j + q) * TerrainBake::CellSize - WorldGrid::ChunkSize / 2) * scale};
              }
            }
        }
    }
  return worst;
}

Result DrawnVsCollisionCheck(const TerrainBake& bake, const std::vector<AirportSiteData>& airports) {
  Result r = Named("drawn-vs-collision");
  struct Limit {
    const char* Name;
    int Stride;
    float Max;
  };
  // Coarser meshes are allowed larger gaps. The figure for each quality goes into the detail even
  // when it passes.
  for (const Limit& l : {Limit{"PRELOAD", 8, 40}, Limit{"LOD", 2, 8}, Limit{"HD", 1, 0.5f}}) {
    Vector3 where;
    const float gap = DrawnVsCollision(bake, l.Stride, &where);
    r.Detail += std::string(r.Detail.empty() ? "" : " ") + l.Name + "=" + Fixed(gap);
    if (gap > l.Max)
      r = Fail(r, std::string(l.Name) + " is " + Fixed(gap) + " off the collider at " + Fixed(where.x, 0) + " " +
                      Fixed(where.z, 0) + " (limit " + Fixed(l.Max) + ")");
  }
  // Runways are drawn level at their elevation, just above it.
  float runway = 0;
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& rw : a.Runways) {
      const Frame f(rw);
      for (float u = -1; u <= 1; u += 0.02f)
        for (float v = -1; v <= 1; v += 0.25f) {
          const Vector3 p = f.At(u * f.HalfLength, v * f.HalfWidth);
          // The runway surface is taken as 0.06 above its elevation. With the 0.1 limit, the
          // ground may lie from 0.04 below the elevation to 0.16 above it.
          runway = std::max(runway, std::fabs(f.Y + 0.06f - bake.HeightAt(p.x, p.z)));
        }
    }
  r.Detail += " runways=" + Fixed(runway);
  if (runway > 0.1f) r = Fail(r, "a runway is drawn " + Fixed(runway) + " off the collider (limit 0.1)");
  return r;
}

// Checks what the border step in HeightsOfChunk promises: neighbours share identical border
// heights, and those lie on straight lines between every 8th sample. `stride` must match the one
// used there. Heights are compared in container units, without scaling.
Result Seams(const TerrainBake& bake) {
  Result r = Named("seams");
  constexpr int last = TerrainBake::Side - 1, stride = WorldGrid::ColliderCells / 32;
  // Reads sample `i` of one border: a row at z = line when alongX is set, otherwise a column at x
  // = line.
  auto border = [&](int cx, int cy, bool alongX, int line, int i) {
    const auto& h = bake.At(cx, cy).Heights->Heights;
    return alongX ? h[static_cast<size_t>(line * TerrainBake::Side + i)]
                  : h[static_cast<size_t>(i * TerrainBake::Side + line)];
  };
  int cracks = 0, bent = 0;
  for (int cx = 0; cx < WorldGrid::Chunks; ++cx)
    for (int cy = 0; cy < WorldGrid::Chunks; ++cy)
      for (int i = 0; i <= last; ++i) {
        // Column cx + 1 lies on the negative side: its last column is this chunk's first.
        if (cx + 1 < WorldGrid::Chunks && border(cx, cy, false, 0, i) != border(cx + 1, cy, false, last, i)) ++cracks;
        if (cy + 1 < WorldGrid::Chunks && border(cx, cy, true, 0, i) != border(cx, cy + 1, true, last, i)) ++cracks;
        // Every quality draws the borders from the low quality's vertices.
        if (i % stride)
          for (bool alongX : {true, false})
            for (int line : {0, last}) {
              // The kept vertex before sample i. For i = 13 that is 8, and the wanted height lies
              // 5/8 of the way to sample 16. The last sample is itself a multiple of the stride,
              // so k + stride stays inside the chunk.
              const int k = i - i % stride;
              const float a = border(cx, cy, alongX, line, k), b = border(cx, cy, alongX, line, k + stride);
              const float want = a + (b - a) * (static_cast<float>(i % stride) / stride);
              // Land just above the sea is pushed below it (the sea hides that step).
              const bool shore = want >= 0 && want * WorldGrid::ContainerScale < WorldGrid::MinLand;
              // On the shore the generator stores a fixed height just below the sea instead of the
              // interpolated one, hence the wider tolerance there.
              if (std::fabs(border(cx, cy, alongX, line, i) - want) > (shore ? 0.06f : 1e-4f)) ++bent;
            }
      }
  if (cracks) r = Fail(r, std::to_string(cracks) + " border samples differ between neighbours");
  if (bent) r = Fail(r, std::to_string(bent) + " border samples are off the low quality's border");
  return r;
}

// Scans every global sample once for the highest and lowest ground, the land farthest from the
// world's centre, and land in the forbidden band between sea level and MinLand. A sample exactly
// at sea level falls in that band too.
Result Heights(const TerrainBake& bake) {
  Result r = Named("heights");
  float peak = -1e9f, floor = 1e9f, farthestLand = 0;
  int band = 0;
  for (int gz = 0; gz < TerrainBake::GlobalSide; ++gz)
    for (int gx = 0; gx < TerrainBake::GlobalSide; ++gx) {
      const float h = bake.GlobalHeight(gx, gz);
      peak = std::max(peak, h), floor = std::min(floor, h);
      if (h >= WorldGrid::SeaLevel && h < WorldGrid::SeaLevel + WorldGrid::MinLand) ++band;
      if (h > WorldGrid::SeaLevel)
        farthestLand = std::max(farthestLand, std::hypot(TerrainBake::SampleX(gx), TerrainBake::SampleX(gz)));
    }
  // Assigned rather than appended, so it has to come before the Fail calls or it would wipe their
  // messages.
  r.Detail = "peak=" + Fixed(peak, 1) + " floor=" + Fixed(floor, 1) + " land_to=" + Fixed(farthestLand, 0);
  if (peak > WorldGrid::MaxHeight) r = Fail(r, "a peak above " + Fixed(WorldGrid::MaxHeight, 0));
  if (floor < WorldGrid::MinHeight) r = Fail(r, "sea floor below " + Fixed(WorldGrid::MinHeight, 0));
  if (band) r = Fail(r, std::to_string(band) + " samples of land lower than 0.5");
  if (farthestLand >= kBoundary) r = Fail(r, "land beyond the 42000 boundary");
  return r;
}

// Tests each runway for its place in its chunk, level ground under it and its shoulder, and a
// gentle blend into the terrain around. The worst figures run on across all runways and go into
// the detail at the end.
Result Runways(const TerrainBake& bake, const std::vector<AirportSiteData>& airports) {
  Result r = Named("runways");
  float worstFlat = 0, worstSlope = 0;
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& rw : a.Runways) {
      const Frame f(rw);
      const std::string name = "airport " + std::to_string(a.ID) + " " + rw.Name;
      if (f.Y < WorldGrid::SeaLevel + WorldGrid::MinLand) r = Fail(r, name + " lies at the sea");
      // Inside one chunk, clear of its borders.
      const int cx = WorldGrid::CellOf(f.Centre.x), cy = WorldGrid::CellOf(f.Centre.z);
      const float half = WorldGrid::ChunkWorldSize * 0.5f;
      for (float u : {-1.0f, 1.0f})
        for (float v : {-1.0f, 1.0f}) {
          const Vector3 p = f.At(u * f.HalfLength, v * f.HalfWidth);
          // Distance from the corner to the nearest border of the chunk that holds the runway's
          // centre; negative when the corner lies in another chunk, which fails as well.
          const float mx = half - std::fabs(p.x - WorldGrid::CellCentre(cx)),
                      mz = half - std::fabs(p.z - WorldGrid::CellCentre(cy));
          if (std::min(mx, mz) < kChunkMargin) r = Fail(r, name + " lies within 300 of its chunk's border");
        }
      for (float u = -1; u <= 1; u += 0.01f)
        for (float v = -1; v <= 1; v += 0.1f) {
          const Vector3 p = f.At(u * (f.HalfLength + kShoulder), v * (f.HalfWidth + kShoulder));
          const float off = std::fabs(bake.HeightAt(p.x, p.z) - f.Y);
          // Reports a point only when it is worse than all before it, to keep the detail short:
          // offsets of 0.06, 0.055 and 0.08 give two messages. This must run before worstFlat is
          // updated.
          if (off > 0.05f && off > worstFlat)
            r = Fail(r, name + " off level by " + Fixed(off, 3) + " at " + Fixed(p.x, 0) + " " + Fixed(p.z, 0));
          worstFlat = std::max(worstFlat, off);
        }
      // The blend beyond the levelled ground: never steeper than 10 degrees.
      const float flatSide = IslandTerrain::RunwaySideMargin, flatEnd = IslandTerrain::RunwayEndMargin;
      // Starts where the levelled margins end and walks 150 outwards in half-cell steps, beside
      // both long sides and beyond both ends.
      for (float d = 0; d < 150; d += TerrainBake::WorldCell * 0.5f)
        for (float t = -1; t <= 1; t += 0.02f)
          for (float side : {-1.0f, 1.0f}) {
            const Vector3 edge = f.At(t * f.HalfLength, side * (f.HalfWidth + flatSide + d));
            const Vector3 end = f.At(side * (f.HalfLength + flatEnd + d), t * f.HalfWidth);
            for (const auto& [p, dir] : {std::pair{edge, f.Across * side}, std::pair{end, f.Along * side}}) {
              const Vector3 q = p + dir * TerrainBake::WorldCell;
              // Rise over one whole cell straight away from the runway. A slope of 0.2 is about
              // 11.3 degrees and fails the limit of 0.1763.
              const float slope = std::fabs(bake.HeightAt(q.x, q.z) - bake.HeightAt(p.x, p.z)) / TerrainBake::WorldCell;
              if (slope > kBlendLimit && slope > worstSlope)
                r = Fail(r, name + " blend " + Fixed(std::atan(slope) * Mathf::Rad2Deg, 1) + "deg at " + Fixed(p.x, 0) +
                                " " + Fixed(p.z, 0));
              worstSlope = std::max(worstSlope, slope);
            }
          }
    }
  r.Detail += std::string(r.Detail.empty() ? "" : "; ") + "flat=" + Fixed(worstFlat, 3) +
              " blend=" + Fixed(std::atan(worstSlope) * Mathf::Rad2Deg, 1) + "deg";
  if (worstFlat > 0.05f) r = Fail(r, "a runway's ground is " + Fixed(worstFlat, 3) + " off level");
  if (worstSlope > kBlendLimit) r = Fail(r, "a runway's blend is steeper than 10 degrees");
  return r;
}

// Follows a 3 degree slope outwards from both ends of each runway along its centre line and
// requires the ground to stay below it. At 2000 out the slope is 0.0524 * 2000 = 104.8 above the
// runway.
Result Approaches(const TerrainBake& bake, const std::vector<AirportSiteData>& airports) {
  Result r = Named("approaches");
  float tightest = 1e9f;
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& rw : a.Runways) {
      const Frame f(rw);
      for (float end : {-1.0f, 1.0f})
        for (float d = 0; d <= kApproach; d += 20) {
          const Vector3 p = f.At(end * (f.HalfLength + d), 0);
          const float room = f.Y + kGlide * d - bake.HeightAt(p.x, p.z);
          // At the runway's end the slope starts at ground level, so the room there is about 0.
          // Adding 1 keeps that point from passing as the tightest, and the test below skips it.
          tightest = std::min(tightest, room + (d == 0 ? 1 : 0));
          if (room < 0 && d > 0) {
            r = Fail(r, "airport " + std::to_string(a.ID) + " " + rw.Name + ": ground above the 3 degree slope " +
                            Fixed(d, 0) + " out");
            // One message for each runway end is enough; the other end is still checked.
            break;
          }
        }
    }
  if (r.Ok) r.Detail = "tightest=" + Fixed(tightest, 1);
  return r;
}

// Checks the airports as a set: how many there are, how they spread over regions and distances,
// their runways and how near they lie to the sea. An airport's Region is an index into `regions`.
// The first airport in the list is taken as home, with ID 0.
Result Airports(const TerrainBake& bake, const std::vector<AirportSiteData>& airports,
                const std::vector<std::string>& regions) {
  Result r = Named("airports");
  if (airports.size() < 12) r = Fail(r, "fewer than 12 airports");
  if (regions.size() < 3) r = Fail(r, "fewer than 3 regions");
  std::map<int, int> perRegion;
  int big = 0, runways = 0, coastal = 0;
  std::string seaDistances;
  const auto sea = OpenSea(bake);
  float farthestFromHome = 0;
  for (const AirportSiteData& a : airports) {
    const std::string name = "airport " + std::to_string(a.ID);
    ++perRegion[a.Region];
    bool chinese = false;
    // Looks for any byte outside ASCII. The loop variable has to be unsigned, since a signed char
    // never reaches 0x80.
    for (unsigned char c : a.Name) chinese = chinese || c >= 0x80;
    if (!chinese) r = Fail(r, name + " has no Chinese name");
    float nearest = 1e9f;
    for (const AirportSiteData& b : airports)
      if (&b != &a) nearest = std::min(nearest, std::hypot(a.Position.x - b.Position.x, a.Position.z - b.Position.z));
    if (nearest < 8000 || nearest > 16000)
      r = Fail(r, name + "'s nearest neighbour is " + Fixed(nearest, 0) + " away (8000 to 16000)");
    if (a.ID != 0 && !airports.empty())
      farthestFromHome = std::max(
          farthestFromHome, std::hypot(a.Position.x - airports[0].Position.x, a.Position.z - airports[0].Position.z));
    for (const RunwaySiteData& rw : a.Runways) {
      ++runways;
      // Sorts runways into long, acceptable and too short. One of 2000 x 45 is neither long nor an
      // error, but it still counts in the total for the half-must-be-long rule.
      if (rw.Length >= 3000 && rw.Width >= 60)
        ++big;
      else if (rw.Length < 1200 || rw.Width < 40)
        r = Fail(r, name + " " + rw.Name + " is shorter than 1200 x 40");
      const Frame f(rw);
      for (float end : {-1.0f, 1.0f}) {
        const Vector3 p = f.At(end * f.HalfLength, 0);
        // Each axis is tested on its own, so the allowed area is a square and not a circle.
        if (std::fabs(p.x) > kRingArea || std::fabs(p.z) > kRingArea) r = Fail(r, name + " lies outside +-30000");
      }
    }
    const float toSea = SeaDistance(sea, a.Position.x, a.Position.z, 3000);
    if (toSea <= 3000) ++coastal;
    seaDistances += " " + std::to_string(a.ID) + ":" + (toSea > 3000 ? std::string(">3000") : Fixed(toSea, 0));
  }
  for (size_t k = 0; k < regions.size(); ++k)
    if (perRegion[static_cast<int>(k)] < 4) r = Fail(r, "region " + regions[k] + " has fewer than 4 airports");
  // Doubling avoids integer division: 5 long runways of 10 pass, 5 of 11 fail.
  if (big * 2 < runways) r = Fail(r, "fewer than half the runways are 3000 x 60");
  if (coastal < 3) r = Fail(r, "fewer than 3 airports within 3000 of the sea (" + seaDistances.substr(1) + ")");
  if (farthestFromHome < 20000) r = Fail(r, "no destination 20000 from the home airport");
  if (r.Ok)
    r.Detail =
        "coastal=" + std::to_string(coastal) + " long_runways=" + std::to_string(big) + "/" + std::to_string(runways);
  return r;
}

// Checks that the bay is joined to the open sea along its whole course and is long enough, and
// that the city lies near the sea. A bay with fewer than two points has length 0 and fails on its
// length.
Result Water(const TerrainBake& bake, const WorldData& world, const std::vector<AirportSiteData>&) {
  Result r = Named("water");
  const auto sea = OpenSea(bake);
  // Ground points are stored as Vector2, so p.y is the world z and picks the row.
  auto open = [&](Vector2 p) { return sea[static_cast<size_t>(Sample(p.y)) * TerrainBake::GlobalSide + Sample(p.x)]; };
  float bayLength = 0;
  for (size_t i = 0; i + 1 < world.Bay.Points.size(); ++i) {
    const Vector2 a = world.Bay.Points[i], b = world.Bay.Points[i + 1];
    bayLength += std::hypot(b.x - a.x, b.y - a.y);
    // Probes the segment in steps of a twentieth. The break leaves only this segment, so each
    // blocked segment adds one message and the length still sums over all of them.
    for (float t = 0; t <= 1; t += 0.05f)
      if (!open(a + (b - a) * t)) {
        r = Fail(r, "the bay is not open water along its course");
        break;
      }
  }
  if (bayLength < 3000) r = Fail(r, "the bay is shorter than 3000");
  const float citySea = SeaDistance(sea, world.City.Centre.x, world.City.Centre.y, 3000);
  if (citySea > 3000) r = Fail(r, "no open sea within 3000 of the city");
  if (r.Ok) r.Detail = "bay=" + Fixed(bayLength, 0) + " city_to_sea=" + Fixed(citySea, 0);
  return r;
}

// Runs the checks one after another and returns their results in this order, passed and failed
// alike; judging the whole is left to the caller.
std::vector<Result> All(const TerrainBake& bake, const WorldData& world, const std::vector<AirportSiteData>& airports,
                        const std::vector<std::string>& regions) {
  return {DrawnVsCollisionCheck(bake, airports),
          Seams(bake),
          Heights(bake),
          Runways(bake, airports),
          Approaches(bake, airports),
          Airports(bake, airports, regions),
          Water(bake, world, airports)};
}

}  // namespace tv::WorldChecks
