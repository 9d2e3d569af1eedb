#pragma once
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/widgets/CallbackList.h"

namespace tv {

// A curve of keys with Hermite tangents; an empty curve is the identity on 0..1. Outside its
// keys it holds the end values.
struct AnimationCurve {
  struct Key {
    float Time = 0, Value = 0, InTangent = 0, OutTangent = 0;
  };
  std::vector<Key> Keys;
  float Evaluate(float t) const;
  static AnimationCurve Linear() { return {{{0, 0, 1, 1}, {1, 1, 1, 1}}}; }
  static AnimationCurve EaseInOut() { return {{{0, 0, 0, 0}, {1, 1, 0, 0}}}; }
};

// The shared part of every tween: a factor from 0 to 1 advanced by the UI system each frame
// while the component is active and enabled (enabled means running), shaped by an easing and a
// curve and applied by the subclass.
//
// - Real time by default, so menus animate while the game is paused; UseGameTime follows the
//   time scale.
// - PlayForward / PlayReverse continue from the current factor. Playing toward the end the
//   tween is already at still completes on the next update, and so does a zero-length tween.
// - Once: at the end it stops (disables itself), then the completion callbacks run; they may
//   add or remove callbacks, themselves included. Loop wraps, PingPong turns around; neither
//   completes.
// - Delay applies each time a stopped tween starts, and after ResetToBeginning.
class Tweener : public Component {
 public:
  enum class Style { Once, Loop, PingPong };
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

  Style TweenStyle = Style::Once;
  Method EaseMethod = Method::Linear;
  AnimationCurve Curve;  // empty: none
  float Duration = 1.0f;
  float Delay = 0.0f;
  bool UseGameTime = false;
  CallbackList<> OnFinished;

  float Factor() const { return factor_; }
  bool IsForward() const { return forward_; }
  bool IsRunning() const { return IsActiveAndEnabled(); }

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  void Toggle() { Play(!forward_); }
  // Back to the start of the current direction (factor 0 forward, 1 reverse), applied now.
  void ResetToBeginning();
  void Stop() { SetEnabled(false); }
  // Applies the value at a factor without changing the running state.
  void Sample(float factor);
  // The tween whose completion callbacks are running (null otherwise).
  static Tweener* Current();

  // The UI system's update; dt is real or game time as chosen.
  void Advance(float unscaledDt, float scaledDt);

 protected:
  // value is the eased, curved factor (may leave 0..1 with a curve).
  virtual void Apply(float value) = 0;
  void OnActivate() override { started_ = false; }

 private:
  float Shape(float factor) const;
  float factor_ = 0;
  bool forward_ = true;
  bool started_ = false;
  float delayLeft_ = 0;
};

}  // namespace tv
