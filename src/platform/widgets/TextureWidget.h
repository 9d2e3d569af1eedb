#pragma once
#include <memory>

#include "platform/widgets/Widget.h"

namespace tv {

class RenderTexture;

// A whole image or a render target (the minimap) drawn with a UV rectangle. The rectangle is in
// texture units from the image's top-left; values outside 0..1 need the renderer to repeat the
// texture.
class TextureWidget : public Widget {
 public:
  struct UvRect {
    float X = 0, Y = 0, Width = 1, Height = 1;
    bool operator==(const UvRect&) const = default;
  };

  const std::shared_ptr<Image>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Image> image);
  const RenderTexture* GetRenderTarget() const { return target_; }
  // The target must outlive the widget or be cleared first.
  void SetRenderTarget(const RenderTexture* target);
  const UvRect& GetUvRect() const { return uv_; }
  void SetUvRect(const UvRect& r);
  // Drawn as the circle inside the rectangle (the round minimap), in horizontal strips.
  bool IsRound() const { return round_; }
  void SetRound(bool round);

 protected:
  void OnFill(WidgetGeometry& g) override;

 private:
  std::shared_ptr<Image> texture_;
  const RenderTexture* target_ = nullptr;
  UvRect uv_;
  bool round_ = false;
};

}  // namespace tv
