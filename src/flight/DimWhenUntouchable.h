#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

class TouchArea;
class Widget;

// Dims a lever while its touch area takes no touches (the side levers of a one-engine aircraft,
// the middle handle of split levers, every lever while they are locked).
class DimWhenUntouchable : public Component {
 public:
  float DimAlpha = 0.3f;
  // The alpha the target has now is its full one.
  void Watch(TouchArea* area, Widget* target);

 protected:
  void OnLateFrame() override;

 private:
  Ref<TouchArea> area_;
  Ref<Widget> target_;
  float fullAlpha_ = 1;
};

}  // namespace tv
