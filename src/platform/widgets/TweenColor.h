#pragma once
#include "platform/widgets/Tweener.h"
#include "platform/widgets/Widget.h"

namespace tv {

// Blends a widget's tint (alpha included). The target defaults to the widget on the same object.
class TweenColor : public Tweener {
 public:
  Color From = Color::White(), To = Color::White();
  Ref<Widget> Target;

  Color Value() const;
  void SetValue(const Color& c);
  void SetStartToCurrentValue() { From = Value(); }
  void SetEndToCurrentValue() { To = Value(); }

 protected:
  void Apply(float v) override {
    SetValue({From.r + (To.r - From.r) * v, From.g + (To.g - From.g) * v, From.b + (To.b - From.b) * v,
              From.a + (To.a - From.a) * v});
  }

 private:
  Widget* Resolve() const;
};

}  // namespace tv
