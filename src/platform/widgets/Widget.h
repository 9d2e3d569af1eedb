#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/core/Color.h"
#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/WidgetGeometry.h"

namespace tv {

class Panel;
class UiRoot;

// An axis-aligned rectangle in some node's space (UI units, y up).
struct UiRect {
  float Left = 0, Bottom = 0, Right = 0, Top = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Top - Bottom; }
  Vector2 Center() const { return {(Left + Right) * 0.5f, (Bottom + Top) * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= Left && p.x <= Right && p.y >= Bottom && p.y <= Top; }

  // Inside out, so the first Encapsulate becomes the whole rectangle.
  static UiRect Nothing() { return {Mathf::Infinity, Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity}; }
  void Encapsulate(float x, float y) {
    Left = std::min(Left, x);
    Bottom = std::min(Bottom, y);
    Right = std::max(Right, x);
    Top = std::max(Top, y);
  }
  void Encapsulate(const UiRect& o) {
    Encapsulate(o.Left, o.Bottom);
    Encapsulate(o.Right, o.Top);
  }
};

// One side's anchor: the side sits at Relative of the way across the target's extent on that
// axis (0 = the target's left / bottom edge, 1 = its right / top edge, any value allowed) plus
// Absolute units. The target is a widget, a UI root (its virtual screen) or a plain node (its
// position, where Relative has no effect).
struct Anchor {
  Ref<GameObject> Target;
  float Relative = 0;
  int Absolute = 0;
  bool IsSet() const { return static_cast<bool>(Target); }
  void Set(GameObject* target, float relative, int absolute) {
    Target = target;
    Relative = relative;
    Absolute = absolute;
  }
};

// One side of an anchor definition: rel of the way across the target's extent plus abs units.
// A side written in a definition is anchored; one left out keeps its default, free.
struct AnchorSide {
  float rel = 0;
  int abs = 0;
  bool set = true;
  static constexpr AnchorSide Free() { return {.set = false}; }
};

// Distances inside the target's edges, for AnchorDef::Fill.
struct AnchorInsets {
  int left = 0, bottom = 0, right = 0, top = 0;
};

// A widget's anchors as one value:
//   {.left = {.rel = 0, .abs = 10}, .bottom = {.rel = 1, .abs = -60}}
// anchors the left side 10 units inside the target's left edge and the bottom 60 units below its
// top edge; right and top stay free, so the widget keeps its width and height. With both sides of
// an axis the widget stretches between them. The target defaults to the widget's parent.
struct AnchorDef {
  GameObject* target = nullptr;
  AnchorSide left = AnchorSide::Free(), bottom = AnchorSide::Free(), right = AnchorSide::Free(),
             top = AnchorSide::Free();

  bool IsSet() const { return left.set || bottom.set || right.set || top.set; }
  // Stretched over the target, each side `inset` units inside its edge (negative: outside).
  static AnchorDef Fill(GameObject* target = nullptr, AnchorInsets inset = {}) {
    return {.target = target,
            .left = {.rel = 0, .abs = inset.left},
            .bottom = {.rel = 0, .abs = inset.bottom},
            .right = {.rel = 1, .abs = -inset.right},
            .top = {.rel = 1, .abs = -inset.top}};
  }
};

// The base of everything drawn by the toolkit: tint with alpha (the drawn alpha is the product
// of this alpha and every widget's above it), size in UI units, depth, pivot, anchors and the
// local geometry cache. Disabling the component hides the widget only; deactivating the object
// hides its whole subtree.
class Widget : public Component {
 public:
  enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
  enum class AnchorUpdate { OnUpdate, OnEnable };

  Widget() = default;

  // Colour and alpha.
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  // Own alpha times the alpha of every widget above in the tree.
  float FinalAlpha() const;

  // Size and depth.
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetWidth(float w) { SetSize(w, height_); }
  void SetHeight(float h) { SetSize(width_, h); }
  void SetSize(float w, float h);
  int Depth() const { return depth_; }
  void SetDepth(int d) { depth_ = d; }

  // The pivot is the point of the rectangle that sits at the node's position. SetPivot keeps
  // the rectangle where it is on screen and moves the node; SetRawPivot keeps the node and
  // moves the rectangle.
  Pivot GetPivot() const { return pivot_; }
  void SetPivot(Pivot p);
  void SetRawPivot(Pivot p);
  // (0, 0) bottom-left .. (1, 1) top-right.
  Vector2 PivotOffset() const { return PivotOffset(pivot_); }
  static Vector2 PivotOffset(Pivot p);

