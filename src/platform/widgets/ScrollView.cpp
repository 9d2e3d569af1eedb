/*
 * Moves a content object behind a view rectangle by drags, flings, springs and scroll bars. Bounds
 * are measured in the view's local space with y up, and scroll fractions run from 0 at the left
 * and top to 1 at the right and bottom. Drag events move the content and build up velocity_;
 * Advance, given the elapsed time, then plays out a spring or else the remaining velocity.
 * Position changes go through MoveContentTo, which refreshes the bars and raises OnMoved.
 */
#include "platform/widgets/ScrollView.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

void ScrollView::OnCreate() {
  if (!GetGameObject().GetComponent<TouchArea>()) GetGameObject().AddComponent<TouchArea>();
}

GameObject* ScrollView::GetContent() const {
  if (Content) return Content.Get();
  const Transform& t = GetTransform();
  return t.ChildCount() > 0 ? &t.GetChild(0)->GetGameObject() : nullptr;
}

// An id of 0 means no subscription. While the view is inactive only the bar is stored, and
// OnActivate calls this again with the same bar to add the listener.
void ScrollView::Subscribe(Ref<ScrollBar>& bar, ScrollBar* next, uint64_t& id, bool horizontal) {
  if (bar && id) bar->OnChange.Remove(id);
  id = 0;
  bar = next;
  if (!bar || !IsActiveAndEnabled()) return;
  Ref<ScrollView> self(this);
  id = bar->OnChange.Add([self, horizontal](float v) {
    ScrollView* s = self.Get();
    if (!s || s->updatingBars_) return;
    Vector2 d = s->DragAmount();
    if (horizontal)
      s->SetDragAmount(v, d.y);
    else
      s->SetDragAmount(d.x, v);
  });
}

void ScrollView::SetHorizontalScrollBar(ScrollBar* bar) { Subscribe(hBar_, bar, hBarId_, true); }
void ScrollView::SetVerticalScrollBar(ScrollBar* bar) { Subscribe(vBar_, bar, vBarId_, false); }

void ScrollView::OnActivate() {
  Subscribe(hBar_, hBar_.Get(), hBarId_, true);
  Subscribe(vBar_, vBar_.Get(), vBarId_, false);
}

void ScrollView::OnDeactivate() {
  if (hBar_ && hBarId_) hBar_->OnChange.Remove(hBarId_);
  if (vBar_ && vBarId_) vBar_->OnChange.Remove(vBarId_);
  hBarId_ = vBarId_ = 0;
  dragging_ = false;
  velocity_ = {};
}

UiRect ScrollView::ViewRect() const {
  if (auto* w = GetGameObject().GetComponent<Widget>()) return w->LocalRect();
  return {};
}

UiRect ScrollView::ContentBounds() const {
  GameObject* content = GetContent();
  const Transform* space = &GetTransform();
  if (!content) return {};
  bool any = false;
  UiRect b = UiRect::Nothing();
  for (Widget* w : content->GetComponentsInChildren<Widget>()) {
    if (!w->Draws()) continue;
    b.Encapsulate(w->RectIn(space));
    any = true;
  }
  // With no drawing widget the bounds are a single point at the content's origin, so callers still
  // get a usable position.
  if (!any) {
    Vector3 p = space->InverseTransformPoint(content->GetTransform().Position());
    return {p.x, p.y, p.x, p.y};
  }
  return b;
}

Vector2 ScrollView::Mask(Vector2 v) const {
  if (Motion == Movement::Horizontal) v.y = 0;
  if (Motion == Movement::Vertical) v.x = 0;
  return v;
}

void ScrollView::MoveContentTo(const Vector3& local) {
  GameObject* content = GetContent();
  if (!content) return;
  if (content->GetTransform().LocalPosition() == local) return;
  content->GetTransform().SetLocalPosition(local);
  UpdateScrollBars();
  OnMoved.Invoke();
}

void ScrollView::MoveRelative(Vector2 units) {
  GameObject* content = GetContent();
  if (!content) return;
  units = Mask(units);
  Transform& ct = content->GetTransform();
  // The offset is in the view's own units; going through world space carries it into the content's
  // parent space even if that is scaled or turned differently.
  Vector3 world = GetTransform().TransformVector({units.x, units.y, 0});
  Vector3 delta = ct.Parent() ? ct.Parent()->InverseTransformVector(world) : world;
  MoveContentTo(ct.LocalPosition() + delta);
}

