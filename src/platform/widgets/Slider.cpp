/*
 * Turns a press or drag point in window pixels into a value: the UI root maps it to the world, the
 * bar's transform to local space, and its place between the bar's edges becomes the fraction given
 * to SetValue.
 */
#include "platform/widgets/Slider.h"

#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

void Slider::OnCreate() {
  if (!GetGameObject().GetComponent<TouchArea>()) GetGameObject().AddComponent<TouchArea>();
}

bool Slider::FractionAt(Vector2 px, float& t) const {
  Widget* bg = GetGameObject().GetComponent<Widget>();
  UiRoot* root = UiRoot::Of(GetTransform());
  if (!bg || !root) return false;
  Vector3 local = GetTransform().InverseTransformPoint(root->ScreenToWorld(px));
  UiRect r = bg->LocalRect();
  t = IsHorizontal() ? Mathf::InverseLerp(r.Left, r.Right, local.x) : Mathf::InverseLerp(r.Bottom, r.Top, local.y);
  // Measured from the other edge: 0.2 becomes 0.8.
  if (IsInverted()) t = 1 - t;
  return true;
}

float Slider::ValueAt(Vector2 px) const {
  float t;
  // Without a widget or UI root the current value is kept.
  return FractionAt(px, t) ? t : value_;
}

void Slider::OnPointerPress(bool pressed, const PointerInfo& p) {
  if (pressed) SetValue(ValueAt(p.Position));
}

void Slider::OnPointerDrag(Vector2, const PointerInfo& p) { SetValue(ValueAt(p.Position)); }

}  // namespace tv
