/*
 * Draws an image or a render target over the widget, as one quad or as a stack of strips forming
 * an ellipse. Setting one source drops the other, so OnFill has at most one to pass on.
 */
#include "platform/widgets/TextureWidget.h"

#include <cmath>

namespace tv {

void TextureWidget::SetTexture(std::shared_ptr<Image> image) {
  texture_ = std::move(image);
  // Clearing the image with null leaves a render target in place.
  if (texture_) target_ = nullptr;
  MarkAsChanged();
}

void TextureWidget::SetRenderTarget(const RenderTexture* target) {
  target_ = target;
  if (target_) texture_.reset();
  MarkAsChanged();
}

void TextureWidget::SetUvRect(const UvRect& r) {
  // A rectangle with a NaN or infinite part is ignored and the previous one stays.
  if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Width) || !std::isfinite(r.Height)) return;
  if (r == uv_) return;
  uv_ = r;
  MarkAsChanged();
}

void TextureWidget::SetRound(bool round) {
  if (round == round_) return;
  round_ = round;
  MarkAsChanged();
}

void TextureWidget::OnFill(WidgetGeometry& g) {
  if (!texture_ && !target_) return;
  UiRect r = LocalRect();
  if (round_) {
    // Each strip spans the chord at its middle row; 64 keep the rim smooth at thumb sizes.
    constexpr int kStrips = 64;
    const Vector2 c = r.Center();
    const float rx = r.Width() * 0.5f;
    for (int i = 0; i < kStrips; ++i) {
      const float t0 = static_cast<float>(i) / kStrips, t1 = static_cast<float>(i + 1) / kStrips;
      const float mid = (t0 + t1) - 1;  // -1 .. 1 at the strip's middle
      // Half the chord of a unit circle: at mid 0.6 it is 0.8, so the strip spans 80% of the width
      // and u runs from 0.1 to 0.9 of the rectangle, which crops the image rather than squeezing
      // it.
      const float half = std::sqrt(std::fmax(0.0f, 1 - mid * mid));
      const float y0 = r.Bottom + t0 * r.Height(), y1 = r.Bottom + t1 * r.Height();
      const float x0 = c.x - half * rx, x1 = c.x + half * rx;
      const float u0 = uv_.X + (0.5f - half * 0.5f) * uv_.Width, u1 = uv_.X + (0.5f + half * 0.5f) * uv_.Width;
      // v grows downward: the strip's top row is nearer the image's top.
      const float v0 = uv_.Y + (1 - t1) * uv_.Height, v1 = uv_.Y + (1 - t0) * uv_.Height;
      g.AddQuad(texture_.get(), target_, x0, y0, x1, y1, u0, v0, u1, v1, Color::White());
    }
    return;
  }
  g.AddQuad(texture_.get(), target_, r.Left, r.Bottom, r.Right, r.Top, uv_.X, uv_.Y, uv_.X + uv_.Width,
            uv_.Y + uv_.Height, Color::White());
}

}  // namespace tv
