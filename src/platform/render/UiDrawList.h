#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Image.h"

namespace tv {

class RenderTexture;

// What the UI toolkit hands the renderer each frame: textured, coloured triangles in window
// pixels (origin top-left, y down), in draw order.
struct UiVertex {
  float x, y;
  float u, v;
  uint32_t rgba;  // straight alpha, r in the low byte (Color::ToRGBA8)
};

struct UiBatch {
  const Image* image = nullptr;                  // CPU image (atlas, glyphs); uploaded when Version changes
  const RenderTexture* renderTexture = nullptr;  // or a render target (minimap)
  bool clip = false;
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // window pixels, top-left origin
  bool additive = false;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  // The window pixels its quads span; everything unless the toolkit says.
  float boundsX0 = -1e30f, boundsY0 = -1e30f, boundsX1 = 1e30f, boundsY1 = 1e30f;
};

struct UiDrawList {
  std::vector<UiVertex> Vertices;
  std::vector<uint32_t> Indices;
  std::vector<UiBatch> Batches;
  void Clear() {
    Vertices.clear();
    Indices.clear();
    Batches.clear();
  }
};

// Something that fills a draw list during the render phase (the widget system lays out first).
class UiOverlaySource {
 public:
  virtual ~UiOverlaySource() = default;
  virtual void BuildDrawList(int windowWidth, int windowHeight, UiDrawList& out) = 0;
  // A renderer asks for the draw list every frame from now on (or no longer does).
  virtual void SetDrawnByRenderer(bool) {}
};

}  // namespace tv
