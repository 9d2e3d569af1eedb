#pragma once
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Image.h"

namespace tv {

class RenderTexture;

// A widget's quads in its own local space (UI units, y up), cached until the widget changes.
// Colours are the widget's content colours (mark-up, sprite); the tint and the inherited alpha
// are applied when the frame is batched so fades never rebuild geometry.
struct WidgetGeometry {
  struct Vertex {
    float x, y, u, v;
    Color Colour;
    bool IgnoreTint;
  };
  struct Section {
    const Image* Texture = nullptr;
    const RenderTexture* Target = nullptr;
    size_t FirstVertex = 0;
    size_t VertexCount = 0;
  };
  std::vector<Vertex> Vertices;  // four per quad: bottom-left, top-left, top-right, bottom-right
  std::vector<Section> Sections;

  void Clear() {
    Vertices.clear();
    Sections.clear();
  }
  bool Empty() const { return Vertices.empty(); }
  // (x0, y0) bottom-left and (x1, y1) top-right in local units; (u0, v0) is the texel of the
  // top-left corner (v grows downward, row 0 of the image at the top).
  void AddQuad(const Image* tex, const RenderTexture* target, float x0, float y0, float x1, float y1, float u0,
               float v0, float u1, float v1, const Color& c, bool ignoreTint = false) {
    if (Sections.empty() || Sections.back().Texture != tex || Sections.back().Target != target)
      Sections.push_back({tex, target, Vertices.size(), 0});
    Vertices.push_back({x0, y0, u0, v1, c, ignoreTint});
    Vertices.push_back({x0, y1, u0, v0, c, ignoreTint});
    Vertices.push_back({x1, y1, u1, v0, c, ignoreTint});
    Vertices.push_back({x1, y0, u1, v1, c, ignoreTint});
    Sections.back().VertexCount += 4;
  }
};

}  // namespace tv
