#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class TweenPosition;
class Widget;

// The tutorial's message box bounces in along one axis from where its parent lays it out.
class SetTweenBounceBounds : public Component {
 public:
  enum class Orientation { Horizontal = 0, Vertical = 1 };
  Ref<Widget> ParentWidget;
  Ref<TweenPosition> PositionTween;
  Ref<Widget> SelfWidget;
  float OrigPosition = 0;
  Orientation SetOrientation = Orientation::Horizontal;

  void UpdateBounds();
  void PlayTween();
};

}  // namespace tv
