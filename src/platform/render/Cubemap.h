#pragma once
#include "platform/render/Texture2D.h"

namespace tv {

// Six square faces a camera renders its surroundings into (reflection captures). Faces are in
// GL order: +x, -x, +y, -y, +z, -z, each seen from the camera looking along that world axis.
class Cubemap : public Texture {
 public:
  explicit Cubemap(int size);
  int Width() const override { return size_; }
  int Height() const override { return size_; }
  int Size() const { return size_; }
  static constexpr int FaceCount = 6;

  // Frame number of the last capture (-1: never).
  int64_t LastRenderedFrame = -1;

 private:
  int size_;
};

}  // namespace tv
