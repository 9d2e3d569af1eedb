#include "platform/widgets/Button.h"

#include "platform/widgets/TouchArea.h"

namespace tv {

void Button::OnCreate() {
  if (!GetGameObject().GetComponent<TouchArea>()) GetGameObject().AddComponent<TouchArea>();
}

void Button::OnDeactivate() {
  presses_ = 0;
  hovered_ = false;
  ApplyTint();
}

Widget* Button::Target() const { return TintTarget ? TintTarget.Get() : GetGameObject().GetComponent<Widget>(); }

void Button::ApplyTint() {
  Widget* w = Target();
  if (!w || !TintColors) return;
  bool normal = isEnabled_ && presses_ == 0 && !hovered_;
  // The idle colour is read when the button leaves its idle state, so colours the game sets
  // while it is idle (a border that marks a discount) are what it returns to.
  if (tinted_ && normal) {
    Color c = defaultColor_;
    c.a = w->GetColor().a;
    w->SetColor(c);
    tinted_ = false;
    return;
  }
  if (normal) return;
  if (!tinted_) defaultColor_ = w->GetColor();
  tinted_ = true;
  Color c = !isEnabled_ ? DisabledColor : presses_ > 0 ? PressedColor : HoverColor;
  c.a = w->GetColor().a;  // alpha belongs to fades, not to the button state
  w->SetColor(c);
}

void Button::SetIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (!enabled) {
    presses_ = 0;
    hovered_ = false;
  }
  ApplyTint();
}

void Button::OnPointerPress(bool pressed, const PointerInfo&) {
  if (!isEnabled_) return;
  presses_ = pressed ? presses_ + 1 : (presses_ > 0 ? presses_ - 1 : 0);
  ApplyTint();
  OnPress.Invoke(pressed);
}

void Button::OnPointerClick(const PointerInfo&) {
  if (isEnabled_) OnClick.Invoke();
}
void Button::OnPointerDragStart(const PointerInfo&) {
  if (isEnabled_) OnDragStart.Invoke();
}
void Button::OnPointerDrag(Vector2 delta, const PointerInfo&) {
  if (isEnabled_) OnDrag.Invoke(delta);
}
void Button::OnPointerDragEnd(const PointerInfo&) {
  if (isEnabled_) OnDragEnd.Invoke();
}
void Button::OnPointerHover(bool over) {
  if (!isEnabled_ || over == hovered_) return;
  hovered_ = over;
  ApplyTint();
}

}  // namespace tv
