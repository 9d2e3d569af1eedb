#pragma once
#include "platform/widgets/Tweener.h"
#include "platform/widgets/Widget.h"

namespace tv {

// Fades a widget's alpha (and so everything below it). The target defaults to the widget on
// the same object.
class TweenAlpha : public Tweener {
 public:
  float From = 1, To = 1;
  Ref<Widget> Target;

  float Value() const;
  void SetValue(float a);
  void SetStartToCurrentValue() { From = Value(); }
  void SetEndToCurrentValue() { To = Value(); }

 protected:
  void Apply(float v) override { SetValue(From + (To - From) * v); }

 private:
  Widget* Resolve() const;
};

}  // namespace tv
