#pragma once
#include <memory>

#include "platform/core/Vector3.h"

namespace tv {

class Texture2D;

// One texture for every paved surface: the runway's body (edge lines and the dashed centre
// line, one 60-unit dash period per tile), its threshold (the bars and the piano keys), the
// road (edges and a dashed centre line) and plain paving. Each region is addressed by its
// corner and size in uv.
struct RoadAtlas {
  struct Region {
    Vector2 Min, Size;
    Vector2 At(float across, float along) const { return {Min.x + Size.x * across, Min.y + Size.y * along}; }
  };
  static constexpr Region RunwayBody{{0.0f, 0.0f}, {0.5f, 0.5f}};
  static constexpr Region RunwayThreshold{{0.5f, 0.0f}, {0.5f, 0.5f}};
  static constexpr Region Road{{0.0f, 0.5f}, {0.25f, 0.5f}};
  static constexpr Region Paving{{0.25f, 0.5f}, {0.25f, 0.5f}};
  // The length of runway one body tile covers, and of the threshold tile.
  static constexpr float RunwayTileLength = 60;
  static constexpr float ThresholdLength = 90;
  static constexpr float RoadTileLength = 24;

  static std::shared_ptr<Texture2D> Create(int size = 512);
};

}  // namespace tv
