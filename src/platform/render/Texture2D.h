#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Image.h"
#include "platform/render/GpuResource.h"

namespace tv {

// Base of everything a material or the UI can sample.
class Texture {
 public:
  enum class FilterMode { Point, Bilinear };
  enum class WrapMode { Repeat, Clamp };

  virtual ~Texture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  std::string Name;
  FilterMode Filter = FilterMode::Bilinear;
  WrapMode Wrap = WrapMode::Repeat;

  mutable std::unique_ptr<GpuResource> Gpu;
};

// A texture with CPU pixels (RGBA8, row 0 at the top). Edit GetImage() and call Apply().
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height);
  explicit Texture2D(Image image);

  int Width() const override { return image_.Width; }
  int Height() const override { return image_.Height; }
  Image& GetImage() { return image_; }
  const Image& GetImage() const { return image_; }
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
  void Apply() { image_.Touch(); }

  // Fills every pixel from fn(u, v) with u, v in 0..1 (v = 0 at the top row).
  static std::shared_ptr<Texture2D> Generate(int width, int height, const std::function<Color(float u, float v)>& fn);
  static std::shared_ptr<Texture2D> Solid(const Color& c);
  // A registered asset of the running engine's resources; logs and returns null when missing.
  static std::shared_ptr<Texture2D> Load(const std::string& resourceName);

 private:
  Image image_;
};

}  // namespace tv
