/*
 * Pins one side of a widget to the facing edge of a target once the gap between them shrinks to
 * the margin. OnCreate records that side's anchor and the widget's size. Adjust, run at the moment
 * SelectedRunOn names, compares both rectangles in the target's space and replaces the anchor, or
 * puts the recorded one back if the widget has outgrown its recorded size.
 */
#include "ui/AdjustAtMinDistance.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace tv {

bool AdjustAtMinDistance::TooClose(Sides side, const UiRect& w, const UiRect& t, float margin) {
  // With the widget's left at 55, the target's right at 50 and a margin of 10, the gap of 5 is too
  // close. A gap equal to the margin also counts.
  switch (side) {
    case Sides::Left: return w.Left - t.Right <= margin;
    case Sides::Right: return t.Left - w.Right <= margin;
    case Sides::Top: return t.Bottom - w.Top <= margin;
    case Sides::Bottom: return w.Bottom - t.Top <= margin;
  }
  return false;
}

Anchor& AdjustAtMinDistance::SideAnchor(Widget& w) const {
  switch (SelfSideToAdjust) {
    case Sides::Left: return w.LeftAnchor;
    case Sides::Right: return w.RightAnchor;
    case Sides::Top: return w.TopAnchor;
    case Sides::Bottom: return w.BottomAnchor;
  }
  return w.LeftAnchor;
}

void AdjustAtMinDistance::OnCreate() {
  if (!SelfWidget) SelfWidget = GetGameObject().GetComponent<Widget>();
  if (Widget* w = SelfWidget.Get()) {
    initialAnchor_ = SideAnchor(*w);
    initialWidth_ = w->Width();
    initialHeight_ = w->Height();
    remembered_ = true;
  }
  if (SelectedRunOn == RunOn::Create) Adjust();
}

void AdjustAtMinDistance::OnFirstFrame() {
  if (SelectedRunOn == RunOn::FirstFrame) Adjust();
}
void AdjustAtMinDistance::OnActivate() {
  if (SelectedRunOn == RunOn::Activate) Adjust();
}
void AdjustAtMinDistance::OnFrame() {
  if (SelectedRunOn == RunOn::EveryFrame) Adjust();
}

void AdjustAtMinDistance::Adjust() {
  Widget* w = SelfWidget.Get();
  Widget* target = TargetWidget.Get();
  if (!w || !target) return;
  // OnCreate sets remembered_ before it calls Adjust, so this late call cannot recurse.
  if (!remembered_) OnCreate();
  Anchor& side = SideAnchor(*w);
  if (w->Width() > initialWidth_ || w->Height() > initialHeight_) {
    side = initialAnchor_;
    w->UpdateAnchors();
    return;
  }
  const UiRect mine = w->RectIn(&target->GetTransform());
  const Vector2 p = target->PivotOffset();
  const UiRect edges{std::round(-p.x * target->Width()), std::round(-p.y * target->Height()),
                     std::round((1 - p.x) * target->Width()), std::round((1 - p.y) * target->Height())};
  if (!TooClose(SelfSideToAdjust, mine, edges, MarginDistance)) return;
  const int margin = static_cast<int>(std::lround(MarginDistance));
  switch (SelfSideToAdjust) {
    // Relative 1 is the target's right or top edge, 0 its left or bottom; the margin's sign points
    // away from the target.
    case Sides::Left: side.Set(&target->GetGameObject(), 1, margin); break;
    case Sides::Right: side.Set(&target->GetGameObject(), 0, -margin); break;
    case Sides::Top: side.Set(&target->GetGameObject(), 0, -margin); break;
    case Sides::Bottom: side.Set(&target->GetGameObject(), 1, margin); break;
  }
  w->UpdateAnchors();
}

}  // namespace tv
