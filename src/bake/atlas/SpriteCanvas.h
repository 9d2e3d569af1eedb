#pragma once
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Image.h"
#include "platform/core/Vector3.h"

namespace tv {

// A sprite being drawn: flat shapes with smooth edges, composited in order. Coordinates are in
// pixels from the top-left corner, y down. Every edge is anti-aliased from the shape's signed
// distance, so the same recipe always gives the same pixels.
class SpriteCanvas {
 public:
  SpriteCanvas(int width, int height);

  int Width() const { return w_; }
  int Height() const { return h_; }

  void RoundRect(float x, float y, float w, float h, float radius, Color c, float stroke = 0);
  void Circle(Vector2 centre, float radius, Color c, float stroke = 0);
  void Polygon(const std::vector<Vector2>& points, Color c);
  // A polyline `width` wide with round ends and joints.
  void Line(const std::vector<Vector2>& points, float width, Color c);
  void Star(Vector2 centre, float outer, float inner, int points, Color c, float stroke = 0);
  // A vertical blend from `top` to `bottom` over the whole canvas, under what follows.
  void Gradient(Color top, Color bottom);
  // Drops what is outside a rounded rectangle (an illustration's frame).
  void ClipRoundRect(float x, float y, float w, float h, float radius);

  // Straight (not premultiplied) RGBA8.
  Image ToImage() const;

 private:
  // Paints every pixel where `distance` (<= 0 inside) covers it.
  template <class Dist>
  void Fill(float x0, float y0, float x1, float y1, Color c, Dist distance);

  int w_, h_;
  std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace tv
