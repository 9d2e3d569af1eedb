/*
 * Arranges sprites on square pages in rows, or shelves, and records where each one went. PackAtlas
 * finds the box to keep of each image through TrimBox, sorts by height, then walks a cursor along
 * the shelves while Blit copies pixels with their edges repeated. What trimming removes is
 * recorded as padding, so the original size can be restored.
 */
#include "bake/atlas/AtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {
struct Trimmed {
  int X0, Y0, X1, Y1;  // the kept box, end exclusive
};

// A pixel counts as clear only when its fourth byte, the alpha, is zero. Rows are cut first, so
// the column checks need to read only the rows that remain.
Trimmed TrimBox(const Image& img, bool trim) {
  Trimmed t{0, 0, img.Width, img.Height};
  if (!trim) return t;
  auto rowEmpty = [&](int y) {
    for (int x = 0; x < img.Width; ++x)
      if (img.At(x, y)[3]) return false;
    return true;
  };
  auto colEmpty = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (img.At(x, y)[3]) return false;
    return true;
  };
  while (t.Y0 < t.Y1 && rowEmpty(t.Y0)) ++t.Y0;
  while (t.Y1 > t.Y0 && rowEmpty(t.Y1 - 1)) --t.Y1;
  while (t.X0 < t.X1 && colEmpty(t.X0, t.Y0, t.Y1)) ++t.X0;
  while (t.X1 > t.X0 && colEmpty(t.X1 - 1, t.Y0, t.Y1)) --t.X1;
  // One clear pixel is kept, because Blit's clamp needs a box at least one pixel wide and high.
  if (t.X0 >= t.X1 || t.Y0 >= t.Y1) return {0, 0, std::min(1, img.Width), std::min(1, img.Height)};  // all clear
  return t;
}

// Copies the kept box to (dx, dy) and repeats its edge pixels `e` times outwards.
void Blit(const Image& src, const Trimmed& box, Image& page, int dx, int dy, int e) {
  const int w = box.X1 - box.X0, h = box.Y1 - box.Y0;
  for (int y = -e; y < h + e; ++y)
    for (int x = -e; x < w + e; ++x) {
      // Clamping repeats the edge: with w 10 and e 2, x of -2 and -1 read column 0, and 10 and 11
      // read column 9. Filtering at the sprite's border then meets its own colour.
      const int sx = box.X0 + std::clamp(x, 0, w - 1), sy = box.Y0 + std::clamp(y, 0, h - 1);
      std::memcpy(page.At(dx + x, dy + y), src.At(sx, sy), 4);
    }
}
}  // namespace

PackResult PackAtlas(std::vector<PackInput> sprites, int pageSize, int extrude, int padding) {
  PackResult out;
  std::vector<Trimmed> boxes;
  for (PackInput& s : sprites) {
    // Borders are measured from the full image's edges, so trimming would shift them.
    const bool sliced = s.BorderLeft | s.BorderRight | s.BorderTop | s.BorderBottom;
    boxes.push_back(TrimBox(s.Pixels, s.Trim && !sliced));
  }
  std::vector<size_t> order(sprites.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Equal heights fall back to the name, so the input order does not steer the layout.
    const int ha = boxes[a].Y1 - boxes[a].Y0, hb = boxes[b].Y1 - boxes[b].Y0;
    return ha != hb ? ha > hb : sprites[a].Name < sprites[b].Name;
  });
  const int margin = extrude + padding;
  int x = margin, y = margin, shelf = 0;
  for (size_t i : order) {
    const PackInput& s = sprites[i];
    const Trimmed& b = boxes[i];
    const int w = b.X1 - b.X0, h = b.Y1 - b.Y0;
    // With the default margin of 4, the largest side that fits is 2040.
    if (w + 2 * margin > pageSize || h + 2 * margin > pageSize) {
      out.Error = "sprite \"" + s.Name + "\" is larger than an atlas page";
      return out;
    }
    if (x + w + margin > pageSize) {
      x = margin;
      // The gap holds the extruded edges of both shelves plus the padding: with defaults, a shelf
      // of height 100 at y 4 puts the next at 110.
      y += shelf + 2 * extrude + padding;
      shelf = 0;
    }
    // Checked after the shelf step, since that step may have moved y past the bottom.
    if (out.Pages.empty() || y + h + margin > pageSize) {
      out.Pages.emplace_back(pageSize, pageSize);
      x = margin;
      y = margin;
      shelf = 0;
    }
    Blit(s.Pixels, b, out.Pages.back(), x, y, extrude);
    out.Sprites.push_back({.Name = s.Name,
                           .Page = static_cast<int>(out.Pages.size()) - 1,
                           .X = x,
                           .Y = y,
                           .Width = w,
                           .Height = h,
                           .BorderLeft = s.BorderLeft,
                           .BorderRight = s.BorderRight,
                           .BorderTop = s.BorderTop,
                           .BorderBottom = s.BorderBottom,
                           .PadLeft = b.X0,
                           .PadRight = s.Pixels.Width - b.X1,
                           .PadTop = b.Y0,
                           .PadBottom = s.Pixels.Height - b.Y1,
                           .PivotX = s.PivotX,
                           .PivotY = s.PivotY});
    x += w + 2 * extrude + padding;
    shelf = std::max(shelf, h);
  }
  std::sort(out.Sprites.begin(), out.Sprites.end(),
            [](const PackedSprite& a, const PackedSprite& b) { return a.Name < b.Name; });
  return out;
}

}  // namespace tv
