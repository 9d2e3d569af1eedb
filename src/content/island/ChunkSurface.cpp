/*
 * Builds the meshes drawn for one terrain chunk, and the grain texture laid over the ground.
 * Ground samples the baked heights at a chosen stride, while Runways and Roads lay textured quads
 * through the shared Strip builder. Positions are worked out in world units, then made relative to
 * the chunk's centre and divided by the container scale. A runway or a road quad belongs to the
 * one chunk that holds its middle, so neighbouring chunks do not draw it twice.
 */
#include "content/island/ChunkSurface.h"

#include <algorithm>
#include <cmath>

#include "content/island/Noise.h"
#include "content/island/RoadAtlas.h"
#include "content/island/TerrainBake.h"
#include "platform/core/Mathf.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace tv::ChunkSurface {

namespace {
constexpr float kScale = WorldGrid::ContainerScale;

Vector3 ChunkCentre(int cx, int cy) { return {WorldGrid::CellCentre(cx), 0, WorldGrid::CellCentre(cy)}; }

// The lowest byte is red, then green, then blue: 0x80336699 gives 153, 102, 51. The top byte is
// not opacity but the forest cover read by IslandProps::Trees, so alpha is fixed at 255.
Color FromRgba8(uint32_t c) {
  return Color::FromBytes(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 255);
}

// A flat quad strip builder in chunk-local units.
struct Strip {
  std::shared_ptr<Mesh> M = std::make_shared<Mesh>();
  void Quad(const Vector3 (&p)[4], const Vector2 (&uv)[4]) {
    // Taken before the four pushes, so the indices below point at this quad's own corners.
    const uint32_t base = static_cast<uint32_t>(M->Vertices.size());
    for (int i = 0; i < 4; ++i) {
      M->Vertices.push_back(p[i]);
      M->Normals.push_back(Vector3::Up());
      M->Uv.push_back(uv[i]);
    }
    // p[0] p[1] run along the left edge, p[2] p[3] along the right: clockwise from above.
    M->Indices.insert(M->Indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  }
  // Gives null when no quad was added, which is how Runways and Roads report that a chunk has
  // none.
  std::shared_ptr<Mesh> Done() {
    if (M->Vertices.empty()) return nullptr;
    M->Apply();
    return M;
  }
};
}  // namespace

std::shared_ptr<Mesh> Ground(const TerrainBake& bake, int cx, int cy, int stride) {
  const auto& chunk = bake.At(cx, cy);
  const auto& heights = chunk.Heights->Heights;
  // The stride must divide ColliderCells evenly, or the last row and column would stop short of
  // the chunk's border and leave a gap.
  const int side = TerrainBake::Side, cells = WorldGrid::ColliderCells / stride;
  // Maps a mesh vertex to its baked sample: with stride 8, vertex (3, 2) reads column 24 of row
  // 16.
  auto local = [&](int ix, int iz) { return heights[static_cast<size_t>(iz * stride * side + ix * stride)]; };
  bool anyLand = false;
  // Looks at all the samples, whatever the stride, so every quality agrees on whether the chunk
  // has ground.
  for (float h : heights) anyLand = anyLand || h * kScale > WorldGrid::SeaLevel - WorldGrid::MinLand;
  if (!anyLand) return nullptr;
  auto mesh = Mesh::CreateHeightfield(cells, cells, TerrainBake::CellSize * stride, local);
  // Normals and colours from the whole island's grid, so both sides of a seam agree.
  const int gx0 = (WorldGrid::Chunks - 1 - cx) * WorldGrid::ColliderCells;
  // Chunk numbers run against the global grid: the highest cx and cy start at grid index 0.
  const int gz0 = (WorldGrid::Chunks - 1 - cy) * WorldGrid::ColliderCells;
  // World distance between the two samples on either side of a vertex, matching the height
  // differences taken below.
  const float span = 2 * TerrainBake::WorldCell * stride;
  mesh->Colors.resize(mesh->Vertices.size());
  for (int iz = 0; iz <= cells; ++iz)
    for (int ix = 0; ix <= cells; ++ix) {
      const int gx = gx0 + ix * stride, gz = gz0 + iz * stride, last = TerrainBake::GlobalSide - 1;
      auto h = [&](int x, int z) { return bake.GlobalHeight(std::clamp(x, 0, last), std::clamp(z, 0, last)); };
      // The normal leans away from rising ground: a rise of 10 towards +x over a span of 100 gives
      // (-10, 100, 0) before normalizing. The clamped lookups keep the island's outermost vertices
      // inside the grid.
      const Vector3 n(h(gx - stride, gz) - h(gx + stride, gz), span, h(gx, gz - stride) - h(gx, gz + stride));
      // Takes the heightfield's vertices to be rows of cells + 1 with ix running fastest; this
      // must stay in step with CreateHeightfield.
      const size_t i = static_cast<size_t>(iz * (cells + 1) + ix);
      mesh->Normals[i] = n.Normalized();
      mesh->Colors[i] = FromRgba8(bake.GlobalColor(gx, gz));
    }
  // Ground wholly under the sea is hidden by it: leave those triangles out.
  const float under = (WorldGrid::SeaLevel - WorldGrid::MinLand) / kScale;
  std::vector<uint32_t> kept;
  kept.reserve(mesh->Indices.size());
  for (size_t t = 0; t + 2 < mesh->Indices.size(); t += 3) {
    const uint32_t a = mesh->Indices[t], b = mesh->Indices[t + 1], c = mesh->Indices[t + 2];
    // All three corners must be under. A triangle with one corner above the limit stays, so the
    // shoreline has no holes.
    if (mesh->Vertices[a].y < under && mesh->Vertices[b].y < under && mesh->Vertices[c].y < under) continue;
    kept.insert(kept.end(), {a, b, c});
  }
  mesh->Indices = std::move(kept);
  mesh->Apply();
  return mesh;
}

std::shared_ptr<Mesh> Runways(const std::vector<AirportSiteData>& airports, int cx, int cy) {
  Strip strip;
  const Vector3 centre = ChunkCentre(cx, cy);
  for (const AirportSiteData& a : airports)
    for (const RunwaySiteData& r : a.Runways) {
      // The whole runway goes to the chunk holding its centre, even where its ends reach into a
      // neighbour.
      if (WorldGrid::CellOf(r.Position.x) != cx || WorldGrid::CellOf(r.Position.z) != cy) continue;
      const float rad = r.Heading * Mathf::Deg2Rad;
      // Heading 0 points along +z with +x on the right; heading 90 points along +x.
      const Vector3 along(std::sin(rad), 0, std::cos(rad)), right(std::cos(rad), 0, -std::sin(rad));
      const Vector3 origin = (r.Position - centre + Vector3(0, RunwayLift, 0)) / kScale;
      const Vector3 half = right * (r.Width * 0.5f / kScale);
      auto quad = [&](float from, float to, const RoadAtlas::Region& region, float v0, float v1) {
        const Vector3 a = origin + along * (from / kScale), b = origin + along * (to / kScale);
        // Left and right as seen travelling from `from` to `to`, so every quad faces up.
        const Vector3 side = to > from ? half : half * -1.0f;
        strip.Quad({a - side, b - side, a + side, b + side},
                   {region.At(0, v0), region.At(0, v1), region.At(1, v0), region.At(1, v1)});
      };
      // Capping each threshold at a quarter of the length leaves at least half of a short runway
      // for the body.
      const float len = r.Length, th = std::min(RoadAtlas::ThresholdLength, len * 0.25f);
      // Thresholds at both ends, read from the outside in; whole body tiles between them.
      quad(-len * 0.5f, -len * 0.5f + th, RoadAtlas::RunwayThreshold, 0, 1);
      quad(len * 0.5f, len * 0.5f - th, RoadAtlas::RunwayThreshold, 0, 1);
      const float body = len - 2 * th;
      // Tiles are stretched or squeezed to fill the body exactly: a body of 2.6 tile lengths gets
      // 3 tiles, each about 0.87 of its normal length.
      const int tiles = std::max(1, static_cast<int>(std::lround(body / RoadAtlas::RunwayTileLength)));
      for (int i = 0; i < tiles; ++i) {
        const float from = -len * 0.5f + th + body * i / tiles, to = -len * 0.5f + th + body * (i + 1) / tiles;
        quad(from, to, RoadAtlas::RunwayBody, 0, 1);
      }
    }
  return strip.Done();
}

std::shared_ptr<Mesh> Roads(const TerrainBake& bake, const WorldData& world, int cx, int cy) {
  Strip strip;
  const Vector3 centre = ChunkCentre(cx, cy);
  for (const WorldData::Road& road : world.Roads)
    for (size_t i = 0; i + 1 < road.Points.size(); ++i) {
      const Vector2 a = road.Points[i], b = road.Points[i + 1];
      const Vector2 d = b - a;
      const float len = std::sqrt(d.x * d.x + d.y * d.y);
      // Guards the division below against repeated points, and drops segments too short to see.
      if (len < 1) continue;
      // The side vector points right of the direction of travel: going along +z it is half the
      // width along +x. Here y stands for the world's z.
      const Vector2 dir = d / len, side(dir.y * road.Width * 0.5f, -dir.x * road.Width * 0.5f);
      // One atlas tile per quad, each drawn by the chunk holding its middle.
      const int steps = std::max(1, static_cast<int>(std::lround(len / RoadAtlas::RoadTileLength)));
      for (int k = 0; k < steps; ++k) {
        const float t0 = static_cast<float>(k) / steps, t1 = static_cast<float>(k + 1) / steps;
        const Vector2 p0 = a + d * t0, p1 = a + d * t1, mid = (p0 + p1) * 0.5f;
        if (WorldGrid::CellOf(mid.x) != cx || WorldGrid::CellOf(mid.y) != cy) continue;
        auto point = [&](Vector2 p) {
          // Each corner takes its own ground height, so quads tilt with the land. Neighbouring
          // quads on a segment share their end points and so meet without a step, even across
          // chunks.
          return (Vector3(p.x, bake.HeightAt(p.x, p.y) + RoadLift, p.y) - centre) / kScale;
        };
        strip.Quad(
            {point(p0 - side), point(p1 - side), point(p0 + side), point(p1 + side)},
            {RoadAtlas::Road.At(0, 0), RoadAtlas::Road.At(0, 1), RoadAtlas::Road.At(1, 0), RoadAtlas::Road.At(1, 1)});
      }
    }
  return strip.Done();
}

std::shared_ptr<Texture2D> GroundGrain(int size, uint32_t seed) {
  // Mixes single-pixel noise with noise in blocks of two by two pixels, half each; pixel 5 reads
  // coarse cell 2. The size must be at least 2, because size / 2 is used as a divisor.
  auto tex = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Tileable: the noise wraps at the texture's edge.
      const float n = IslandNoise::Lattice(x % size, y % size, seed) * 0.5f +
                      IslandNoise::Lattice((x / 2) % (size / 2), (y / 2) % (size / 2), seed + 1) * 0.5f;
      // Keeps the grain close to white so it only shades the ground colours: n = 0 gives 0.86 and
      // n = 0.5 gives 0.97.
      const float v = 0.86f + 0.22f * n;
      tex->SetPixel(x, y, Color(v, v, v, 1));
    }
  tex->Apply();
  return tex;
}

}  // namespace tv::ChunkSurface
