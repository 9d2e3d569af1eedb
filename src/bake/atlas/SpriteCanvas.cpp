/*
 * Draws flat shapes into a float buffer and hands the result back as an 8-bit image. Each shape
 * passes a bounding box and a signed distance function to Fill, which turns distance into edge
 * coverage and blends the colour over what is already there. Order matters: Gradient overwrites
 * the whole canvas, so it has to come before the shapes, and ClipRoundRect fades only what has
 * been drawn by then. ToImage leaves the canvas unchanged.
 */
#include "bake/atlas/SpriteCanvas.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Folds the point into one quadrant around the centre and measures from the box shrunk by r, then
// takes r off again. At the centre of a 10x10 box with r = 2, qx and qy are both -3, so the result
// is -3 - 2 = -5.
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float r) {
  const float cx = x + w / 2, cy = y + h / 2;
  // A radius beyond half the shorter side is cut down to it: a 100x20 box asked for 50 gets 10 and
  // becomes a pill.
  r = std::min(r, std::min(w, h) / 2);
  const float qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a, ap = p - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  // The clamp keeps the nearest point on the segment. A segment of no length takes t = 0, which
  // gives the distance to a; Line relies on this for a single point.
  const float t = len2 > 0 ? Clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0;
  const Vector2 d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Exact signed distance to a simple polygon: the nearest edge, negative inside (even-odd).
float PolygonDistance(Vector2 p, const std::vector<Vector2>& v) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, SegmentDistance(p, v[j], v[i]));
    // Only edges whose ends lie on opposite sides of p.y count, so a horizontal edge never reaches
    // the division.
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

std::vector<Vector2> StarPoints(Vector2 c, float outer, float inner, int points) {
  std::vector<Vector2> v;
  constexpr float kPi = 3.14159265358979f;
  for (int i = 0; i < points * 2; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    // Starts at -90 degrees, which is up because y grows downward. Five points give ten vertices
    // 36 degrees apart, outer and inner by turns.
    const float a = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}
}  // namespace

SpriteCanvas::SpriteCanvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f) {}

template <class Dist>
void SpriteCanvas::Fill(float x0, float y0, float x1, float y1, Color c, Dist distance) {
  // One pixel of margin leaves room for the soft edge outside the shape, and the clamping lets
  // shapes hang over the canvas border.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - 1))),
            iy0 = std::max(0, static_cast<int>(std::floor(y0 - 1)));
  const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1 + 1))),
            iy1 = std::min(h_, static_cast<int>(std::ceil(y1 + 1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Sampled at the pixel's centre: a distance of 0 gives half coverage, -0.5 or deeper gives
      // full, 0.5 or more gives none.
      const float cover = Clamp01(0.5f - distance(Vector2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
      if (cover <= 0) continue;
      const float a = c.a * cover;
      float* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
      p[0] = c.r * a + p[0] * (1 - a);
      p[1] = c.g * a + p[1] * (1 - a);
      p[2] = c.b * a + p[2] * (1 - a);
      p[3] = a + p[3] * (1 - a);
    }
}

void SpriteCanvas::RoundRect(float x, float y, float w, float h, float r, Color c, float stroke) {
  Fill(x, y, x + w, y + h, c, [=](Vector2 p) {
    const float d = RoundRectDistance(p.x, p.y, x, y, w, h, r);
    // The stroke lies wholly inside the outline, so the box needs no extra room. With a stroke of
    // 4, d = -2 is mid-stroke and gives -2, while d = 0 and d = -4 are both edges and give 0.
    return stroke > 0 ? std::fabs(d + stroke / 2) - stroke / 2 : d;
  });
}

void SpriteCanvas::Circle(Vector2 o, float r, Color c, float stroke) {
  Fill(o.x - r, o.y - r, o.x + r, o.y + r, c, [=](Vector2 p) {
    const float d = std::sqrt((p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y)) - r;
    return stroke > 0 ? std::fabs(d + stroke / 2) - stroke / 2 : d;
  });
}

void SpriteCanvas::Polygon(const std::vector<Vector2>& v, Color c) {
  if (v.size() < 3) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vector2& p : v) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  Fill(x0, y0, x1, y1, c, [&](Vector2 p) { return PolygonDistance(p, v); });
}

void SpriteCanvas::Line(const std::vector<Vector2>& v, float width, Color c) {
  if (v.empty()) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vector2& p : v) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const float half = width / 2;
  Fill(x0 - half, y0 - half, x1 + half, y1 + half, c, [&](Vector2 p) {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < v.size(); ++i) d = std::min(d, SegmentDistance(p, v[i], v[i + 1]));
    // A single point has no segments for the loop, so it becomes a round dot `width` across.
    if (v.size() == 1) d = SegmentDistance(p, v[0], v[0]);
    return d - half;
  });
}

void SpriteCanvas::Star(Vector2 o, float outer, float inner, int points, Color c, float stroke) {
  const std::vector<Vector2> v = StarPoints(o, outer, inner, points);
  if (stroke <= 0) {
    Polygon(v, c);
    return;
  }
  // The box reaches only as far as `outer`, so `inner` must not be the larger radius.
  Fill(o.x - outer, o.y - outer, o.x + outer, o.y + outer, c,
       [&](Vector2 p) { return std::fabs(PolygonDistance(p, v) + stroke / 2) - stroke / 2; });
}

void SpriteCanvas::Gradient(Color top, Color bottom) {
  for (int y = 0; y < h_; ++y) {
    // The last row gets exactly `bottom`; a canvas one row high takes `top` and avoids dividing by
    // zero.
    const Color c = Color::Lerp(top, bottom, h_ > 1 ? static_cast<float>(y) / static_cast<float>(h_ - 1) : 0);
    for (int x = 0; x < w_; ++x) {
      float* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
      p[0] = c.r * c.a, p[1] = c.g * c.a, p[2] = c.b * c.a, p[3] = c.a;
    }
  }
}

void SpriteCanvas::ClipRoundRect(float x, float y, float w, float h, float r) {
  for (int py = 0; py < h_; ++py)
    for (int px = 0; px < w_; ++px) {
      const float keep = Clamp01(
          0.5f - RoundRectDistance(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f, x, y, w, h, r));
      float* p = &px_[(static_cast<size_t>(py) * static_cast<size_t>(w_) + static_cast<size_t>(px)) * 4];
      // Scaling all four premultiplied channels lowers the opacity and keeps the hue.
      for (int k = 0; k < 4; ++k) p[k] *= keep;
    }
}

Image SpriteCanvas::ToImage() const {
  Image img(w_, h_);
  for (size_t i = 0; i < static_cast<size_t>(w_) * static_cast<size_t>(h_); ++i) {
    // Divides the alpha back out: 0.25 stored at alpha 0.5 becomes 0.5, written as 128. Fully
    // transparent pixels come out black.
    const float a = px_[i * 4 + 3];
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    img.Pixels[i * 4 + 0] = byte(a > 0 ? px_[i * 4 + 0] / a : 0);
    img.Pixels[i * 4 + 1] = byte(a > 0 ? px_[i * 4 + 1] / a : 0);
    img.Pixels[i * 4 + 2] = byte(a > 0 ? px_[i * 4 + 2] / a : 0);
    img.Pixels[i * 4 + 3] = byte(a);
  }
  return img;
}

}  // namespace tv
