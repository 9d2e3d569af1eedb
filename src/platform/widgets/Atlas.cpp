/*
 * Stores named sprite rectangles over one image and paints a built-in set of interface shapes when
 * no baked pages are installed. BuildDefault first queues one cell per sprite, recording its
 * rectangle and its shape function, and then rasterizes the queue in parallel through Paint.
 * Default keeps that result for the life of the process, and InstallBaked later replaces its
 * contents in place. ForSprite searches the default atlas and then the additional baked pages,
 * which sit in a static list shared by these functions.
 */
#include "platform/widgets/Atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"
#include "platform/tasks/Jobs.h"

namespace tv {

const SpriteData* Atlas::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> Atlas::Names() const {
  std::vector<std::string> out;
  for (auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

std::vector<std::string> Atlas::NamesWithPrefix(std::string_view prefix) const {
  std::vector<std::string> out;
  // The map is sorted, so names sharing a prefix are neighbours: start at the first name not below
  // the prefix and stop at the first mismatch. An empty prefix matches every name.
  for (auto it = sprites_.lower_bound(prefix); it != sprites_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    out.push_back(it->first);
  }
  return out;
}

namespace {

// Coverage-based drawing: shape(x, y) returns how much of the pixel centre (in cell units,
// 0..size) the shape covers; 4x4 supersampling keeps edges smooth.
void Paint(Image& img, int ox, int oy, int size, const std::function<bool(float, float)>& inside) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
      uint8_t* p = img.At(ox + x, oy + y);
      p[0] = p[1] = p[2] = 255;
      // Coverage goes to alpha only, over white, so tinting gives clean edges. With 8 of 16
      // samples inside, alpha is 8 * 255 / 16 = 127.
      p[3] = static_cast<uint8_t>(hits * 255 / 16);
    }
}

// Even-odd test: each edge crossed by a ray towards greater x flips the result. The differing y
// comparisons also rule out horizontal edges, so the division never sees zero.
bool InPolygon(const std::vector<Vector2>& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2& a = poly[i];
    const Vector2& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float Dist(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

}  // namespace

std::shared_ptr<Atlas> Atlas::BuildDefault() {
  constexpr int cell = 64;
  constexpr int cols = 8;
  // The lower half is left free for sprites the game paints in at run time.
  auto atlas = std::make_shared<Atlas>(std::make_shared<Image>(cell * cols, cell * 8));
  Image& img = atlas->GetImage();
  int next = 0;
  // Cells are painted at the end, side by side on the workers (each writes only its own cell).
  struct Cell {
    int X, Y;
    std::function<bool(float, float)> Shape;
  };
  std::vector<Cell> cells;
  auto add = [&](const std::string& name, const std::function<bool(float, float)>& shape, int border = 0) {
    // Cells fill row by row: sprite number 9 gets column 1, row 1, so its corner is at (64, 64).
    int cx = (next % cols) * cell, cy = (next / cols) * cell;
    ++next;
    // Several shapes refer to locals such as star, arrow and c, so the queue must be painted
    // before this function returns.
    cells.push_back({cx, cy, shape});
    SpriteData s;
    s.Name = name;
    s.X = cx;
    s.Y = cy;
    s.Width = s.Height = cell;
    s.BorderLeft = s.BorderRight = s.BorderTop = s.BorderBottom = border;
    atlas->Add(s);
  };
  const float c = cell / 2.0f;
  auto rounded = [&](float r) {
    // The radius is copied because the returned shape outlives this call. Only corners give both
    // dx and dy: with r = 16, point (4, 4) has 12 and 12, and 288 > 256 leaves it outside.
    return [=](float x, float y) {
      float dx = std::max({r - x, 0.0f, x - (cell - r)});
      float dy = std::max({r - y, 0.0f, y - (cell - r)});
      return dx * dx + dy * dy <= r * r;
    };
  };
  add("white", [](float, float) { return true; });
  // The 20 pixel border exceeds the radius of 16, so the round corners lie wholly in the unscaled
  // part.
  add("button", rounded(16), 20);
  add("panel", rounded(8), 12);
  add("circle", [&](float x, float y) { return Dist(x, y, c, c) <= c - 1; });
  std::vector<Vector2> star;
  for (int k = 0; k < 10; ++k) {
    // Even points lie at radius 30, odd ones at 12.6. The first angle points up because y grows
    // downwards.
    float r = (k % 2 == 0) ? c - 2 : (c - 2) * 0.42f;
    float a = -Mathf::Pi / 2 + k * Mathf::Pi / 5;
    star.push_back({c + r * std::cos(a), c + r * std::sin(a)});
  }
  add("star", [&](float x, float y) { return InPolygon(star, x, y); });
  add("clock", [&](float x, float y) {
    float d = Dist(x, y, c, c);
    bool ring = d <= c - 2 && d >= c - 8;
    bool hourHand = std::fabs(x - c) <= 2.5f && y <= c + 2 && y >= c - 18;
    bool minuteHand = std::fabs(y - c) <= 2.5f && x >= c - 2 && x <= c + 14;
    return ring || hourHand || minuteHand;
  });
  std::vector<Vector2> arrow = {{8, c - 8}, {36, c - 8}, {36, 10}, {58, c}, {36, cell - 10}, {36, c + 8}, {8, c + 8}};
  add("arrow", [&](float x, float y) { return InPolygon(arrow, x, y); });
  add("lock", [&](float x, float y) {
    bool body = x >= 12 && x <= cell - 12 && y >= 28 && y <= cell - 6;
    float d = Dist(x, y, c, 28);
    bool shackle = y <= 28 && d <= 16 && d >= 9;
    bool hole = Dist(x, y, c, 42) <= 4;
    return (body && !hole) || shackle;
  });
  std::vector<Vector2> check = {{8, 34}, {16, 26}, {26, 38}, {50, 12}, {58, 20}, {26, 54}};
  add("check", [&](float x, float y) { return InPolygon(check, x, y); });
  add("cross", [&](float x, float y) {
    // Distances to the two diagonals. Point (40, 40) has a = 0 and is covered although b is about
    // 11.3.
    float a = std::fabs((x - c) - (y - c)) / 1.4142f, b = std::fabs((x - c) + (y - c)) / 1.4142f;
    bool inBox = std::fabs(x - c) < c - 6 && std::fabs(y - c) < c - 6;
    return inBox && (a <= 5 || b <= 5);
  });
  add("space", [](float, float) { return false; });
  for (int k = 0; k < 8; ++k) {
    float a0 = k * Mathf::Pi / 4;
    // a0 is copied since it ends with each loop turn. Each sprite is a quarter ring starting 45
    // degrees after the previous one, so neighbours overlap by half.
    add("spinner_" + std::to_string(k), [&, a0](float x, float y) {
      float d = Dist(x, y, c, c);
      if (d > c - 4 || d < c - 14) return false;
      float a = std::atan2(y - c, x - c) - a0;
      a = Mathf::Repeat(a, 2 * Mathf::Pi);
      return a < Mathf::Pi / 2;
    });
  }
  Jobs::ParallelFor(cells.size(), [&](size_t i) { Paint(img, cells[i].X, cells[i].Y, cell, cells[i].Shape); });
  img.Touch();
  return atlas;
}

namespace {
std::vector<std::shared_ptr<Atlas>>& ExtraPages() {
  static std::vector<std::shared_ptr<Atlas>> pages;
  return pages;
}
}  // namespace

void Atlas::InstallBaked(std::vector<std::shared_ptr<Atlas>> pages) {
  if (pages.empty()) return;
  // The atlas object stays and only its contents change, which is why existing holders follow.
  // SpriteData pointers obtained from Find before this must be looked up again.
  Atlas& main = *Default();
  main.image_ = pages.front()->image_;
  main.sprites_ = pages.front()->sprites_;
  main.image_->Touch();
  // Replaces the additional pages of an earlier call, so references ForSprite returned into the
  // old list must not be kept across it.
  ExtraPages().assign(pages.begin() + 1, pages.end());
}

// The default atlas wins when several pages share a name. An unknown name also yields the default
// atlas, so a following Find can still return null.
const std::shared_ptr<Atlas>& Atlas::ForSprite(std::string_view name) {
  if (!Default()->Contains(name))
    for (const std::shared_ptr<Atlas>& page : ExtraPages())
      if (page->Contains(name)) return page;
  return Default();
}

const std::shared_ptr<Atlas>& Atlas::Default() {
  static const std::shared_ptr<Atlas> atlas = BuildDefault();
  return atlas;
}

}  // namespace tv