Vector2 ScrollView::DragAmount() const { return DragAmount(ViewRect(), ContentBounds()); }

Vector2 ScrollView::DragAmount(const UiRect& v, const UiRect& b) {
  Vector2 d;
  // A view from 0 to 100 over content from -50 to 250 gives 50 / 200 = 0.25. Content that fits
  // gives 0.
  if (b.Width() > v.Width()) d.x = Mathf::Clamp01((v.Left - b.Left) / (b.Width() - v.Width()));
  if (b.Height() > v.Height()) d.y = Mathf::Clamp01((b.Top - v.Top) / (b.Height() - v.Height()));
  return d;
}

void ScrollView::SetDragAmount(float x, float y) {
  springing_ = false;
  velocity_ = {};
  UiRect v = ViewRect(), b = ContentBounds();
  Vector2 shift;
  x = std::isfinite(x) ? Mathf::Clamp01(x) : 0;
  y = std::isfinite(y) ? Mathf::Clamp01(y) : 0;
  // The inverse of DragAmount: 0.25 in its example puts the content's left at -50. Content that
  // fits lines up at the left and top.
  if (b.Width() > v.Width())
    shift.x = (v.Left - x * (b.Width() - v.Width())) - b.Left;
  else
    shift.x = v.Left - b.Left;
  if (b.Height() > v.Height())
    shift.y = (v.Top + y * (b.Height() - v.Height())) - b.Top;
  else
    shift.y = v.Top - b.Top;
  MoveRelative(shift);
}

Vector2 ScrollView::ConstrainOffset() const {
  UiRect v = ViewRect(), b = ContentBounds();
  Vector2 o;
  // Content that fits is pulled to the left edge; larger content moves only if it leaves a gap, so
  // a right edge at 80 in a view ending at 100 gives +20.
  if (b.Width() <= v.Width())
    o.x = v.Left - b.Left;
  else if (b.Left > v.Left)
    o.x = v.Left - b.Left;
  else if (b.Right < v.Right)
    o.x = v.Right - b.Right;
  if (b.Height() <= v.Height())
    o.y = v.Top - b.Top;
  else if (b.Top < v.Top)
    o.y = v.Top - b.Top;
  else if (b.Bottom > v.Bottom)
    o.y = v.Bottom - b.Bottom;
  return Mask(o);
}

void ScrollView::RestrictWithinBounds(bool instant) {
  GameObject* content = GetContent();
  if (!content) return;
  Vector2 o = ConstrainOffset();
  // Offsets under 0.01 units count as in place and start no spring.
  if (o.SqrMagnitude() < 1e-4f) return;
  Transform& ct = content->GetTransform();
  Vector3 world = GetTransform().TransformVector({o.x, o.y, 0});
  Vector3 delta = ct.Parent() ? ct.Parent()->InverseTransformVector(world) : world;
  SpringTo(ct.LocalPosition() + delta, instant ? Mathf::MaxValue : SpringBackStrength, nullptr);
}

void ScrollView::SpringTo(const Vector3& target, float strength, std::function<void()> onArrive) {
  velocity_ = {};
  onArrive_ = std::move(onArrive);
  arrivePending_ = false;
  // The negated test also sends NaN here. A jump still leaves onArrive to the next Advance, so it
  // runs after SpringTo has returned.
  if (!(strength < Mathf::MaxValue) || !std::isfinite(strength)) {
    springing_ = false;
    MoveContentTo(target);
    arrivePending_ = true;
    return;
  }
  springTarget_ = target;
  springStrength_ = strength > 0 ? strength : 0.001f;
  springing_ = true;
}

void ScrollView::UpdateScrollBars() {
  if (updatingBars_) return;
  // The flag makes the bar listeners ignore the SetValue calls below; otherwise their
  // SetDragAmount would cancel the running spring or fling.
  updatingBars_ = true;
  UiRect v = ViewRect(), b = ContentBounds();
  Vector2 d = DragAmount(v, b);
  if (ScrollBar* h = hBar_.Get()) {
    h->SetBarSize(b.Width() > 0 ? Mathf::Clamp01(v.Width() / b.Width()) : 1.0f);
    h->SetValue(d.x);
  }
  if (ScrollBar* vb = vBar_.Get()) {
    vb->SetBarSize(b.Height() > 0 ? Mathf::Clamp01(v.Height() / b.Height()) : 1.0f);
    vb->SetValue(d.y);
  }
  updatingBars_ = false;
}

