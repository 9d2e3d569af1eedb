#pragma once
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace tv {

class ScrollBar;
class TouchArea;
class Widget;
class ThrottleLeverBarHandler;

// The three throttle levers (left engine, right engine, and the middle handle that moves
// both). Levers within 0.1 of each other join; a lock holds every lever at its value.
class ThrottleStateHandler : public Component {
 public:
  enum class ThrottleType { Left = 0, Right = 1, Middle = 2 };
  static inline ThrottleStateHandler* Instance = nullptr;
  bool IsThrottleLocked = false;
  bool IsThrottleJoint = true;
  // The sliders the player drags (value 0 at the bottom, 1 at the top); without them the
  // levers keep their values here.
  Ref<ScrollBar> LeftThrottle, RightThrottle, MiddleThrottle;
  Ref<Widget> LeftThrottleLeverWidget, RightThrottleLeverWidget;
  // The sliders' touch areas and their authored offset and size (x, y, width, height).
  Ref<TouchArea> LeftThrottleCollider, RightThrottleCollider, MiddleThrottleCollider;
  Vector4 middleThrottleColliderState, leftThrottleColliderState, rightThrottleColliderState;
  Ref<Widget> MiddleThrottleWidget;
  Ref<ThrottleLeverBarHandler> LeftLeverBar, RightLeverBar;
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

  // Scene assembly: once the sliders and touch areas are set, connect the sliders' change
  // handlers and record the touch areas' authored boxes.
  void BindSliders();
  void RecordColliderStates();
  // What showing the levers does: join them at the left value, unlock, fit the middle handle
  // to the aircraft's engine count and lay everything out again at the end of the frame. Runs
  // on activation; the head-up display also calls it each time it opens.
  void PrepareLevers();
  // The middle handle spans both levers of a one-engine aircraft, else the space between them.
  void AnchorMiddleWidget();
  void RedrawBars();

  // Desktop: Shift opens and Ctrl closes the middle lever, half its travel per second.
  float KeyThrottleSpeed = 0.5f;
  void OnFrame() override;

  void OnCreate() override;
  void OnActivate() override;
  void OnDestroy() override;

 private:
  float Read(ThrottleType t) const;
  void Write(ThrottleType t, float v, bool notify);
  int Engines() const;
  void Reanchor(const Ref<Widget>& w);
  // Which levers take touches once unlocked: none while locked, the side ones with two engines or
  // more, the middle one while joined or with two engines or more. Joining and splitting switch
  // the middle one alone.
  void UpdateTouchAreas();
  // A one-engine aircraft has only the middle handle, so it stays usable even when code has
  // moved the hidden side levers apart.
  bool OnlyMiddleHandle() const { return Engines() <= 1; }
  Task LayoutAtEndOfFrame();
  float values_[3] = {0, 0, 0};
  bool bound_ = false;
};

}  // namespace tv
