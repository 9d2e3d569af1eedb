/*
 * Places a touch box in world space for the hit test and decides whether its object takes pointer
 * input.
 */
#include "platform/widgets/TouchArea.h"

#include "platform/widgets/PointerEvent.h"
#include "platform/widgets/Widget.h"

namespace tv {

std::array<Vector3, 4> TouchArea::WorldCorners() const {
  const Transform& t = GetTransform();
  float l, b, r, tp;
  // Only an exactly zero Size borrows the widget's rectangle; Offset then shifts that rectangle.
  if (Size.x == 0 && Size.y == 0) {
    if (auto* w = GetGameObject().GetComponent<Widget>()) {
      UiRect rc = w->LocalRect();
      l = rc.Left + Offset.x;
      r = rc.Right + Offset.x;
      b = rc.Bottom + Offset.y;
      tp = rc.Top + Offset.y;
    } else {
      // With no widget either, the box is a single point, which the hit test does not count as
      // inside.
      l = r = Offset.x;
      b = tp = Offset.y;
    }
  } else {
    l = Offset.x - Size.x * 0.5f;
    r = Offset.x + Size.x * 0.5f;
    b = Offset.y - Size.y * 0.5f;
    tp = Offset.y + Size.y * 0.5f;
  }
  // The corners go round the box, since the hit test joins neighbours into edges.
  return {t.TransformPoint({l, b, 0}), t.TransformPoint({l, tp, 0}), t.TransformPoint({r, tp, 0}),
          t.TransformPoint({r, b, 0})};
}

bool TouchArea::CanReceive() const {
  if (!IsActiveAndEnabled()) return false;
  for (auto& c : GetGameObject().Components()) {
    if (c->IsBeingDestroyed()) continue;
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && !w->Enabled()) return false;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && !h->AcceptsPointer()) return false;
  }
  return true;
}

}  // namespace tv
