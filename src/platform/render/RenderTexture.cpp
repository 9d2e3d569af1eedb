#include "platform/render/RenderTexture.h"

#include <algorithm>

namespace tv {

// Sizes are clamped to what every GL 3.3 driver can allocate.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {}

void RenderTexture::Resize(int width, int height) {
  width_ = std::clamp(width, 1, 8192);
  height_ = std::clamp(height, 1, 8192);
}

}  // namespace tv
