/*
 * Keeps three throttle values in step and lays out the levers that show them. A value lives in its
 * slider when there is one, else in a local array, and all access goes through Read and Write. A
 * notifying write acts like a drag: it runs the change handlers, which join or split the side
 * levers, move the middle one and enforce the lock. A silent write only places a lever, which is
 * how the handlers avoid calling each other endlessly. Slider drags reach the handlers only after
 * BindSliders, and the touch areas' boxes must be recorded before the lock state is first set.
 */
#include "flight/ThrottleStateHandler.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "flight/ThrottleLeverBarHandler.h"
#include "platform/core/Mathf.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/Widget.h"

namespace tv {

namespace {
int Index(ThrottleStateHandler::ThrottleType t) { return static_cast<int>(t); }
bool Close(float a, float b) { return std::fabs(a - b) <= 0.1f; }

Vector4 BoxOf(const Ref<TouchArea>& area) {
  const TouchArea* a = area.Get();
  return a ? Vector4(a->Offset.x, a->Offset.y, a->Size.x, a->Size.y) : Vector4();
}

void Restore(const Ref<TouchArea>& area, const Vector4& box) {
  if (TouchArea* a = area.Get()) {
    a->Offset = {box.x, box.y};
    a->Size = {box.z, box.w};
  }
}
}  // namespace

void ThrottleStateHandler::OnCreate() {
  Instance = this;
  RecordColliderStates();
}

void ThrottleStateHandler::OnDestroy() {
  // Clears the pointer only if it is still this object, so a handler that took over since then
  // stays registered.
  if (Instance == this) Instance = nullptr;
}

void ThrottleStateHandler::OnActivate() {
  Instance = this;
  PrepareLevers();
}

void ThrottleStateHandler::PrepareLevers() {
  SetJointThrottle(true, Read(ThrottleType::Left));
  // Comes after the join so that the recorded middle lock value is the one just written.
  SetThrottleLocked(false);
  AnchorMiddleWidget();
  // Anchors set now only settle once the layout has run; lay the levers out again after it.
  if (IsActiveAndEnabled() && (LeftThrottleLeverWidget || RightThrottleLeverWidget || MiddleThrottleWidget))
    StartTask(LayoutAtEndOfFrame());
}

Task ThrottleStateHandler::LayoutAtEndOfFrame() {
  co_await EndOfFrame{};
  // The aircraft may have been chosen after the levers were shown.
  AnchorMiddleWidget();
  // The engine count decides which levers take touches, so this is worked out again along with the
  // middle handle's span.
  UpdateTouchAreas();
  Reanchor(LeftThrottleLeverWidget);
  Reanchor(RightThrottleLeverWidget);
  Reanchor(MiddleThrottleWidget);
  RedrawBars();
}

void ThrottleStateHandler::BindSliders() {
  // A second call would add every handler twice. A slider assigned after the first call therefore
  // gets no handler.
  if (bound_) return;
  bound_ = true;
  Ref<ThrottleStateHandler> self(this);
  auto bind = [&](const Ref<ScrollBar>& bar, void (ThrottleStateHandler::*handler)()) {
    if (ScrollBar* b = bar.Get())
      b->OnChange.Add([self, handler](float) {
        // The owner is looked up again at each change, and the change is ignored if it is gone.
        if (ThrottleStateHandler* h = self.Get()) (h->*handler)();
      });
  };
  bind(LeftThrottle, &ThrottleStateHandler::OnLeftChanged);
  bind(RightThrottle, &ThrottleStateHandler::OnRightChanged);
  bind(MiddleThrottle, &ThrottleStateHandler::OnMiddleChanged);
}

void ThrottleStateHandler::RecordColliderStates() {
  leftThrottleColliderState = BoxOf(LeftThrottleCollider);
  rightThrottleColliderState = BoxOf(RightThrottleCollider);
  middleThrottleColliderState = BoxOf(MiddleThrottleCollider);
}

int ThrottleStateHandler::Engines() const {
  // With no flight manager the levers behave as for a one-engine aircraft.
  return FlightManager::Instance ? FlightManager::Instance->CurrentTotalEngines() : 1;
}

void ThrottleStateHandler::Reanchor(const Ref<Widget>& w) {
  if (Widget* widget = w.Get()) widget->UpdateAnchors();
  // A slider's handle is placed from the slider's rectangle, which the anchors just moved.
  for (const Ref<ScrollBar>* bar : {&LeftThrottle, &RightThrottle, &MiddleThrottle})
    if (ScrollBar* b = bar->Get();
        b && w && (&b->GetGameObject() == &w->GetGameObject() || b->GetTransform().IsChildOf(w->GetTransform())))
      b->ForceUpdate();
}

void ThrottleStateHandler::AnchorMiddleWidget() {
  Widget* w = MiddleThrottleWidget.Get();
  if (!w) return;
  const bool single = Engines() <= 1;
  w->LeftAnchor.Relative = single ? 0.0f : 0.5f;
  w->RightAnchor.Relative = single ? 1.85f : 1.333f;
  Reanchor(MiddleThrottleWidget);
}

void ThrottleStateHandler::RedrawBars() {
  if (ThrottleLeverBarHandler* b = LeftLeverBar.Get()) b->UpdateLeverAnchors(Read(ThrottleType::Left));
  if (ThrottleLeverBarHandler* b = RightLeverBar.Get()) b->UpdateLeverAnchors(Read(ThrottleType::Right));
}

float ThrottleStateHandler::Read(ThrottleType t) const {
  const Ref<ScrollBar>* bars[] = {&LeftThrottle, &RightThrottle, &MiddleThrottle};
  // The slider's value wins over the stored one, so a drag is seen here without being copied
  // first.
  if (ScrollBar* b = bars[Index(t)]->Get()) return b->Value();
  return values_[Index(t)];
}

void ThrottleStateHandler::Write(ThrottleType t, float v, bool notify) {
  v = std::isfinite(v) ? Mathf::Clamp01(v) : 0.0f;
  // Stored before any handler runs, because the handlers read the levers back instead of receiving
  // the value.
  values_[Index(t)] = v;
  const Ref<ScrollBar>* bars[] = {&LeftThrottle, &RightThrottle, &MiddleThrottle};
  ScrollBar* b = bars[Index(t)]->Get();
  if (b) {
    if (notify && bound_)
      b->SetValue(v);
    else
      b->SetValueWithoutNotify(v);
  }
  // Without bound sliders nothing else reports the change, so run the handler here.
  if (notify && !(b && bound_)) {
    if (t == ThrottleType::Left)
      OnLeftChanged();
    else if (t == ThrottleType::Right)
      OnRightChanged();
    else
      OnMiddleChanged();
  }
}

float ThrottleStateHandler::GetThrottle(ThrottleType type) const { return Read(type); }

void ThrottleStateHandler::SetThrottle(float value, ThrottleType type) {
  // Moved by code: no change handlers, so a locked lever can still be placed (the tutorial
  // locks the levers and then moves them).
  if (type == ThrottleType::Middle) {
    // The middle handle carries both sides, so all three levers end at the same value. Placing a
    // side lever alone leaves the joint state and the middle value as they were.
    SetJointThrottle(true, value);
    Write(ThrottleType::Left, value, false);
    Write(ThrottleType::Right, value, false);
    Write(ThrottleType::Middle, value, false);
  } else {
    Write(type, value, false);
  }
  RedrawBars();
}

void ThrottleStateHandler::UpdateTouchAreas() {
  const bool sides = !IsThrottleLocked && Engines() > 1;
  const bool middle = !IsThrottleLocked && (IsThrottleJoint || Engines() > 1 || OnlyMiddleHandle());
  for (TouchArea* a : {LeftThrottleCollider.Get(), RightThrottleCollider.Get()})
    if (a) a->SetEnabled(sides);
  if (TouchArea* a = MiddleThrottleCollider.Get()) a->SetEnabled(middle);
}

void ThrottleStateHandler::SetThrottleLocked(bool locked) {
  IsThrottleLocked = locked;
  Restore(LeftThrottleCollider, leftThrottleColliderState);
  Restore(RightThrottleCollider, rightThrottleColliderState);
  Restore(MiddleThrottleCollider, middleThrottleColliderState);
  UpdateTouchAreas();
  // The values held by a lock are those at the moment of this call. The change handlers put a
  // lever back to them, so locking again after moving a lever holds the new position.
  LeftThrottleLockValue = Read(ThrottleType::Left);
  RightThrottleLockValue = Read(ThrottleType::Right);
  MiddleThrottleLockValue = Read(ThrottleType::Middle);
}

void ThrottleStateHandler::SetJointThrottle(bool joint, float value) {
  // Written silently: a notifying write would run OnMiddleChanged, which writes the sides, whose
  // handlers come back here. When splitting, the value is ignored and the middle handle stays
  // where it is.
  if (joint) Write(ThrottleType::Middle, value, false);
  IsThrottleJoint = joint;
  if (TouchArea* a = MiddleThrottleCollider.Get()) a->SetEnabled(joint || OnlyMiddleHandle());
  // Joined levers sit edge to edge; split ones leave a gap between them.
  if (Widget* l = LeftThrottleLeverWidget.Get()) l->RightAnchor.Absolute = joint ? -5 : -15;
  if (Widget* r = RightThrottleLeverWidget.Get()) r->LeftAnchor.Absolute = joint ? -10 : 0;
  Reanchor(LeftThrottleLeverWidget);
  Reanchor(RightThrottleLeverWidget);
}

void ThrottleStateHandler::OnLeftChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  // With the right lever at 0.55, moving the left to 0.62 joins them and puts the middle at 0.62,
  // while the right stays at 0.55. At 0.70 the gap is 0.15 and they split.
  SetJointThrottle(Close(l, r), l);
  if (ThrottleLeverBarHandler* b = LeftLeverBar.Get()) b->UpdateLeverAnchors(l);
  // SetThrottle writes silently, so restoring the held value does not run this handler again.
  if (IsThrottleLocked) SetThrottle(LeftThrottleLockValue, ThrottleType::Left);
}