void ScrollView::OnPointerPress(bool pressed, const PointerInfo&) {
  if (pressed) {
    // A touch stops a flick or a spring where it is.
    velocity_ = {};
    springing_ = false;
  }
}

void ScrollView::OnPointerDragStart(const PointerInfo&) {
  dragging_ = true;
  springing_ = false;
  velocity_ = {};
  OnDragStarted.Invoke();
}

void ScrollView::OnPointerDrag(Vector2 delta, const PointerInfo&) {
  if (!dragging_) return;
  UiRoot* root = UiRoot::Of(GetTransform());
  float ppu = root ? root->PixelsPerUnit() : 1.0f;
  Vector2 units = Mask(delta / ppu);
  MoveRelative(units);
  float dt = Time::UnscaledDeltaTime();
  // The newest speed counts for about two thirds, which evens out jitter: from rest, 10 units in
  // 0.02 s give 500 * 0.67 = 335.
  if (dt > 0) velocity_ = velocity_ * 0.33f + (units / dt) * 0.67f;
  movedThisFrame_ = true;
}

void ScrollView::OnPointerDragEnd(const PointerInfo&) {
  if (!dragging_) return;
  dragging_ = false;
  // A MomentumAmount of 35 passes the drag speed on unchanged.
  if (Effect == DragEffect::None)
    velocity_ = {};
  else
    velocity_ = velocity_ * (MomentumAmount / 35.0f);
  if (velocity_.SqrMagnitude() < 30.0f * 30.0f) velocity_ = {};  // a slow release is no flick
  OnDragFinished.Invoke();
  GameObject* content = GetContent();
  CenterOnChild* centre = content ? content->GetComponent<CenterOnChild>() : nullptr;
  if (!centre) centre = GetGameObject().GetComponent<CenterOnChild>();
  // An active CenterOnChild takes over from the fling, so the velocity is dropped. Otherwise the
  // spring back starts here only when no fling is left; Advance starts it once a fling has died
  // down.
  if (centre && centre->IsActiveAndEnabled()) {
    velocity_ = {};
    centre->Recenter();
  } else if (velocity_.SqrMagnitude() == 0 && Effect == DragEffect::MomentumAndSpring && RestrictWithinPanel) {
    RestrictWithinBounds(false);
  }
}

void ScrollView::Advance(float dt) {
  if (arrivePending_) {
    arrivePending_ = false;
    // Emptying onArrive_ before the call lets the callback start another SpringTo without its new
    // callback being wiped.
    auto fn = std::move(onArrive_);
    onArrive_ = nullptr;
    if (fn) fn();
  }
  if (dragging_) {
    // A finger that holds still before lifting does not fling.
    if (!movedThisFrame_ && dt > 0) velocity_ *= std::exp(-dt * 30.0f);
    movedThisFrame_ = false;
    return;
  }
  if (!(dt > 0)) return;
  GameObject* content = GetContent();
  if (!content) return;
  if (springing_) {
    Transform& ct = content->GetTransform();
    Vector3 p = ct.LocalPosition();
    // The exponential covers the same share of the distance in a given time whatever the frame
    // rate: strength 10 over 0.1 s closes about 63%.
    float k = 1.0f - std::exp(-springStrength_ * dt);
    Vector3 next = p + (springTarget_ - p) * k;
    if ((springTarget_ - next).SqrMagnitude() < 0.01f * 0.01f) {
      next = springTarget_;
      springing_ = false;
    }
    MoveContentTo(next);
    if (!springing_) {
      auto fn = std::move(onArrive_);
      onArrive_ = nullptr;
      if (fn) fn();
    }
    return;
  }
  if (velocity_.SqrMagnitude() > 0) {
    MoveRelative(velocity_ * dt);
    // Past the bounds a fling fades at three times the rate; below 1 unit per second it stops and
    // may spring back.
    bool outside = RestrictWithinPanel && ConstrainOffset().SqrMagnitude() > 1e-4f;
    velocity_ *= std::exp(-dt * (outside ? 18.0f : 6.0f));
    if (velocity_.SqrMagnitude() < 1.0f) {
      velocity_ = {};
      if (Effect == DragEffect::MomentumAndSpring && RestrictWithinPanel) RestrictWithinBounds(false);
    }
  }
}

}  // namespace tv
