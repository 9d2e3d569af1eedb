/*
 * Works out where a UI rectangle lies from its node's transform, pivot and size, and moves or
 * stretches it to follow its anchor targets. Setters leave the heavier work for later: they mark
 * the geometry dirty, raise the rect version or set a pending flag, which Geometry() and the next
 * layout pass pick up. In a pass, RunLayout calls EvaluateAnchors, which brings the targets up to
 * date, compares a snapshot of its inputs with the previous one and runs ApplyAnchors if they
 * differ. Pass numbers come from one counter shared by all widgets, so a widget reached along
 * several routes is evaluated once per pass.
 */
#include "platform/widgets/Widget.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

namespace {
// Raised before it is handed out, so the first pass is number 2 and cannot match the 0 a new
// widget holds in layoutPass_.
uint64_t gLayoutPass = 1;

Vector3 ToSpace(const Transform* space, const Vector3& world) {
  return space ? space->InverseTransformPoint(world) : world;
}
}  // namespace

uint64_t Widget::NewLayoutPass() { return ++gLayoutPass; }

// Walks the parents on each call and caches nothing: 0.5 under a parent of 0.5 gives 0.25. A
// disabled widget above still contributes its alpha, since only its presence is tested.
float Widget::FinalAlpha() const {
  float a = color_.a;
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (auto* w = t->GetGameObject().GetComponent<Widget>()) a *= w->color_.a;
  return a;
}

void Widget::SetSize(float w, float h) {
  if (!std::isfinite(w)) w = 0;
  if (!std::isfinite(h)) h = 0;
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  // Compared after clamping, so a repeated size, or -5 on a widget already 0 wide, causes no
  // rebuild, no new version and no OnSizeChanged call.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  geometryDirty_ = true;
  ++rectVersion_;
  OnSizeChanged();
}

Vector2 Widget::PivotOffset(Pivot p) {
  switch (p) {
    case Pivot::TopLeft: return {0, 1};
    case Pivot::Top: return {0.5f, 1};
    case Pivot::TopRight: return {1, 1};
    case Pivot::Left: return {0, 0.5f};
    case Pivot::Center: return {0.5f, 0.5f};
    case Pivot::Right: return {1, 0.5f};
    case Pivot::BottomLeft: return {0, 0};
    case Pivot::Bottom: return {0.5f, 0};
    case Pivot::BottomRight: return {1, 0};
  }
  return {0.5f, 0.5f};
}

void Widget::SetPivot(Pivot p) {
  if (p == pivot_) return;
  Vector2 before = PivotOffset(pivot_), after = PivotOffset(p);
  Transform& t = GetTransform();
  Vector3 scale = t.LocalScale();
  // The way from the old pivot point to the new one, scaled and then rotated into the parent's
  // space. Going from Center to Left on an unscaled, unrotated widget 100 wide gives (0 - 0.5) *
  // 100 = -50, so the node moves 50 left and the rectangle stays put.
  Vector3 shift((after.x - before.x) * width_ * scale.x, (after.y - before.y) * height_ * scale.y, 0);
  t.SetLocalPosition(t.LocalPosition() + t.LocalRotation() * shift);
  pivot_ = p;
  geometryDirty_ = true;
  ++rectVersion_;
}

void Widget::SetRawPivot(Pivot p) {
  if (p == pivot_) return;
  pivot_ = p;
  geometryDirty_ = true;
  // The rectangle has moved although the node has not, so the pose version alone would not tell
  // widgets anchored to this one.
  ++rectVersion_;
}

UiRect Widget::LocalRect() const {
  Vector2 o = PivotOffset();
  UiRect r;
  // The pivot is the local origin: 100 by 100 with Center spans -50 to 50 on both axes, with
  // TopLeft 0 to 100 across and -100 to 0 upwards.
  r.Left = -o.x * width_;
  r.Bottom = -o.y * height_;
  r.Right = r.Left + width_;
  r.Top = r.Bottom + height_;
  return r;
}

std::array<Vector3, 4> Widget::LocalCorners() const {
  UiRect r = LocalRect();
  return {Vector3(r.Left, r.Bottom, 0), Vector3(r.Left, r.Top, 0), Vector3(r.Right, r.Top, 0),
          Vector3(r.Right, r.Bottom, 0)};
}

std::array<Vector3, 4> Widget::WorldCorners() const {
  auto c = LocalCorners();
  const Transform& t = GetTransform();
  for (auto& p : c) p = t.TransformPoint(p);
  return c;
}

std::array<Vector3, 4> Widget::GetSides(const Transform* relativeTo) const {
  auto c = WorldCorners();
  std::array<Vector3, 4> s = {(c[0] + c[1]) * 0.5f, (c[1] + c[2]) * 0.5f, (c[2] + c[3]) * 0.5f, (c[3] + c[0]) * 0.5f};
  for (auto& p : s) p = ToSpace(relativeTo, p);
  return s;
}