  // Rebuilds the geometry at the next draw (after changing what a widget shows from outside).
  void MarkAsChanged() { geometryDirty_ = true; }
  bool IsGeometryDirty() const { return geometryDirty_; }

  // Corners: bottom-left, top-left, top-right, bottom-right.
  UiRect LocalRect() const;
  std::array<Vector3, 4> LocalCorners() const;
  std::array<Vector3, 4> WorldCorners() const;
  // Edge midpoints (left, top, right, bottom) in relativeTo's space (world when null).
  std::array<Vector3, 4> GetSides(const Transform* relativeTo) const;
  // The rectangle in another node's space (the box around the corners).
  UiRect RectIn(const Transform* space) const;

  // Anchors (see Anchor). With both sides of an axis anchored the widget is stretched between
  // them; with one, it keeps its size and follows that side.
  Anchor LeftAnchor, BottomAnchor, RightAnchor, TopAnchor;
  AnchorUpdate UpdateMode = AnchorUpdate::OnUpdate;
  bool IsAnchored() const {
    return LeftAnchor.IsSet() || RightAnchor.IsSet() || BottomAnchor.IsSet() || TopAnchor.IsSet();
  }
  // Replaces all four anchors: the sides the definition leaves out become free. A definition
  // without a target anchors to the parent object.
  void SetAnchor(const AnchorDef& def);
  void ResetAnchors();
  // The four absolute offsets at once.
  void SetAnchorOffsets(int left, int bottom, int right, int top);
  // Re-evaluates the anchors now (layout otherwise runs late in the frame).
  void UpdateAnchors();
  // Grows whenever the rectangle's size or pivot changes (anchors hanging from it look at it).
  uint64_t RectVersion() const { return rectVersion_; }

  // The panel that clips and orders this widget (the nearest one above; null when none).
  Panel* GetPanel() const;
  UiRoot* GetRoot() const;

  // Local geometry, rebuilt when dirty.
  const WidgetGeometry& Geometry();
  // Whether this widget draws in this frame (component enabled, object active).
  virtual bool Draws() const { return IsActiveAndEnabled(); }

  // Layout-pass entry (the UI system): evaluates anchors once per pass.
  void RunLayout(uint64_t pass);
  bool NeedsEnableLayout() const { return enableLayoutPending_; }
  // Asks for one more anchor evaluation in the next layout (also for OnEnable widgets).
  void RequestLayout() { enableLayoutPending_ = true; }
  static uint64_t NewLayoutPass();

 protected:
  void OnActivate() override;
  // Builds the local geometry; called only when dirty.
  virtual void OnFill(WidgetGeometry& /*g*/) {}
  virtual void OnSizeChanged() {}
  // The size the widget can take (labels clamp in some overflow modes).
  void SetSizeSilently(float w, float h) {
    width_ = w;
    height_ = h;
    geometryDirty_ = true;
    ++rectVersion_;
  }

 private:
  // Everything an anchor evaluation reads: when none of it changed, the result would be the
  // same as last time, so the evaluation is skipped.
  struct AnchorInputs {
    struct Side {
      const GameObject* Target = nullptr;
      const Widget* TargetWidget = nullptr;
      float Relative = 0;
      int Absolute = 0;
      uint64_t TargetPose = 0, TargetRect = 0;
      int RootWidth = 0, RootHeight = 0, RootManualHeight = 0;
      bool operator==(const Side&) const = default;
    };
    Side Sides[4];
    uint64_t Pose = 0, Rect = 0;
    bool operator==(const AnchorInputs&) const = default;
  };
  void EvaluateAnchors(uint64_t pass, bool force);
  void ApplyAnchors(uint64_t pass);
  AnchorInputs ReadAnchorInputs(Widget* const targets[4]) const;

  Color color_;
  float width_ = 100, height_ = 100;
  int depth_ = 0;
  Pivot pivot_ = Pivot::Center;
  bool geometryDirty_ = true;
  bool enableLayoutPending_ = true;
  uint64_t layoutPass_ = 0;
  uint64_t rectVersion_ = 1;
  AnchorInputs anchorInputs_;
  bool anchorInputsKnown_ = false;
  WidgetGeometry geometry_;
};

}  // namespace tv
