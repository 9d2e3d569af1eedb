#pragma once
#include "platform/scene/Component.h"

namespace tv {

class ScrollBar;

// The three throttle levers (left engine, right engine, and the middle handle that moves
// both). Levers within 0.1 of each other join; a lock holds every lever at its value.
class ThrottleStateHandler : public Component {
 public:
  enum class ThrottleType { Left = 0, Right = 1, Middle = 2 };
  static inline ThrottleStateHandler* Instance = nullptr;
  bool IsThrottleLocked = false;
  bool IsThrottleJoint = true;
  // The sliders the player drags; without them the levers keep their values here.
  Ref<ScrollBar> LeftThrottle, RightThrottle, MiddleThrottle;
  float LeftThrottleLockValue = 0, RightThrottleLockValue = 0, MiddleThrottleLockValue = 0;

  float GetThrottle(ThrottleType Type) const;
  void SetThrottle(float Value, ThrottleType Type);
  void SetThrottleLocked(bool WantLocked);
  void SetJointThrottle(bool IsJoint, float Value);
  // Slider change handlers (bound to the sliders, or called by desktop keys).
  void OnLeftChanged();
  void OnRightChanged();
  void OnMiddleChanged();
  // End of a drag on a lever.
  void OnRelease(ThrottleType Type);
  // Moves the middle handle as a drag would (desktop throttle keys).
  void NudgeMiddle(float Delta);

  // Desktop: Shift opens and Ctrl closes the middle lever, half its travel per second.
  float KeyThrottleSpeed = 0.5f;
  void OnFrame() override;

  void OnCreate() override;
  void OnActivate() override;
  void OnDestroy() override;

 private:
  float Read(ThrottleType t) const;
  void Write(ThrottleType t, float v, bool notify);
  float values_[3] = {0, 0, 0};
};

}  // namespace tv
