/*
 * Cleans and snaps a value, then shows it through the foreground widget, either as a sprite's fill
 * amount or by resizing and moving the widget inside the bar's rectangle.
 */
#include "platform/widgets/ProgressBar.h"

#include <cmath>

#include "platform/widgets/Sprite.h"

namespace tv {

void ProgressBar::Set(float v, bool notify) {
  if (!std::isfinite(v)) v = 0;
  v = Mathf::Clamp01(v);
  // With 5 steps the value lands on quarters: 0.3 becomes round(1.2) / 4 = 0.25.
  if (NumberOfSteps > 1) v = std::round(v * (NumberOfSteps - 1)) / (NumberOfSteps - 1);
  bool changed = v != value_;
  value_ = v;
  // The foreground is refreshed even for an unchanged value, and before listeners run, so they see
  // it up to date.
  UpdateVisuals();
  if (changed && notify) OnChange.Invoke(value_);
}

bool ProgressBar::BarRect(UiRect& out) const {
  Widget* bg = GetGameObject().GetComponent<Widget>();
  Widget* fg = Foreground.Get();
  if (!bg || !fg || bg == fg) return false;
  out = bg->RectIn(fg->GetTransform().Parent());
  return true;
}

void ProgressBar::UpdateVisuals() {
  Widget* fg = Foreground.Get();
  if (!fg) return;
  if (auto* s = dynamic_cast<Sprite*>(fg); s && s->GetType() == Sprite::Type::Filled) {
    s->SetFillDirection(IsHorizontal() ? Sprite::FillDirection::Horizontal : Sprite::FillDirection::Vertical);
    s->SetInvertFill(IsInverted());
    s->SetFillAmount(value_);
    return;
  }
  UiRect bar;
  if (!BarRect(bar)) return;
  // Stretch the foreground from the start edge to the value.
  Vector2 piv = fg->PivotOffset();
  Transform& t = fg->GetTransform();
  Vector3 p = t.LocalPosition();
  // The position is the pivot's, not the edge's: a 200 wide bar at 0.25 gives w = 50, and a
  // centred pivot sits 25 from the start edge.
  if (IsHorizontal()) {
    float w = bar.Width() * value_;
    float left = IsInverted() ? bar.Right - w : bar.Left;
    fg->SetSize(w, bar.Height());
    p.x = left + piv.x * w;
    p.y = bar.Bottom + piv.y * bar.Height();
  } else {
    float h = bar.Height() * value_;
    float bottom = IsInverted() ? bar.Top - h : bar.Bottom;
    fg->SetSize(bar.Width(), h);
    p.x = bar.Left + piv.x * bar.Width();
    p.y = bottom + piv.y * h;
  }
  if (p != t.LocalPosition()) t.SetLocalPosition(p);
}

}  // namespace tv
