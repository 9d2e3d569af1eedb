#pragma once
#include "platform/core/Image.h"
#include "platform/render/Texture2D.h"

namespace tv {

// A colour + depth target a camera renders into (minimap, reflections). The UI and materials
// can sample it like any texture.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height);
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Takes effect on the next frame it is rendered to.
  void Resize(int width, int height);

  // Frame number of the last frame a camera drew into it (-1: never).
  int64_t LastRenderedFrame = -1;

 private:
  int width_, height_;
};

}  // namespace tv
