#include "content/island/RoadAtlas.h"

#include <algorithm>
#include <cmath>

#include "content/island/Noise.h"
#include "platform/render/Texture2D.h"

namespace tv {

namespace {
const Color kAsphalt(0.19f, 0.19f, 0.20f), kPaint(0.93f, 0.93f, 0.90f), kRoad(0.24f, 0.24f, 0.25f);
const Color kPaving(0.42f, 0.41f, 0.40f), kYellow(0.92f, 0.78f, 0.25f);

// The paint of each region at (across, along) in 0..1.
Color Body(float u, float v) {
  const bool edge = (u > 0.03f && u < 0.055f) || (u > 0.945f && u < 0.97f);
  const bool centre = std::fabs(u - 0.5f) < 0.012f && v < 0.5f;
  return edge || centre ? kPaint : kAsphalt;
}

Color Threshold(float u, float v) {
  // Piano keys across the first part of the tile, then a clear band and the edge lines.
  const bool edge = (u > 0.03f && u < 0.055f) || (u > 0.945f && u < 0.97f);
  const int key = static_cast<int>(u * 16);
  const bool keys = v > 0.08f && v < 0.55f && key % 2 == 1 && u > 0.08f && u < 0.92f && std::fabs(u - 0.5f) > 0.04f;
  const bool bar = v < 0.04f;
  return edge || keys || bar ? kPaint : kAsphalt;
}

Color RoadPaint(float u, float v) {
  const bool edge = (u > 0.05f && u < 0.08f) || (u > 0.92f && u < 0.95f);
  const bool centre = std::fabs(u - 0.5f) < 0.02f && v < 0.55f;
  return edge ? kPaint : centre ? kYellow : kRoad;
}
}  // namespace

std::shared_ptr<Texture2D> RoadAtlas::Create(int size) {
  auto tex = std::make_shared<Texture2D>(size, size);
  auto paint = [&](const Region& r, Color (*fn)(float, float)) {
    const int x0 = static_cast<int>(r.Min.x * size), y0 = static_cast<int>(r.Min.y * size);
    const int w = static_cast<int>(r.Size.x * size), h = static_cast<int>(r.Size.y * size);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        // A little grain, so the paving is not a flat colour close up.
        const float grain = 0.92f + 0.16f * IslandNoise::Lattice(x0 + x, y0 + y, 5);
        Color c = fn(u, v) * grain;
        c.a = 1;
        // Image rows run top-down and uv's v bottom-up.
        tex->SetPixel(x0 + x, size - 1 - (y0 + y), c);
      }
  };
  paint(RunwayBody, Body);
  paint(RunwayThreshold, Threshold);
  paint(Road, RoadPaint);
  paint(Paving, [](float, float) { return kPaving; });
  // The regions below the top half's right quarter are unused; keep them asphalt.
  paint(Region{{0.5f, 0.5f}, {0.5f, 0.5f}}, [](float, float) { return kAsphalt; });
  tex->Apply();
  return tex;
}

}  // namespace tv
