/*
 * Builds textures from CPU pixels, either blank, from an image, from a function or by asset name.
 * SetPixel does not touch the image itself, so Generate and Solid end with Apply() once their
 * pixels are written.
 */
#include "platform/render/Texture2D.h"

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

namespace tv {

Texture2D::Texture2D(int width, int height) : image_(std::max(width, 1), std::max(height, 1)) { image_.Touch(); }

Texture2D::Texture2D(Image image) : image_(std::move(image)) {
  if (image_.Width <= 0 || image_.Height <= 0 ||
      image_.Pixels.size() != static_cast<size_t>(image_.Width) * image_.Height * 4) {
    Log::Error("Texture2D: image size does not match its pixels; using a 1x1 white texture");
    image_ = Image(1, 1);
    image_.Pixels = {255, 255, 255, 255};
  }
  image_.Touch();
}

// Coordinates outside the image are ignored here, while GetPixel clamps them to the nearest edge:
// GetPixel(-1, 0) reads column 0.
void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= image_.Width || y >= image_.Height) return;
  uint32_t v = c.ToRGBA8();
  uint8_t* p = image_.At(x, y);
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, image_.Width - 1);
  y = std::clamp(y, 0, image_.Height - 1);
  const uint8_t* p = image_.At(x, y);
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

std::shared_ptr<Texture2D> Texture2D::Generate(int width, int height, const std::function<Color(float, float)>& fn) {
  auto t = std::make_shared<Texture2D>(width, height);
  // Samples are taken at pixel centres, so a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875,
  // not 0 or 1.
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) t->SetPixel(x, y, fn((x + 0.5f) / t->Width(), (y + 0.5f) / t->Height()));
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Texture2D::Solid(const Color& c) {
  auto t = std::make_shared<Texture2D>(1, 1);
  t->SetPixel(0, 0, c);
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& resourceName) {
  Engine* e = Engine::CurrentOrNull();
  auto t = e ? e->GetResources().LoadAsset<Texture2D>(resourceName) : nullptr;
  if (!t) Log::Error("Texture not found: \"" + resourceName + "\"");
  return t;
}

}  // namespace tv