void ThrottleStateHandler::OnRightChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  SetJointThrottle(Close(l, r), r);
  if (ThrottleLeverBarHandler* b = RightLeverBar.Get()) b->UpdateLeverAnchors(r);
  if (IsThrottleLocked) SetThrottle(RightThrottleLockValue, ThrottleType::Right);
}

void ThrottleStateHandler::OnMiddleChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right), m = Read(ThrottleType::Middle);
  // Tested on the side values from before the move: levers that are split keep their own settings
  // when the middle handle moves.
  if (Close(l, r)) {
    Write(ThrottleType::Left, m, true);
    // This second write also restores the join. Moving both from 0.4 to 0.8, the left handler sees
    // 0.8 against 0.4 and splits them; the right handler then sees equal values and joins them
    // again.
    Write(ThrottleType::Right, m, true);
  }
  RedrawBars();
  // Comes last, since it sets all three levers and so overrides what the side handlers did above.
  if (IsThrottleLocked) SetThrottle(MiddleThrottleLockValue, ThrottleType::Middle);
}

void ThrottleStateHandler::OnRelease(ThrottleType type) {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  if (type == ThrottleType::Left) {
    Reanchor(LeftThrottleLeverWidget);
    // The released lever gives way to the other: left 0.62 beside right 0.55 snaps to 0.55.
    // Notifying lets the change handler bring the middle to the same value.
    if (Close(l, r)) Write(ThrottleType::Left, r, true);
    Reanchor(MiddleThrottleWidget);
  } else if (type == ThrottleType::Right) {
    Reanchor(RightThrottleLeverWidget);
    if (Engines() > 1 && Close(l, r)) {
      Write(ThrottleType::Right, l, true);
      Reanchor(MiddleThrottleWidget);
    }
  } else {
    Reanchor(MiddleThrottleWidget);
  }
}

void ThrottleStateHandler::OnFrame() {
  const bool up = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  const bool down = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  // Neither direction held, or both at once, leaves the lever alone.
  if (up == down) return;
  NudgeMiddle((up ? 1.0f : -1.0f) * KeyThrottleSpeed * Time::UnscaledDeltaTime());
}

void ThrottleStateHandler::NudgeMiddle(float delta) {
  // Notifies so that joined side levers follow, and relies on Write to clamp: 0.95 plus 0.1 ends
  // at 1.
  Write(ThrottleType::Middle, Read(ThrottleType::Middle) + delta, true);
}

}  // namespace tv