UiRect Widget::RectIn(const Transform* space) const {
  auto c = WorldCorners();
  UiRect r = UiRect::Nothing();
  // The space's inverse is the transform's own, kept until it moves.
  const Matrix4x4* toSpace = space ? &space->WorldToLocalMatrix() : nullptr;
  // All four corners are needed, because under rotation two opposite ones no longer bound the
  // rectangle.
  for (auto& w : c) {
    Vector3 p = toSpace ? toSpace->MultiplyPoint3x4(w) : w;
    r.Encapsulate(p.x, p.y);
  }
  return r;
}

void Widget::SetAnchor(const AnchorDef& def) {
  GameObject* target = def.target;
  // The parent is needed only when some side is set; an empty definition goes straight on and
  // frees all four sides.
  if (!target && def.IsSet()) {
    const Transform* parent = GetTransform().Parent();
    TV_ERR_FAIL_COND_MSG(!parent, "Widget \"" + GetGameObject().Name() + "\" has no parent to anchor to");
    target = &parent->GetGameObject();
  }
  auto side = [target](Anchor& a, const AnchorSide& d) {
    if (d.set)
      a.Set(target, d.rel, d.abs);
    else
      a = {};
  };
  side(LeftAnchor, def.left);
  side(BottomAnchor, def.bottom);
  side(RightAnchor, def.right);
  side(TopAnchor, def.top);
  // Makes the next layout evaluate even a widget in OnEnable mode, which otherwise ignores changed
  // anchors.
  enableLayoutPending_ = true;
}

void Widget::ResetAnchors() {
  LeftAnchor = {};
  BottomAnchor = {};
  RightAnchor = {};
  TopAnchor = {};
}

void Widget::SetAnchorOffsets(int left, int bottom, int right, int top) {
  LeftAnchor.Absolute = left;
  BottomAnchor.Absolute = bottom;
  RightAnchor.Absolute = right;
  TopAnchor.Absolute = top;
  enableLayoutPending_ = true;
}

void Widget::UpdateAnchors() {
  // A fresh pass number gets past the once-per-pass check, and forcing gets past the
  // unchanged-inputs check.
  EvaluateAnchors(NewLayoutPass(), true);
  enableLayoutPending_ = false;
}

void Widget::RunLayout(uint64_t pass) {
  if (!IsAnchored()) {
    enableLayoutPending_ = false;
    return;
  }
  // The pending flag serves as both trigger and force. It is cleared below, so an OnEnable widget
  // is evaluated once per request or activation.
  if (UpdateMode == AnchorUpdate::OnUpdate || enableLayoutPending_) EvaluateAnchors(pass, enableLayoutPending_);
  enableLayoutPending_ = false;
}

void Widget::OnActivate() { enableLayoutPending_ = true; }

Panel* Widget::GetPanel() const {
  // Starts at the widget's own node, so a panel on the same object counts; the test against this
  // keeps a panel from finding itself.
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* p = t->GetGameObject().GetComponent<Panel>(); p && p != this) return p;
  return nullptr;
}

UiRoot* Widget::GetRoot() const { return UiRoot::Of(GetTransform()); }

const WidgetGeometry& Widget::Geometry() {
  if (geometryDirty_) {
    geometry_.Clear();
    OnFill(geometry_);
    // Cleared after OnFill, so a change marked from inside OnFill does not cause another rebuild.
    geometryDirty_ = false;
  }
  return geometry_;
}

Widget::AnchorInputs Widget::ReadAnchorInputs(Widget* const targets[4]) const {
  AnchorInputs in;
  in.Pose = GetTransform().PoseVersion();  // grows with the parent's moves too
  in.Rect = rectVersion_;
  const Anchor* anchors[4] = {&LeftAnchor, &RightAnchor, &BottomAnchor, &TopAnchor};
  for (int i = 0; i < 4; ++i) {
    AnchorInputs::Side& side = in.Sides[i];
    const GameObject* target = anchors[i]->Target.Get();
    side.Target = target;
    side.Relative = anchors[i]->Relative;
    side.Absolute = anchors[i]->Absolute;
    if (!target) continue;
    side.TargetPose = target->GetTransform().PoseVersion();
    // The widget is looked at before the root, the same precedence ApplyAnchors uses, so the
    // snapshot holds what the evaluation really reads.
    if (const Widget* w = targets[i]) {
      side.TargetWidget = w;
      side.TargetRect = w->rectVersion_;
    } else if (auto* root = target->GetComponent<UiRoot>()) {
      side.RootWidth = root->WindowWidth();
      side.RootHeight = root->WindowHeight();
      side.RootManualHeight = root->ManualHeight;
    }
  }
  return in;
}

