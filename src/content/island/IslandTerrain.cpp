#include "content/island/IslandTerrain.h"

#include <algorithm>
#include <cmath>

#include "content/island/Noise.h"
#include "platform/core/Mathf.h"

namespace tv {

namespace {
using IslandNoise::Fbm;
using IslandNoise::Ridged;
using IslandNoise::SmoothStep;

float Length(float x, float z) { return std::sqrt(x * x + z * z); }

// Distance from p to the segment a-b, and where along it (0 at a, 1 at b) the nearest point lies.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b, float& t) {
  const Vector2 ab = b - a, ap = p - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  t = len2 > 0 ? Mathf::Clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0;
  return Length(ap.x - ab.x * t, ap.y - ab.y * t);
}

// min and max with the corner rounded over `k`, so cuts and fills leave no crease.
float SoftMin(float a, float b, float k) {
  const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}
float SoftMax(float a, float b, float k) { return -SoftMin(-a, -b, k); }

// 0 below 0, x - width / 2 well above it, with the bend rounded over `width`.
float Ramp(float x, float width) {
  if (x <= 0) return 0;
  return x >= width ? x - width * 0.5f : x * x / (2 * width);
}

// Ground rising or falling away from level `y` by at most `slope` per unit of `distance`.
float SlopeLimited(float h, float y, float distance, float slope) {
  const float reach = distance * slope;
  if (reach <= 0) return y;
  const float k = std::min(60.0f, reach);
  return SoftMin(SoftMax(h, y - reach, k), y + reach, k);
}

// The soft ceiling of the mountains: untouched below the knee, never reaching the top.
float CapPeaks(float h) {
  constexpr float knee = WorldGrid::MaxHeight - 200;
  constexpr float room = WorldGrid::MaxHeight - knee - 10;
  return h <= knee ? h : knee + room * std::tanh((h - knee) / room);
}
}  // namespace

IslandTerrain::IslandTerrain(const WorldData& world, const std::vector<AirportSiteData>& airports) : world_(world) {
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& r : a.Runways) {
      const float rad = r.Heading * Mathf::Deg2Rad;
      flats_.push_back(
          {r.Position.x, r.Position.z, std::sin(rad), std::cos(rad), r.Length * 0.5f, r.Width * 0.5f, r.Position.y});
    }
  PlanRoads();
}

float IslandTerrain::WaterDistance(float x, float z) const {
  const WorldData::IslandShape& s = world_.Island;
  const float r = std::max(Length(x, z), 1.0f);
  // The coast's noise is read on a circle, so it wanders by its wavelength along the coast.
  const float k = s.CoastRadius / s.CoastWavelength;
  const float wander = Fbm(x / r * k + 50, z / r * k + 50, 3, world_.Seed + 11) * 2 - 1;
  float coast = s.CoastRadius + s.CoastNoise * std::clamp(wander * 1.6f, -1.0f, 1.0f);
  const float bearing = std::atan2(x, z) * Mathf::Rad2Deg;
  for (const WorldData::Lobe& l : s.Lobes) {
    const float d = Mathf::DeltaAngle(bearing, l.Angle) / l.Spread;
    coast += l.Offset * std::exp(-d * d);
  }
  float water = coast - r;

  // The bay's and the harbour's shores are ragged on a smaller scale.
  const float ragged = (Fbm(x / 700, z / 700, 2, world_.Seed + 13) - 0.5f) * 260;
  const WorldData::BayShape& b = world_.Bay;
  if (b.Points.size() >= 2) {
    // The bay reaches a little past its mouth, so it always opens into the sea.
    const Vector2 mouth = b.Points[0] + (b.Points[0] - b.Points[1]) * 0.3f;
    float along = 0, total = 0, best = 1e9f, bestAlong = 0;
    for (size_t i = 0; i + 1 < b.Points.size(); ++i) {
      const Vector2 a = i == 0 ? mouth : b.Points[i], c = b.Points[i + 1];
      const float len = Length(c.x - a.x, c.y - a.y);
      float t = 0;
      const float d = SegmentDistance({x, z}, a, c, t);
      if (d < best) best = d, bestAlong = along + t * len;
      along += len;
    }
    total = along;
    const float inner = std::clamp((bestAlong / total - 0.2f) / 0.35f, 0.0f, 1.0f);
    const float halfWidth = 0.5f * (b.MouthWidth + (b.Width - b.MouthWidth) * IslandNoise::Smooth(inner));
    water = std::min(water, best - halfWidth + ragged);
  }
  const WorldData::CityShape& c = world_.City;
  water = std::min(water, Length(x - c.Harbour.x, z - c.Harbour.y) - c.HarbourRadius + ragged * 0.5f);
  return water;
}

