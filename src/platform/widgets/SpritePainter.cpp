/*
 * Paints generated sprites into an atlas image. Paint walks a grid of fixed cells, takes the first
 * one that no registered sprite overlaps, fills it by sampling the shader and registers the name,
 * which marks the cell as taken for later calls.
 */
#include "platform/widgets/SpritePainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/tasks/Jobs.h"
#include "platform/widgets/Atlas.h"

namespace tv::SpritePainter {

namespace {

// Sprites that only touch the cell's edge do not count: one ending at x 64 leaves the cell
// starting at 64 free.
bool CellIsFree(const Atlas& atlas, int x, int y) {
  for (const std::string& name : atlas.Names()) {
    const SpriteData* s = atlas.Find(name);
    if (s && s->X < x + CellSize && x < s->X + s->Width && s->Y < y + CellSize && y < s->Y + s->Height) return false;
  }
  return true;
}

// Rows are painted side by side on the workers (the shaders are pure functions of the point).
void FillCell(Image& img, int x0, int y0, const Shader& shader) {
  Jobs::ParallelFor(CellSize, [&](size_t row) {
    const int py = static_cast<int>(row);
    for (int px = 0; px < CellSize; ++px) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          Rgba8 c = shader(px + (sx + 0.5f) / 4, py + (sy + 0.5f) / 4);
          // Weighting by alpha keeps the colour of empty samples out of the edges. With 8 of 16
          // samples opaque red, the sums are 520200 and 2040, giving red 255 and alpha 127.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      uint8_t* p = img.At(x0 + px, y0 + py);
      p[0] = static_cast<uint8_t>(a ? r / a : 255);
      p[1] = static_cast<uint8_t>(a ? g / a : 255);
      p[2] = static_cast<uint8_t>(a ? b / a : 255);
      p[3] = static_cast<uint8_t>(a / 16);
    }
  });
}

}  // namespace

bool Paint(Atlas& atlas, const std::string& name, int border, const Shader& shader) {
  if (atlas.Contains(name)) return true;
  Image& img = atlas.GetImage();
  for (int y = 0; y + CellSize <= img.Height; y += CellSize)
    for (int x = 0; x + CellSize <= img.Width; x += CellSize) {
      if (!CellIsFree(atlas, x, y)) continue;
      FillCell(img, x, y, shader);
      SpriteData s;
      s.Name = name;
      s.X = x;
      s.Y = y;
      s.Width = s.Height = CellSize;
      s.BorderLeft = s.BorderRight = s.BorderTop = s.BorderBottom = border;
      atlas.Add(s);
      img.Touch();
      return true;
    }
  Log::Warning("The sprite atlas has no free cell for \"" + name + "\"; it will not be drawn");
  return false;
}

float RoundedBoxDistance(float x, float y, float inset, float radius) {
  // The corner centres lie at lo and hi: with inset 4 and radius 8 they are 12 and 52, so the
  // point (4, 32) is 8 away and gets 0. Between them the result stays at -radius, however deep the
  // point is.
  const float lo = inset + radius, hi = CellSize - inset - radius;
  float dx = std::max({lo - x, 0.0f, x - hi}), dy = std::max({lo - y, 0.0f, y - hi});
  return std::sqrt(dx * dx + dy * dy) - radius;
}

}  // namespace tv::SpritePainter