void Widget::EvaluateAnchors(uint64_t pass, bool force) {
  if (layoutPass_ == pass) return;
  // Set before the targets are visited, which ends cycles: if A hangs from B and B from A, the
  // inner call on A returns at once and B uses A's current rectangle.
  layoutPass_ = pass;
  if (!IsAnchored()) return;
  // Widgets this one hangs from come first (in the order the sides are read below).
  const Anchor* anchors[4] = {&LeftAnchor, &RightAnchor, &BottomAnchor, &TopAnchor};
  Widget* targets[4] = {};
  bool selfTarget = false;
  for (int i = 0; i < 4; ++i) {
    GameObject* target = anchors[i]->Target.Get();
    Widget* w = targets[i] = target ? target->GetComponent<Widget>() : nullptr;
    if (w == this) selfTarget = true;
    if (w && w != this && w->IsAnchored() && (w->UpdateMode == AnchorUpdate::OnUpdate || w->enableLayoutPending_))
      w->EvaluateAnchors(pass, w->enableLayoutPending_);
  }
  // Read after the targets were evaluated, so their moves in this pass already show in the
  // versions.
  AnchorInputs in = ReadAnchorInputs(targets);
  // A widget anchored to itself is not skipped, because each evaluation can change its own input:
  // a left side at its own left edge plus 5 moves on by 5 each time.
  if (!force && !selfTarget && anchorInputsKnown_ && in == anchorInputs_) return;
  ApplyAnchors(pass);
  // What the evaluation itself moved.
  in.Pose = GetTransform().PoseVersion();
  // Taken again after the move, or the widget's own change would look like a new input in the next
  // pass. Target poses are reread too, since a target below this widget moves along with it.
  in.Rect = rectVersion_;
  for (int i = 0; i < 4; ++i)
    if (const GameObject* target = anchors[i]->Target.Get())
      in.Sides[i].TargetPose = target->GetTransform().PoseVersion();
  anchorInputs_ = in;
  anchorInputsKnown_ = true;
}

void Widget::ApplyAnchors(uint64_t pass) {
  Transform& self = GetTransform();
  const Transform* space = self.Parent();

  // Where the target's extent lies in the parent's space.
  auto targetRect = [&](GameObject* target, UiRect& r) {
    if (auto* w = target->GetComponent<Widget>()) {
      if (w != this && w->IsAnchored() && (w->UpdateMode == AnchorUpdate::OnUpdate || w->enableLayoutPending_))
        w->EvaluateAnchors(pass, w->enableLayoutPending_);
      r = w->RectIn(space);
      return;
    }
    if (auto* root = target->GetComponent<UiRoot>()) {
      auto c = root->WorldCorners();
      Vector3 a = ToSpace(space, c[0]), b = ToSpace(space, c[2]);
      r = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      return;
    }
    Vector3 p = ToSpace(space, target->GetTransform().Position());
    r = {p.x, p.y, p.x, p.y};
  };
  auto sideValue = [&](const Anchor& a, bool horizontal, float& out) {
    GameObject* target = a.Target.Get();
    if (!target) return false;
    UiRect r;
    targetRect(target, r);
    float lo = horizontal ? r.Left : r.Bottom, hi = horizontal ? r.Right : r.Top;
    // With a target from 0 to 200, Relative 0.5 and Absolute 10 give 0 + 200 * 0.5 + 10 = 110. A
    // result that is not finite makes the side count as free.
    out = lo + (hi - lo) * a.Relative + static_cast<float>(a.Absolute);
    return std::isfinite(out);
  };

  Vector3 pos = self.LocalPosition();
  Vector2 piv = PivotOffset();
  float w = width_, h = height_;
  float l = 0, r = 0, b = 0, t = 0;
  bool hasL = sideValue(LeftAnchor, true, l), hasR = sideValue(RightAnchor, true, r);
  bool hasB = sideValue(BottomAnchor, false, b), hasT = sideValue(TopAnchor, false, t);
  // Sides at 20 and 220 give a width of 200 and, with a centred pivot, a position of 20 + 0.5 *
  // 200 = 120.
  if (hasL && hasR) {
    if (r < l) r = l;  // a crossed pair collapses to zero width rather than a negative one
    w = r - l;
    pos.x = l + piv.x * w;
  } else if (hasL) {
    pos.x = l + piv.x * w;
  } else if (hasR) {
    // The right side alone keeps the width: at 300 with width 100 and a centred pivot the node
    // goes to 300 - 0.5 * 100 = 250.
    pos.x = r - (1 - piv.x) * w;
  }
  if (hasB && hasT) {
    if (t < b) t = b;
    h = t - b;
    pos.y = b + piv.y * h;
  } else if (hasB) {
    pos.y = b + piv.y * h;
  } else if (hasT) {
    pos.y = t - (1 - piv.y) * h;
  }
  if (pos != self.LocalPosition()) self.SetLocalPosition(pos);
  SetSize(w, h);
}

}  // namespace tv
