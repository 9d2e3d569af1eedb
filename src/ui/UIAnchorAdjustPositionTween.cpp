/*
 * Measures the two ends of a widget's slide and plays its position tween between them. The first
 * PlayTween only starts Play, which runs Init, waits for the end of the frame and calls PlayTween
 * again. Later plays reuse the measured ends unless the root has changed size under an anchored
 * widget.
 */
#include "ui/UIAnchorAdjustPositionTween.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

void UIAnchorAdjustPositionTween::OnCreate() {
  // ScreenTweenHandler skips a tween that is not active, so no slide would raise the alpha; such a
  // widget starts visible.
  if (Widget* w = SelfWidget.Get()) w->SetAlpha(IsActiveAndEnabled() ? 0.0f : 1.0f);
}

void UIAnchorAdjustPositionTween::OnActivate() {
  if (Widget* w = SelfWidget.Get()) w->SetAlpha(0);
}

void UIAnchorAdjustPositionTween::OnDeactivate() {
  waitingToStart_ = false;  // the object's tasks stop with it
  if (Widget* w = SelfWidget.Get()) w->SetAlpha(0);
}

bool UIAnchorAdjustPositionTween::IsPlaying() const {
  const TweenPosition* t = SelfPosTween.Get();
  // The wait before the first slide counts as playing; otherwise ScreenTweenHandler::OnFrame would
  // take the tween for finished.
  return waitingToStart_ || (t && t->IsRunning());
}

Vector3 UIAnchorAdjustPositionTween::SlideStart(Edge edge, Vector3 local, const UiRect& widget, const UiRect& panel) {
  Vector3 p = local;
  switch (edge) {
    // With a panel from -400 to 400 and a widget from -100 to 100 at x 0, this gives 0 - 300 - 200
    // = -500, so the widget spans -600 to -400 and just touches the panel's left edge.
    case Edge::Left: p.x = local.x + (panel.Left - widget.Left) - widget.Width(); break;
    case Edge::Right: p.x = local.x + (panel.Right - widget.Right) + widget.Width(); break;
    case Edge::Top: p.y = local.y + (panel.Top - widget.Top) + widget.Height(); break;
    case Edge::Bottom: p.y = local.y + (panel.Bottom - widget.Bottom) - widget.Height(); break;
  }
  return {std::round(p.x), std::round(p.y), local.z};
}

void UIAnchorAdjustPositionTween::Init() {
  Widget* w = SelfWidget.Get();
  TweenPosition* tween = SelfPosTween.Get();
  TV_ERR_FAIL_COND_MSG(
      !w || !tween, "UIAnchorAdjustPositionTween on \"" + GetGameObject().Name() + "\": no SelfWidget or SelfPosTween");
  UiRoot* root = w->GetRoot();
  TV_ERR_FAIL_COND_MSG(!root, "UIAnchorAdjustPositionTween on \"" + GetGameObject().Name() + "\": not under a UI root");
  w->UpdateAnchors();
  const Transform* rootSpace = &root->GetTransform();
  const auto corners = root->LocalCorners();
  const UiRect panel{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
  // Read after the anchors are settled and before the reset below moves the widget, so this is its
  // resting place.
  const Vector3 local = w->GetTransform().LocalPosition();
  tween->From = SlideStart(TweenInEdge, local, w->RectIn(rootSpace), panel);
  tween->To = local;
  tween->ResetToBeginning();
  measuredRoot_ = {root->VirtualWidth(), root->VirtualHeight()};
  HasInitCompleted = true;
}

void UIAnchorAdjustPositionTween::PlayTween(bool PlayForward) {
  if (!HasInitCompleted) {
    waitingToStart_ = true;
    StartTask(Play(PlayForward));
    return;
  }
  Widget* w = SelfWidget.Get();
  TweenPosition* tween = SelfPosTween.Get();
  TV_ERR_FAIL_COND_MSG(
      !w || !tween, "UIAnchorAdjustPositionTween on \"" + GetGameObject().Name() + "\": no SelfWidget or SelfPosTween");
  // A window that changed size moves an anchored widget's resting place: measure again.
  const UiRoot* root = w->GetRoot();
  if (w->IsAnchored() && root && Vector2(root->VirtualWidth(), root->VirtualHeight()) != measuredRoot_) {
    // Init rewinds the tween, so its progress is kept and put back. A screen at rest has factor 1
    // and stays at the new To, ready to slide out from there.
    const float factor = tween->Factor();
    Init();
    tween->Sample(factor);
  } else if (w->NeedsEnableLayout()) {
    // The screen was just switched on: settle its anchors now, so the layout of this frame
    // does not put the widget back at its resting place over the slide.
    w->UpdateAnchors();
  }
  tween->Sample(tween->Factor());
  tween->Play(PlayForward);
  w->SetAlpha(1);
}

Task UIAnchorAdjustPositionTween::Play(bool forward) {
  Init();
  co_await EndOfFrame{};
  // Cleared even if Init failed, so that IsPlaying does not hold up the screen stack.
  waitingToStart_ = false;
  if (!HasInitCompleted) co_return;  // logged by Init
  PlayTween(forward);
}

}  // namespace tv
