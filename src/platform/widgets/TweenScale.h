/*
 * Drives an object's local scale by blending From towards To with the factor its base class
 * supplies.
 */
#pragma once
#include "platform/core/Vector3.h"
#include "platform/widgets/Tweener.h"

namespace tv {

// Scales its object (local scale).
class TweenScale : public Tweener {
 public:
  Vector3 From = Vector3::One(), To = Vector3::One();

  Vector3 Value() const { return GetTransform().LocalScale(); }
  void SetValue(const Vector3& s) { GetTransform().SetLocalScale(s); }
  void SetStartToCurrentValue() { From = Value(); }
  void SetEndToCurrentValue() { To = Value(); }

 protected:
  // The blend is not clamped: from 1 to 2, a curve value of 1.2 gives 2.2.
  void Apply(float v) override { SetValue(From + (To - From) * v); }
};

}  // namespace tv
