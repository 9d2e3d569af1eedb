/*
 * Turns elapsed time into a factor and hands its shaped value to the subclass's Apply. Advance
 * uses up the delay, steps the factor, then wraps, reflects or finishes it according to the style.
 * Sample goes through Shape, where easing comes first and the curve second.
 */
#include "platform/widgets/Tweener.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace tv {

namespace {
Tweener* gCurrent = nullptr;
}

float AnimationCurve::Evaluate(float t) const {
  if (Keys.empty()) return t;
  if (Keys.size() == 1 || t <= Keys.front().Time) return Keys.front().Value;
  if (t >= Keys.back().Time) return Keys.back().Value;
  // Finds the first key at or after t, which relies on Keys being sorted by time.
  size_t i = 1;
  while (i < Keys.size() && Keys[i].Time < t) ++i;
  const Key& a = Keys[i - 1];
  const Key& b = Keys[i];
  float dt = b.Time - a.Time;
  if (dt <= 0) return b.Value;
  float s = (t - a.Time) / dt, s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

Tweener* Tweener::Current() { return gCurrent; }

void Tweener::Play(bool forward) {
  forward_ = forward;
  // Only a stopped tween waits out its delay again; reversing a running one takes effect without a
  // wait.
  if (!Enabled()) started_ = false;
  SetEnabled(true);
}

void Tweener::ResetToBeginning() {
  started_ = false;
  factor_ = forward_ ? 0.0f : 1.0f;
  Sample(factor_);
}

float Tweener::Shape(float f) const {
  float v = Mathf::Clamp01(f);
  switch (EaseMethod) {
    case Method::Linear: break;
    case Method::EaseIn: v = 1.0f - std::sin(0.5f * Mathf::Pi * (1.0f - v)); break;
    case Method::EaseOut: v = std::sin(0.5f * Mathf::Pi * v); break;
    case Method::EaseInOut: v = v - std::sin(2.0f * Mathf::Pi * v) / (2.0f * Mathf::Pi); break;
  }
  return Curve.Keys.empty() ? v : Curve.Evaluate(v);
}

void Tweener::Sample(float factor) { Apply(Shape(factor)); }

void Tweener::Advance(float unscaledDt, float scaledDt) {
  float dt = UseGameTime ? scaledDt : unscaledDt;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (!started_) {
    started_ = true;
    delayLeft_ = Delay > 0 ? Delay : 0;
  }
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // Time beyond the delay goes into movement: with 0.05 left and a dt of 0.08, 0.03 is used.
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  const bool instant = !(Duration > 0) || !std::isfinite(Duration);
  // From a factor within 0..1, a step of 2 passes either end at once.
  float step = instant ? 2.0f : dt / Duration;
  factor_ += forward_ ? step : -step;

  if (TweenStyle == Style::Loop) {
    if (instant)
      factor_ = forward_ ? 1.0f : 0.0f;
    else if (factor_ > 1 || factor_ < 0)
      factor_ -= std::floor(factor_);
  } else if (TweenStyle == Style::PingPong) {
    if (instant) {
      factor_ = forward_ ? 1.0f : 0.0f;
      forward_ = !forward_;
    } else {
      // Reflect at the ends (several times if the step was long).
      for (int guard = 0; guard < 64 && (factor_ > 1 || factor_ < 0); ++guard) {
        if (factor_ > 1) {
          // Going forward to 1.3 turns into 0.7 going backward.
          factor_ = 2 - factor_;
          forward_ = false;
        } else {
          factor_ = -factor_;
          forward_ = true;
        }
      }
      factor_ = Mathf::Clamp01(factor_);
    }
  }

  const bool done = TweenStyle == Style::Once && (forward_ ? factor_ >= 1.0f : factor_ <= 0.0f);
  if (!done) {
    Sample(factor_);
    return;
  }
  factor_ = forward_ ? 1.0f : 0.0f;
  Sample(factor_);
  // Stopping before the callbacks lets one of them call Play without having its restart undone
  // here.
  SetEnabled(false);
  // The previous value is restored because a callback may advance another tween to its own end.
  Tweener* prev = gCurrent;
  gCurrent = this;
  OnFinished.Invoke();
  gCurrent = prev;
}

}  // namespace tv
