#pragma once
#include "platform/widgets/CallbackList.h"
#include "platform/widgets/Widget.h"

namespace tv {

// A value from 0 to 1 shown by a foreground widget over the widget on this object (the
// background): a filled sprite gets its fill amount, any other widget is resized along the
// bar from the start edge. The value can be set with or without the change notification.
class ProgressBar : public Component {
 public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<Widget> Foreground;
  FillDirection Direction = FillDirection::LeftToRight;
  int NumberOfSteps = 0;  // 0 or 1: continuous; otherwise the value snaps to that many steps
  CallbackList<float> OnChange;

  float Value() const { return value_; }
  // Notifies the change listeners when the value changed.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // Re-applies the value to the foreground (after the layout changed).
  void ForceUpdate() { UpdateVisuals(); }

  bool IsHorizontal() const {
    return Direction == FillDirection::LeftToRight || Direction == FillDirection::RightToLeft;
  }
  bool IsInverted() const { return Direction == FillDirection::RightToLeft || Direction == FillDirection::TopToBottom; }

 protected:
  void OnActivate() override { UpdateVisuals(); }
  virtual void UpdateVisuals();
  void Set(float v, bool notify);
  // The bar's own rectangle in the foreground's parent space.
  bool BarRect(UiRect& out) const;
  float value_ = 1;
};

}  // namespace tv
