/*
 * Works out how far scroll content must move to bring a child to the middle of the view, and
 * leaves the motion to the scroll view's spring. Positions are compared in the scroll view's local
 * space. Recenter feeds the result of NearestChild into CenterOn.
 */
#include "platform/widgets/CenterOnChild.h"

#include "platform/widgets/ScrollView.h"

namespace tv {

ScrollView* CenterOnChild::GetScrollView() const { return GetGameObject().GetComponentInParent<ScrollView>(); }

Transform* CenterOnChild::NearestChild() const {
  ScrollView* sv = GetScrollView();
  if (!sv) return nullptr;
  const Transform& panel = sv->GetTransform();
  Vector2 c = sv->ViewRect().Center();
  Transform* best = nullptr;
  float bestD = Mathf::Infinity;
  for (Transform* ch : GetTransform().Children()) {
    if (!ch->GetGameObject().ActiveInHierarchy()) continue;
    Vector3 p = panel.InverseTransformPoint(ch->Position());
    // An axis that cannot scroll is ignored, so misalignment there does not affect the choice.
    float dx = sv->Motion == ScrollView::Movement::Vertical ? 0 : p.x - c.x;
    float dy = sv->Motion == ScrollView::Movement::Horizontal ? 0 : p.y - c.y;
    float d = dx * dx + dy * dy;
    // On a tie the earlier child stays; with no active child the result is null.
    if (d < bestD) {
      bestD = d;
      best = ch;
    }
  }
  return best;
}

void CenterOnChild::Recenter() {
  if (Transform* t = NearestChild()) CenterOn(t);
}

void CenterOnChild::CenterOn(Transform* target) {
  ScrollView* sv = GetScrollView();
  GameObject* content = sv ? sv->GetContent() : nullptr;
  if (!sv || !target || !content) return;
  const Transform& panel = sv->GetTransform();
  Vector3 p = panel.InverseTransformPoint(target->Position());
  Vector2 c = sv->ViewRect().Center();
  Vector3 offset(c.x - p.x, c.y - p.y, 0);
  if (sv->Motion == ScrollView::Movement::Horizontal) offset.y = 0;
  if (sv->Motion == ScrollView::Movement::Vertical) offset.x = 0;
  Transform& ct = content->GetTransform();
  Vector3 world = panel.TransformVector(offset);
  // SpringTo gets a local position, so the offset goes from panel space through world space into
  // that of the content's parent.
  Vector3 delta = ct.Parent() ? ct.Parent()->InverseTransformVector(world) : world;
  centered_ = &target->GetGameObject();
  // The spring may finish after this component is gone, so the callback checks a Ref instead of
  // using this.
  Ref<CenterOnChild> self(this);
  sv->SpringTo(ct.LocalPosition() + delta, SpringStrength, [self] {
    if (CenterOnChild* c = self.Get()) c->OnFinished.Invoke();
  });
}

}  // namespace tv
