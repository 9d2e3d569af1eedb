#pragma once
#include "platform/core/Vector3.h"
#include "platform/widgets/Tweener.h"

namespace tv {

// Moves its object's local position (world position with Worldspace). A widget anchored with
// UpdateMode OnUpdate is put back by its anchors each frame: tweened widgets use OnEnable.
class TweenPosition : public Tweener {
 public:
  Vector3 From, To;
  bool Worldspace = false;

  Vector3 Value() const;
  void SetValue(const Vector3& p);
  void SetStartToCurrentValue() { From = Value(); }
  void SetEndToCurrentValue() { To = Value(); }

 protected:
  void Apply(float v) override { SetValue(From + (To - From) * v); }
};

}  // namespace tv
