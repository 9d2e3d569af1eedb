#include "platform/widgets/ScrollBar.h"

#include <cmath>

namespace tv {

void ScrollBar::SetBarSize(float size) {
  size = std::isfinite(size) ? Mathf::Clamp01(size) : 1.0f;
  if (size == barSize_) return;
  barSize_ = size;
  UpdateVisuals();
}

float ScrollBar::ValueAt(Vector2 px) const {
  float t;
  if (!FractionAt(px, t)) return value_;
  if (!IsHorizontal()) t = 1 - t;  // vertical bars count from the top
  if (barSize_ >= 1) return 0;
  // The thumb's centre follows the finger.
  return Mathf::Clamp01((t - barSize_ * 0.5f) / (1 - barSize_));
}

void ScrollBar::UpdateVisuals() {
  Widget* fg = Foreground.Get();
  UiRect bar;
  if (!fg || !BarRect(bar)) return;
  Vector2 piv = fg->PivotOffset();
  Transform& t = fg->GetTransform();
  Vector3 p = t.LocalPosition();
  float v = IsInverted() ? 1 - value_ : value_;
  if (IsHorizontal()) {
    float len = bar.Width() * barSize_;
    float left = bar.Left + (bar.Width() - len) * v;
    fg->SetSize(len, bar.Height());
    p.x = left + piv.x * len;
    p.y = bar.Bottom + piv.y * bar.Height();
  } else {
    // Vertical bars start at the top, like the lists they scroll.
    float len = bar.Height() * barSize_;
    float top = bar.Top - (bar.Height() - len) * v;
    fg->SetSize(bar.Width(), len);
    p.x = bar.Left + piv.x * bar.Width();
    p.y = top - len + piv.y * len;
  }
  if (p != t.LocalPosition()) t.SetLocalPosition(p);
}

}  // namespace tv
