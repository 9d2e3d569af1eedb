#pragma once
#include "platform/core/Color.h"
#include "platform/widgets/CallbackList.h"
#include "platform/widgets/PointerEvent.h"
#include "platform/widgets/Widget.h"

namespace tv {

// Click, press / release and drag callbacks for the object it sits on (a touch area is added
// when the object has none), with hover, pressed and disabled tints on a widget. While
// isEnabled is off the button takes no touches and shows the disabled tint.
class Button : public Component, public PointerHandler {
 public:
  CallbackList<> OnClick;
  CallbackList<bool> OnPress;
  CallbackList<Vector2> OnDrag;  // delta in window pixels, y up
  CallbackList<> OnDragStart;
  CallbackList<> OnDragEnd;

  // The widget to tint (default: the widget on this object); TintColors off leaves it alone.
  Ref<Widget> TintTarget;
  bool TintColors = true;
  Color HoverColor = Color::FromBytes(225, 200, 150);
  Color PressedColor = Color::FromBytes(183, 163, 123);
  Color DisabledColor = Color::FromBytes(128, 128, 128);

  bool IsEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled);
  bool IsPressed() const { return presses_ > 0; }
  bool IsHovered() const { return hovered_; }
  // The tint the target goes back to when idle; by default the colour it had when the button
  // last left its idle state.
  void SetDefaultColor(const Color& c) {
    defaultColor_ = c;
    if (Widget* w = Target(); w && !tinted_) w->SetColor({c.r, c.g, c.b, w->GetColor().a});
  }

  void OnPointerPress(bool pressed, const PointerInfo& p) override;
  void OnPointerClick(const PointerInfo& p) override;
  void OnPointerDragStart(const PointerInfo& p) override;
  void OnPointerDrag(Vector2 delta, const PointerInfo& p) override;
  void OnPointerDragEnd(const PointerInfo& p) override;
  void OnPointerHover(bool over) override;
  bool AcceptsPointer() const override { return isEnabled_; }

 protected:
  void OnCreate() override;
  void OnDeactivate() override;

 private:
  Widget* Target() const;
  void ApplyTint();
  bool isEnabled_ = true;
  int presses_ = 0;
  bool hovered_ = false;
  bool tinted_ = false;  // showing a state colour; defaultColor_ holds the idle one
  Color defaultColor_;
};

}  // namespace tv
