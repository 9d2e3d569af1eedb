#include "platform/widgets/TextureWidget.h"

#include <cmath>

namespace tv {

void TextureWidget::SetTexture(std::shared_ptr<Image> image) {
  texture_ = std::move(image);
  if (texture_) target_ = nullptr;
  MarkAsChanged();
}

void TextureWidget::SetRenderTarget(const RenderTexture* target) {
  target_ = target;
  if (target_) texture_.reset();
  MarkAsChanged();
}

void TextureWidget::SetUvRect(const UvRect& r) {
  if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Width) || !std::isfinite(r.Height)) return;
  if (r == uv_) return;
  uv_ = r;
  MarkAsChanged();
}

void TextureWidget::OnFill(WidgetGeometry& g) {
  if (!texture_ && !target_) return;
  UiRect r = LocalRect();
  g.AddQuad(texture_.get(), target_, r.Left, r.Bottom, r.Right, r.Top, uv_.X, uv_.Y, uv_.X + uv_.Width,
            uv_.Y + uv_.Height, Color::White());
}

}  // namespace tv