float IslandTerrain::NaturalHeight(float x, float z, float water) const {
  const WorldData::IslandShape& s = world_.Island;
  const uint32_t seed = world_.Seed;
  // Through the water line the ground follows the distance to it, so the drawn shore runs
  // where the coast is rather than along the grid.
  const float shore = water * 0.012f;
  if (water < 0) {
    // The shelf falls away to the open sea's floor.
    const float depth = s.SeaDepth * SmoothStep(0, s.ShelfWidth, -water);
    return std::max(shore, -1.5f) - depth * (0.8f + 0.2f * Fbm(x / 900, z / 900, 2, seed + 5));
  }
  float h = std::min(shore, WorldGrid::MinLand + 2.5f * SmoothStep(0, s.BeachWidth, water)) +
            30 * SmoothStep(s.BeachWidth, s.BeachWidth + 4000, water);
  const float inland = SmoothStep(s.BeachWidth, s.BeachWidth + 2500, water);
  const WorldData::HillShape& hills = world_.Hills;
  const float rolling = Fbm(x / hills.Wavelength, z / hills.Wavelength, 3, seed + 3);
  h += hills.Height * 1.6f * rolling * rolling * inland;

  // The ridges wander off their straight lines and rise and dip along their crests.
  const float wx = x + (Fbm(x / 7000, z / 7000, 2, seed + 31) - 0.5f) * 1500;
  const float wz = z + (Fbm(x / 7000 + 9.5f, z / 7000 - 4.2f, 2, seed + 37) - 0.5f) * 1500;
  float peaks = 0;
  for (const WorldData::Ridge& m : world_.Mountains) {
    float t = 0;
    const float q = SegmentDistance({wx, wz}, m.From, m.To, t) / m.Width;
    if (q > 3) continue;
    const float length = Length(m.To.x - m.From.x, m.To.y - m.From.y);
    const float crest =
        0.75f +
        0.25f * IslandNoise::Value(t * length / 5000, 0.5f + static_cast<float>(&m - &world_.Mountains[0]), seed + 41);
    const float ends = SmoothStep(0, 0.2f, t) * SmoothStep(1, 0.8f, t) * 0.65f + 0.35f;
    peaks += m.Height * std::exp(-q * q * 1.3f) * ends * crest;
  }
  const float rugged = 0.88f + 0.12f * Ridged(x / 3600, z / 3600, 2, seed + 7);
  h += peaks * rugged * SmoothStep(s.BeachWidth + 1200, s.BeachWidth + 7000, water);
  return CapPeaks(h);
}

float IslandTerrain::Levelled(float x, float z, float h, float water, float& levelled, float& city) const {
  struct Near {
    const Flat* F;
    float Out, Across, Distance;
  };
  Near near[16];
  int count = 0;
  for (const Flat& f : flats_) {
    const float dx = x - f.X, dz = z - f.Z;
    const float along = std::fabs(dx * f.Sin + dz * f.Cos), across = std::fabs(dx * f.Cos - dz * f.Sin);
    const float out = along - f.HalfLength;
    // Beyond this a runway changes nothing: its approach ceiling has risen above every peak.
    if (out > ApproachLength + 6000 + Basin) continue;
    const float a = std::max(out - RunwayEndMargin, 0.0f), c = std::max(across - f.HalfWidth - RunwaySideMargin, 0.0f);
    if (count < 16) near[count++] = {&f, out, across, Length(a, c)};
  }
  // First the land around each airport settles towards its level, so the blend stays gentle;
  // then both approaches of every runway stay under the glide slope, widening as they go out;
  // last every runway's own ground is levelled, which nothing after may change.
  for (int i = 0; i < count; ++i)
    if (near[i].Distance < Basin) h = near[i].F->Y + (h - near[i].F->Y) * SmoothStep(0, Basin, near[i].Distance);
  for (int i = 0; i < count; ++i) {
    const Near& n = near[i];
    if (n.Out <= 0 || n.Out >= ApproachLength + 6000) continue;
    const float corridor = n.F->HalfWidth + 200 + 0.12f * n.Out;
    float ceiling = n.F->Y + ApproachSlope * n.Out + std::max(0.0f, n.Across - corridor) * 0.2f;
    ceiling += Ramp(n.Out - ApproachLength, 800) * 0.25f;
    // The cut's edge is rounded, less so near the threshold where the ground must stay level.
    h = SoftMin(h, ceiling, std::clamp((ceiling - n.F->Y) * 0.4f, 1.0f, 150.0f));
  }
  for (int i = 0; i < count; ++i) {
    h = SlopeLimited(h, near[i].F->Y, near[i].Distance, BlendSlope);
    levelled = std::max(levelled, 1 - SmoothStep(0, 120, near[i].Distance));
  }
  const WorldData::CityShape& c = world_.City;
  const float fromCity = Length(x - c.Centre.x, z - c.Centre.y) - c.Radius;
  city = 1 - SmoothStep(-60, 0, fromCity);
  // The city ends at the quay: the harbour keeps its water.
  if (water >= 0 && fromCity < 0)
    h = c.Elevation;
  else if (water >= 0)
    h = SlopeLimited(h, c.Elevation, fromCity, BlendSlope);
  levelled = std::max(levelled, city);
  return h;
}

