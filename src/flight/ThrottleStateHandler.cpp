#include "flight/ThrottleStateHandler.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "platform/core/Mathf.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/widgets/ScrollBar.h"

namespace tv {

namespace {
int Index(ThrottleStateHandler::ThrottleType t) { return static_cast<int>(t); }
}  // namespace

void ThrottleStateHandler::OnCreate() { Instance = this; }

void ThrottleStateHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ThrottleStateHandler::OnActivate() {
  Instance = this;
  SetJointThrottle(true, Read(ThrottleType::Left));
  SetThrottleLocked(false);
}

float ThrottleStateHandler::Read(ThrottleType t) const {
  const Ref<ScrollBar>* bars[] = {&LeftThrottle, &RightThrottle, &MiddleThrottle};
  if (ScrollBar* b = bars[Index(t)]->Get()) return b->Value();
  return values_[Index(t)];
}

void ThrottleStateHandler::Write(ThrottleType t, float v, bool notify) {
  v = std::isfinite(v) ? Mathf::Clamp01(v) : 0.0f;
  values_[Index(t)] = v;
  const Ref<ScrollBar>* bars[] = {&LeftThrottle, &RightThrottle, &MiddleThrottle};
  if (ScrollBar* b = bars[Index(t)]->Get()) {
    if (notify) b->SetValue(v);
    else b->SetValueWithoutNotify(v);
  }
  // Without sliders nothing else reports the change, so run the handler here.
  if (notify && !bars[Index(t)]->Get()) {
    if (t == ThrottleType::Left) OnLeftChanged();
    else if (t == ThrottleType::Right) OnRightChanged();
    else OnMiddleChanged();
  }
}

float ThrottleStateHandler::GetThrottle(ThrottleType type) const { return Read(type); }

void ThrottleStateHandler::SetThrottle(float value, ThrottleType type) {
  if (type == ThrottleType::Middle) {
    // Join first so the side levers follow without re-entering the split rule.
    SetJointThrottle(true, value);
    Write(ThrottleType::Left, value, false);
    Write(ThrottleType::Right, value, false);
    Write(ThrottleType::Middle, value, false);
  } else {
    Write(type, value, false);
  }
}

void ThrottleStateHandler::SetThrottleLocked(bool locked) {
  IsThrottleLocked = locked;
  LeftThrottleLockValue = Read(ThrottleType::Left);
  RightThrottleLockValue = Read(ThrottleType::Right);
  MiddleThrottleLockValue = Read(ThrottleType::Middle);
}

void ThrottleStateHandler::SetJointThrottle(bool joint, float value) {
  if (joint) Write(ThrottleType::Middle, value, false);
  IsThrottleJoint = joint;
}

void ThrottleStateHandler::OnLeftChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  SetJointThrottle(std::fabs(l - r) <= 0.1f, l);
  if (IsThrottleLocked) Write(ThrottleType::Left, LeftThrottleLockValue, false);
}

void ThrottleStateHandler::OnRightChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  SetJointThrottle(std::fabs(l - r) <= 0.1f, r);
  if (IsThrottleLocked) Write(ThrottleType::Right, RightThrottleLockValue, false);
}

void ThrottleStateHandler::OnMiddleChanged() {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right), m = Read(ThrottleType::Middle);
  if (std::fabs(l - r) <= 0.1f) {
    Write(ThrottleType::Left, m, false);
    Write(ThrottleType::Right, m, false);
  }
  if (IsThrottleLocked) SetThrottle(MiddleThrottleLockValue, ThrottleType::Middle);
}

void ThrottleStateHandler::OnRelease(ThrottleType type) {
  float l = Read(ThrottleType::Left), r = Read(ThrottleType::Right);
  if (std::fabs(l - r) > 0.1f) return;
  if (type == ThrottleType::Left) Write(ThrottleType::Left, r, false);
  else if (type == ThrottleType::Right && FlightManager::Instance && FlightManager::Instance->CurrentTotalEngines() > 1)
    Write(ThrottleType::Right, l, false);
}

void ThrottleStateHandler::OnFrame() {
  const bool up = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  const bool down = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  if (up == down) return;
  NudgeMiddle((up ? 1.0f : -1.0f) * KeyThrottleSpeed * Time::UnscaledDeltaTime());
}

void ThrottleStateHandler::NudgeMiddle(float delta) {
  Write(ThrottleType::Middle, Read(ThrottleType::Middle) + delta, true);
}

}  // namespace tv
