#pragma once
#include <functional>

#include "platform/widgets/CallbackList.h"
#include "platform/widgets/PointerEvent.h"
#include "platform/widgets/Widget.h"

namespace tv {

class ScrollBar;

// Sits on a panel (usually clipping) and moves its Content child when dragged, on the panel
// itself (a touch area is added when it has none) or on anything below it that takes touches.
// After a release the content keeps its momentum, then springs back inside the panel. Linked
// scroll bars show and set the position.
class ScrollView : public Component, public PointerHandler {
 public:
  enum class Movement { Horizontal, Vertical, Unrestricted };
  enum class DragEffect { None, Momentum, MomentumAndSpring };

  Ref<GameObject> Content;  // default: the first child
  Movement Motion = Movement::Horizontal;
  DragEffect Effect = DragEffect::MomentumAndSpring;
  bool RestrictWithinPanel = true;
  float MomentumAmount = 35;  // how far a flick carries
  float SpringBackStrength = 13;

  CallbackList<> OnDragStarted;
  CallbackList<> OnDragFinished;
  CallbackList<> OnMoved;

  void SetHorizontalScrollBar(ScrollBar* bar);
  void SetVerticalScrollBar(ScrollBar* bar);
  ScrollBar* HorizontalScrollBar() const { return hBar_.Get(); }
  ScrollBar* VerticalScrollBar() const { return vBar_.Get(); }

  bool IsDragging() const { return dragging_; }
  // The panel's view and the content's extent, both in the panel's local space.
  UiRect ViewRect() const;
  UiRect ContentBounds() const;
  // Scroll position: 0 at the left / top end, 1 at the right / bottom end, per axis.
  Vector2 DragAmount() const;
  void SetDragAmount(float x, float y);
  // Moves the content by units in the panel's space (only along the movement axes).
  void MoveRelative(Vector2 units);
  // The offset that would bring the content back inside the view.
  Vector2 ConstrainOffset() const;
  void RestrictWithinBounds(bool instant);
  // Springs the content to a local position; FLT_MAX strength (or more) jumps now. onArrive
  // runs in the UI update after arrival (never inside this call). A new spring or a drag
  // cancels the previous one without calling it.
  void SpringTo(const Vector3& contentLocal, float strength, std::function<void()> onArrive);
  bool IsSpringing() const { return springing_; }
  // Dragged, coasting or springing.
  bool IsMoving() const { return dragging_ || springing_ || velocity_.SqrMagnitude() > 0; }
  void UpdateScrollBars();
  GameObject* GetContent() const;

  // The UI system's update.
  void Advance(float dt);

  void OnPointerPress(bool pressed, const PointerInfo& p) override;
  void OnPointerDragStart(const PointerInfo& p) override;
  void OnPointerDrag(Vector2 delta, const PointerInfo& p) override;
  void OnPointerDragEnd(const PointerInfo& p) override;

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  // The scroll position for these rectangles, so a caller that has them skips a second search.
  static Vector2 DragAmount(const UiRect& view, const UiRect& content);
  Vector2 Mask(Vector2 v) const;
  void MoveContentTo(const Vector3& local);
  void Subscribe(Ref<ScrollBar>& bar, ScrollBar* next, uint64_t& id, bool horizontal);

  Ref<ScrollBar> hBar_, vBar_;
  uint64_t hBarId_ = 0, vBarId_ = 0;
  bool updatingBars_ = false;
  bool dragging_ = false;
  bool movedThisFrame_ = false;
  Vector2 velocity_;  // units per second
  bool springing_ = false;
  Vector3 springTarget_;
  float springStrength_ = 0;
  std::function<void()> onArrive_;
  bool arrivePending_ = false;
};

}  // namespace tv