void IslandTerrain::PlanRoads() {
  for (const WorldData::Road& r : world_.Roads) {
    if (r.Points.size() < 2) continue;
    RoadPath path;
    path.HalfWidth = r.Width * 0.5f;
    // Points every 40 units along the road, heights from the ground it crosses, then smoothed
    // so the road rises and falls gently.
    for (size_t i = 0; i + 1 < r.Points.size(); ++i) {
      const Vector2 a = r.Points[i], b = r.Points[i + 1];
      const int steps = std::max(1, static_cast<int>(Length(b.x - a.x, b.y - a.y) / 40));
      for (int k = 0; k < steps; ++k) path.Points.push_back(a + (b - a) * (static_cast<float>(k) / steps));
    }
    path.Points.push_back(r.Points.back());
    std::vector<float> raw;
    for (const Vector2& p : path.Points) {
      float levelled = 0, city = 0;
      const float water = WaterDistance(p.x, p.y);
      raw.push_back(std::max(Levelled(p.x, p.y, NaturalHeight(p.x, p.y, water), water, levelled, city), 2.0f));
    }
    const int n = static_cast<int>(raw.size()), window = 6;
    for (int i = 0; i < n; ++i) {
      float sum = 0;
      int count = 0;
      for (int k = std::max(0, i - window); k <= std::min(n - 1, i + window); ++k, ++count) sum += raw[k];
      path.Heights.push_back(sum / static_cast<float>(count));
    }
    path.MinX = path.MaxX = path.Points[0].x;
    path.MinZ = path.MaxZ = path.Points[0].y;
    for (const Vector2& p : path.Points) {
      path.MinX = std::min(path.MinX, p.x), path.MaxX = std::max(path.MaxX, p.x);
      path.MinZ = std::min(path.MinZ, p.y), path.MaxZ = std::max(path.MaxZ, p.y);
    }
    roads_.push_back(std::move(path));
  }
}

float IslandTerrain::WithRoads(float x, float z, float h, float& road) const {
  constexpr float reach = 400;  // beyond this the road does not bend the ground
  for (const RoadPath& r : roads_) {
    if (x < r.MinX - reach || x > r.MaxX + reach || z < r.MinZ - reach || z > r.MaxZ + reach) continue;
    float best = reach, level = 0;
    for (size_t i = 0; i + 1 < r.Points.size(); ++i) {
      float t = 0;
      const float d = SegmentDistance({x, z}, r.Points[i], r.Points[i + 1], t);
      if (d < best) {
        best = d;
        level = r.Heights[i] + (r.Heights[i + 1] - r.Heights[i]) * t;
      }
    }
    if (best >= reach) continue;
    const float beyond = std::max(best - r.HalfWidth - 3, 0.0f);
    h = SlopeLimited(h, level, beyond, BlendSlope);
    road = std::max(road, 1 - SmoothStep(r.HalfWidth - 2, r.HalfWidth + 2, best));
  }
  return h;
}

IslandTerrain::Sample IslandTerrain::At(float x, float z) const {
  Sample s;
  s.WaterDistance = WaterDistance(x, z);
  float h = NaturalHeight(x, z, s.WaterDistance);
  h = Levelled(x, z, h, s.WaterDistance, s.Levelled, s.City);
  h = WithRoads(x, z, h, s.Road);
  // Land lies clearly above the sea, so the shore never flickers through the water.
  s.Height = h >= WorldGrid::SeaLevel ? std::max(h, WorldGrid::SeaLevel + WorldGrid::MinLand) : h;
  const WorldData::ForestShape& f = world_.Forests;
  if (s.Height > WorldGrid::MinLand + 1 && s.Height < f.MaxHeight && s.WaterDistance > world_.Island.BeachWidth) {
    const float patches = IslandNoise::Fbm(x / f.Wavelength, z / f.Wavelength, 3, world_.Seed + 21);
    const float open = std::max({s.Levelled, s.City, s.Road});
    s.Forest = SmoothStep(1 - f.Cover - 0.08f, 1 - f.Cover + 0.08f, patches) * (1 - open) *
               SmoothStep(f.MaxHeight, f.MaxHeight - 200, s.Height);
  }
  return s;
}

}  // namespace tv
