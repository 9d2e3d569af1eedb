/*
 * Works out both ends of a bounce along one axis and writes them into the position tween.
 * UpdateBounds has to run before PlayTween for the tween to use them.
 */
#include "ui/SetTweenBounceBounds.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/Widget.h"

namespace tv {

void SetTweenBounceBounds::UpdateBounds() {
  Widget* w = SelfWidget.Get();
  TweenPosition* tween = PositionTween.Get();
  Widget* parent = ParentWidget.Get();
  if (!w || !tween || !parent) return;
  // With this pivot the local position is the widget's corner; adding half its size gives the
  // centre, which fits the centre pivot set at the end.
  w->SetPivot(Widget::Pivot::BottomLeft);
  w->SetAnchor(AnchorDef::Fill(&parent->GetGameObject()));
  w->UpdateAnchors();
  const Vector3 local = w->GetTransform().LocalPosition();
  const bool horizontal = SetOrientation == Orientation::Horizontal;
  OrigPosition = horizontal ? local.x : local.y;
  // A corner at -300 and a width of 400 give a half of 200, so To is -100 and From is 100.
  const float half = (horizontal ? w->Width() : w->Height()) / 2;
  Vector3 from = local, to = local;
  // The start keeps the absolute value of the authored design, as the message box expects.
  (horizontal ? from.x : from.y) = std::fabs(OrigPosition + half);
  (horizontal ? to.x : to.y) = OrigPosition + half;
  tween->From = from;
  tween->To = to;
  w->SetPivot(Widget::Pivot::Center);
}

void SetTweenBounceBounds::PlayTween() {
  if (TweenPosition* t = PositionTween.Get()) t->PlayForward();
}

}  // namespace tv
