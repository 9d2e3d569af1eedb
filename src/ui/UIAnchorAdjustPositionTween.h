#pragma once
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"
#include "platform/widgets/Widget.h"

namespace tv {

class TweenPosition;

// Slides a widget in from just outside one edge of its UI root and back out again. Every screen
// transition is made of these. The widget is invisible (alpha 0) until its first slide starts,
// so a screen never flashes at its resting place for a frame before sliding.
class UIAnchorAdjustPositionTween : public Component {
 public:
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  Edge TweenInEdge = Edge::Bottom;
  Ref<Widget> SelfWidget;
  Ref<TweenPosition> SelfPosTween;
  bool HasInitCompleted = false;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  // Slides in (forward) or out; the first play measures the start first and waits a frame end.
  void PlayTween(bool PlayForward);
  // Measures where the slide starts (just outside the root on TweenInEdge) and ends (the
  // widget's laid-out place) and puts the widget at the start.
  void Init();
  // A slide was asked for and has not finished (also while the first play waits to measure).
  bool IsPlaying() const;

  // The start of a slide: `local` moved so that `widget` (a rectangle in the root's space) lies
  // just outside `panel` on `edge`. Rounded to whole units.
  static Vector3 SlideStart(Edge edge, Vector3 local, const UiRect& widget, const UiRect& panel);

 private:
  Task Play(bool forward);
  bool waitingToStart_ = false;
  Vector2 measuredRoot_{};
};

}  // namespace tv
