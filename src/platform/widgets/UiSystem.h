#pragma once
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/render/UiDrawList.h"
#include "platform/widgets/PointerEvent.h"
#include "platform/widgets/WidgetGeometry.h"

namespace tv {

class Widget;
class UiRoot;
class Panel;
class TouchArea;
class Tweener;
class SpriteAnimation;
class ScrollView;
class Table;
class ProgressBar;

// The toolkit's frame work. UI input: queued pointer samples become press, click, drag and hover
// events on the topmost touch area (panel depth, then widget depth, then tree order), or on
// what the 3D hit source reports; each pointer keeps the object it pressed until it lifts.
// UI update: tweens, sprite animations, scroll momentum and springs. Layout: anchors whose
// inputs changed and tables are laid out, once a frame: in BuildDrawList, for the window it is
// given, when a renderer draws the UI, otherwise in the render phase; BuildDrawList then
// batches every visible widget by texture and clip rectangle in draw order.
class UiSystem : public EngineSystem, public UiOverlaySource {
 public:
  UiSystem();
  ~UiSystem() override;

  // Reads the input module's pointer samples (and mouse hover) each frame by itself. Off by
  // default: the desktop app forwards the samples through InjectPointer; only one of the two
  // may feed the toolkit or every event arrives twice.
  bool UseInputSystem = false;

  // Pointer samples in window pixels (top-left origin); handled in the next UI input phase,
  // after the input module's samples of that frame when UseInputSystem is on.
  void InjectPointer(int id, PointerEvent::Phase phase, float x, float y);
  void InjectPointer(const PointerEvent& e) { pending_.push_back(e); }

  // Turns a window point into an object hit in 3D (through the game's designated camera); asked
  // when no UI touch area is under the point. The object's pointer handlers get the events.
  std::function<GameObject*(Vector2 windowPixels)> HitSource3D;
  // Pixels a pointer must travel before a press becomes a drag (and no longer a click).
  float DragThreshold = 8.0f;

  // The object a press at this point would reach (UI first, then 3D); null when none.
  GameObject* HitTest(Vector2 windowPixels);
  // The object a pointer holds, null when it is up.
  GameObject* CapturedObject(int pointerId) const;
  GameObject* HoveredObject() const { return hovered_.Get(); }

  void UiInput(Engine& e) override;
  void UiUpdate(Engine& e) override;
  void Render(Engine& e) override;
  void OnSceneChanged(Engine& e) override;
  void BuildDrawList(int windowWidth, int windowHeight, UiDrawList& out) override;
  void SetDrawnByRenderer(bool drawn) override { drawnByRenderer_ = drawn; }

  // Resolves anchors and tables for a window size (the render phase does this).
  void Layout(int windowWidth, int windowHeight);

  struct Stats {
    size_t Widgets = 0;  // widgets that drew
    size_t Batches = 0;
    size_t Vertices = 0;
  };
  const Stats& LastStats() const { return stats_; }

  // The running engine's UI system, or null.
  static UiSystem* Find();

 private:
  struct Entry {
    Ref<Widget> Item;
    Widget* Raw = nullptr;
    int Parent = -1;  // nearest entry above in the tree
    int PanelIndex = -1;
    uint32_t Order = 0;
    UiRoot* Root = nullptr;
  };
  struct TouchState {
    Ref<GameObject> Target;
    Vector2 PressPos, LastPos;
    bool Dragging = false;
  };
  void Refresh();
  void Collect(Transform& t, int parent, int panel, UiRoot* root);
  void Deliver(GameObject* target, const std::function<void(PointerHandler&)>& fn, bool bubbleToScrollView);
  void Handle(const PointerEvent& e);
  bool PanelClipContains(int panelIndex, Vector2 px) const;
  bool PanelClip(int panelIndex, int& x, int& y, int& w, int& h) const;

  std::deque<PointerEvent> pending_;
  std::map<int, TouchState> touches_;
  Ref<GameObject> hovered_;
  Vector2 lastMouse_;
  bool mouseSeen_ = false;

  Scene* scene_ = nullptr;
  uint64_t structure_ = 0;
  std::vector<Ref<UiRoot>> roots_;
  std::vector<Entry> entries_;
  std::unordered_map<const Widget*, int> entryOf_;
  std::vector<Ref<TouchArea>> touchAreas_;
  std::vector<Ref<Tweener>> tweeners_;
  std::vector<Ref<SpriteAnimation>> animations_;
  std::vector<Ref<ScrollView>> scrollViews_;
  std::vector<Ref<Table>> tables_;
  std::vector<Ref<ProgressBar>> bars_;
  int lastW_ = 0, lastH_ = 0;
  bool drawnByRenderer_ = false;

  struct DrawItem {
    int PanelDepth;
    uint32_t PanelOrder;
    int Depth;
    uint32_t Order;
    uint32_t Section;
    int EntryIndex;
  };
  struct Box {
    float X0, Y0, X1, Y1;
    void Grow(float x, float y) {
      X0 = x < X0 ? x : X0;
      Y0 = y < Y0 ? y : Y0;
      X1 = x > X1 ? x : X1;
      Y1 = y > Y1 ? y : Y1;
    }
    bool Overlaps(const Box& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
  };
  struct PendingBatch {
    UiBatch Batch;
    std::vector<uint32_t> Indices;
    Box Bounds;              // all of it
    std::vector<Box> Boxes;  // each section in it
    bool Overlaps(const Box& b) const {
      if (!Bounds.Overlaps(b)) return false;
      for (const Box& x : Boxes)
        if (x.Overlaps(b)) return true;
      return false;
    }
  };
  struct ClipRect {
    bool On = false;
    int X = 0, Y = 0, W = 0, H = 0;
  };
  // x' = Ax·x + Bx·y + Cx, y' = Ay·x + By·y + Cy.
  struct Affine {
    float Ax, Bx, Cx, Ay, By, Cy;
  };
  void InheritAlpha();
  void CollectDrawItems();
  void EmitSection(const DrawItem& it, const Affine& toPixels, const ClipRect& clip, UiDrawList& out);
  PendingBatch& BatchFor(const WidgetGeometry::Section& sec, const ClipRect& clip, const Box& box);
  void FlushBatches(UiDrawList& out);
  std::vector<PendingBatch> batchesWip_;
  size_t batchCount_ = 0;
  std::vector<DrawItem> items_;
  std::vector<float> alpha_;
  Stats stats_;
};

}  // namespace tv
