/*
 * Runs a scene's UI: it routes pointer events to objects, advances animations, lays out widgets
 * and batches them for drawing. The stages share flat caches that Refresh rebuilds when the
 * scene's structure changes; entries_ is in tree order, and indices into it go stale at a rebuild.
 * Input passes through Handle, which picks a target with HitTest and calls its handlers through
 * Deliver. Drawing runs Layout, InheritAlpha, CollectDrawItems, EmitSection and FlushBatches in
 * that order, because the later steps read what the earlier ones left.
 */
#include "platform/widgets/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/input/InputSystem.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/Table.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/Tweener.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/Widget.h"

namespace tv {

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<UiSystem>() : nullptr;
}

// The event is only queued; UiInput handles it after the samples from the input system.
void UiSystem::InjectPointer(int id, PointerEvent::Phase phase, float x, float y) {
  PointerEvent e;
  e.Id = id;
  e.Type = phase;
  e.X = x;
  e.Y = y;
  pending_.push_back(e);
}

// Null when the pointer is not down, and also when its press hit nothing.
GameObject* UiSystem::CapturedObject(int pointerId) const {
  auto it = touches_.find(pointerId);
  return it == touches_.end() ? nullptr : it->second.Target.Get();
}

void UiSystem::OnSceneChanged(Engine&) {
  // Presses in progress are forgotten without a release or cancel callback.
  touches_.clear();
  hovered_.Reset();
  // Resetting the version is for a new scene at the old one's address, which the pointer
  // comparison in Refresh could not tell apart.
  structure_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Caches of what the scene holds, rebuilt when its structure changes.

void UiSystem::Collect(Transform& t, int parent, int panel, UiRoot* root) {
  GameObject& obj = t.GetGameObject();
  // An inactive object drops its whole subtree, so none of the widgets below it get an entry.
  if (!obj.ActiveInHierarchy()) return;
  // An object may carry several widgets. Its children take the first one as their parent, but
  // their panel is the last one that is a Panel, or the inherited panel if there is none.
  int first = -1;
  int childPanel = panel;
  for (Widget* w : obj.GetComponents<Widget>()) {
    Entry e;
    e.Item = w;
    e.Raw = w;
    e.Parent = parent;
    // A panel's own entry names the panel outside it, not itself, so following PanelIndex moves
    // outward and ends at -1.
    e.PanelIndex = panel;
    e.Order = static_cast<uint32_t>(entries_.size());
    e.Root = root;
    entryOf_[w] = static_cast<int>(entries_.size());
    entries_.push_back(e);
    if (first < 0) first = static_cast<int>(entries_.size()) - 1;
    if (dynamic_cast<Panel*>(w)) childPanel = static_cast<int>(entries_.size()) - 1;
  }
  int childParent = first >= 0 ? first : parent;
  for (Transform* ch : t.Children()) Collect(*ch, childParent, childPanel, root);
}

void UiSystem::Refresh() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  Scene& scene = engine->GetScene();
  // With nothing changed this returns at once, so the input, update and layout stages can call it
  // freely before using the caches.
  if (&scene == scene_ && scene.StructureVersion() == structure_) return;
  scene_ = &scene;
  structure_ = scene.StructureVersion();
  roots_.clear();
  entries_.clear();
  entryOf_.clear();
  touchAreas_.clear();
  tweeners_.clear();
  animations_.clear();
  scrollViews_.clear();
  tables_.clear();
  bars_.clear();
  for (Component* c : scene.FindComponents<Component>(true)) {
    if (auto* r = dynamic_cast<UiRoot*>(c)) roots_.emplace_back(r);
    if (auto* t = dynamic_cast<TouchArea*>(c)) touchAreas_.emplace_back(t);
    if (auto* t = dynamic_cast<Tweener*>(c)) tweeners_.emplace_back(t);
    if (auto* a = dynamic_cast<SpriteAnimation*>(c)) animations_.emplace_back(a);
    if (auto* s = dynamic_cast<ScrollView*>(c)) scrollViews_.emplace_back(s);
    if (auto* t = dynamic_cast<Table*>(c)) tables_.emplace_back(t);
    if (auto* b = dynamic_cast<ProgressBar*>(c)) bars_.emplace_back(b);
  }
  for (auto& r : roots_) {
    // A root below another root draws with it.
    if (r->GetTransform().Parent() && UiRoot::Of(*r->GetTransform().Parent())) continue;
    Collect(r->GetTransform(), -1, -1, r.Get());
  }
}

// ---------------------------------------------------------------------------------------------
// Input.

bool UiSystem::PanelClip(int panelIndex, int& x, int& y, int& w, int& h) const {
  bool clipped = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Walks from the innermost panel outward. Panels that do not clip are skipped, but the walk goes
  // on, since one further out may still clip.
  for (int i = panelIndex; i >= 0; i = entries_[static_cast<size_t>(i)].PanelIndex) {
    Widget* pw = entries_[static_cast<size_t>(i)].Item.Get();
    auto* p = dynamic_cast<Panel*>(pw);
    int px, py, pw2, ph;
    if (!p || !p->ClipRectPixels(px, py, pw2, ph)) continue;
    if (!clipped) {
      x0 = px, y0 = py, x1 = px + pw2, y1 = py + ph;
      clipped = true;
    } else {
      x0 = std::max(x0, px), y0 = std::max(y0, py);
      x1 = std::min(x1, px + pw2), y1 = std::min(y1, py + ph);
    }
  }
  // False means that no panel clips, and the output arguments are left untouched.
  if (!clipped) return false;
  x = x0;
  y = y0;
  // Clips that do not meet, such as x 0..100 and x 150..200, give 100 - 150 = -50, which is held
  // at 0. The result still counts as clipped, with no visible area.
  w = std::max(0, x1 - x0);
  h = std::max(0, y1 - y0);
  return true;
}

bool UiSystem::PanelClipContains(int panelIndex, Vector2 p) const {
  int x, y, w, h;
  if (!PanelClip(panelIndex, x, y, w, h)) return true;
  return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

namespace {
bool InQuad(const std::array<Vector2, 4>& q, Vector2 p) {
  // Inside a convex quad when the point is on the same side of every edge.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = q[static_cast<size_t>(i)], b = q[static_cast<size_t>((i + 1) % 4)];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // A point on an edge's line has no side and leaves the decision to the other edges, so border
    // points count as inside.
    if (cross == 0) continue;
    int s = cross > 0 ? 1 : -1;
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  // The sign is still zero when no edge had a side, as with a quad shrunk to a point; that is a
  // miss.
  return sign != 0;
}
}  // namespace

GameObject* UiSystem::HitTest(Vector2 px) {
  Refresh();
  GameObject* best = nullptr;
  std::array<int64_t, 4> bestKey{};
  for (auto& ref : touchAreas_) {
    TouchArea* area = ref.Get();
    if (!area || !area->CanReceive()) continue;
    UiRoot* root = UiRoot::Of(area->GetTransform());
    if (!root) continue;
    auto corners = area->WorldCorners();
    std::array<Vector2, 4> q;
    // Corners are compared in window pixels, so rotated or scaled areas are tested as they appear
    // on screen.
    for (size_t i = 0; i < 4; ++i) q[i] = root->WorldToScreen(corners[i]);
    if (!InQuad(q, px)) continue;
    // An area without a widget of its own is ranked and clipped by the nearest widget above it.
    Widget* w = area->GetGameObject().GetComponentInParent<Widget>();
    auto it = w ? entryOf_.find(w) : entryOf_.end();
    int index = it == entryOf_.end() ? -1 : it->second;
    int panelIndex = index >= 0 ? entries_[static_cast<size_t>(index)].PanelIndex : -1;
    // An area on a panel itself belongs to that panel, so the panel's own clip and depth apply
    // instead of those of the panel outside it.
    if (auto* asPanel = dynamic_cast<Panel*>(w); asPanel && index >= 0) panelIndex = index;
    if (!PanelClipContains(panelIndex, px)) continue;
    Panel* panel = panelIndex >= 0 ? dynamic_cast<Panel*>(entries_[static_cast<size_t>(panelIndex)].Raw) : nullptr;
    // Compared left to right in the same order as drawing, so the topmost area wins. Panel depth 1
    // with widget depth 0 beats panel depth 0 with widget depth 50.
    std::array<int64_t, 4> key = {panel ? panel->Depth() : 0, panelIndex, w ? w->Depth() : 0, index};
    // The test for no best yet is needed because a first key such as (0, -1, 0, -1) is smaller
    // than the zeroed bestKey.
    if (!best || key > bestKey) {
      best = &area->GetGameObject();
      bestKey = key;
    }
  }
  // The 3D source is asked only when no UI area was hit, so the UI blocks what lies behind it.
  if (!best && HitSource3D) best = HitSource3D(px);
  return best;
}

void UiSystem::Deliver(GameObject* target, const std::function<void(PointerHandler&)>& fn, bool bubble) {
  if (!target || !target->ActiveInHierarchy()) return;
  // Handlers are gathered before the first call because a callback may change the object's
  // component list. Holding them as Refs lets the loop check each one again just before calling
  // it.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->Components())
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
  bool reachedScroll = false;
  for (auto& h : handlers) {
    Component* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    // A scroll view on the target receives the event here, so it is not passed on to an outer
    // scroll view as well.
    if (dynamic_cast<ScrollView*>(c)) reachedScroll = true;
    fn(*dynamic_cast<PointerHandler*>(c));
  }
  if (!bubble || reachedScroll) return;
  // Lists scroll when dragged anywhere on their items.
  Transform* up = target->GetTransform().Parent();
  // The search starts at the parent, since the handlers on the target itself have already been
  // considered.
  ScrollView* sv = up ? up->GetGameObject().GetComponentInParent<ScrollView>() : nullptr;
  if (sv && sv->IsActiveAndEnabled()) fn(*sv);
}

void UiSystem::Handle(const PointerEvent& e) {
  Vector2 pos(e.X, e.Y);
  using P = PointerEvent::Phase;
  if (e.Type == P::Hover) {
    GameObject* hit = HitTest(pos);
    // Callbacks run only when the hovered object changes: the old one hears false before the new
    // one hears true. Moving onto empty space gives only the false.
    if (hit != hovered_.Get()) {
      if (GameObject* old = hovered_.Get())
        Deliver(
            old, [](PointerHandler& h) { h.OnPointerHover(false); }, false);
      hovered_ = hit;
      if (hit)
        Deliver(
            hit, [](PointerHandler& h) { h.OnPointerHover(true); }, false);
    }
    return;
  }
  if (e.Type == P::Down) {
    if (touches_.count(e.Id)) {  // a lost release: finish the old press first
      PointerEvent up = e;
      up.Type = P::Cancel;
      // The nested call removes the old entry and sends its release callbacks, but no click,
      // because the phase is Cancel.
      Handle(up);
    }
    TouchState s;
    // The target is fixed at the press. Later moves and the release go to it even when the pointer
    // has left its area.
    s.Target = HitTest(pos);
    s.PressPos = s.LastPos = pos;
    // Stored before the callbacks run, so a press handler can already find its object through
    // CapturedObject.
    touches_[e.Id] = s;
    PointerInfo info{e.Id, pos, pos};
    Deliver(
        s.Target.Get(), [&](PointerHandler& h) { h.OnPointerPress(true, info); }, true);
    return;
  }
  auto it = touches_.find(e.Id);
  // Moves and releases of a pointer with no recorded press are ignored.
  if (it == touches_.end()) return;
  TouchState& s = it->second;
  PointerInfo info{e.Id, pos, s.PressPos};
  GameObject* target = s.Target.Get();
  if (e.Type == P::Move) {
    if (!s.Dragging) {
      // Until the pointer is DragThreshold away from the press point, the touch can still end as a
      // click. LastPos stays put meanwhile.
      if (Vector2::Distance(pos, s.PressPos) < DragThreshold) return;
      s.Dragging = true;
      Deliver(
          target, [&](PointerHandler& h) { h.OnPointerDragStart(info); }, true);
      // The first drag carries the movement since the press, so nothing is lost.
      s.LastPos = s.PressPos;
    }
    // Window y grows downward but the delta's y grows upward: moving from y 300 to y 280 gives
    // +20.
    Vector2 delta(pos.x - s.LastPos.x, s.LastPos.y - pos.y);
    s.LastPos = pos;
    if (delta.x != 0 || delta.y != 0)
      Deliver(
          target, [&](PointerHandler& h) { h.OnPointerDrag(delta, info); }, true);
    return;
  }
  // Up or Cancel.
  TouchState done = s;
  // Erasing the entry ends s, which is why its state was copied first. Erasing before the
  // callbacks also means the pointer no longer counts as captured while they run.
  touches_.erase(it);
  if (done.Dragging)
    Deliver(
        target, [&](PointerHandler& h) { h.OnPointerDragEnd(info); }, true);
  Deliver(
      target, [&](PointerHandler& h) { h.OnPointerPress(false, info); }, true);
  // A click needs a real release, no drag, and the release point still over the pressed object.
  // The hit test runs after the release callbacks, so it sees any change they made. Clicks do not
  // bubble to a scroll view.
  if (e.Type == P::Up && !done.Dragging && target && HitTest(pos) == target)
    Deliver(
        target, [&](PointerHandler& h) { h.OnPointerClick(info); }, false);
}

void UiSystem::UiInput(Engine& engine) {
  Refresh();
  // The frame's pointer changes from the input module, in the order they happened.
  if (InputSystem* input = UseInputSystem ? engine.GetSystem<InputSystem>() : nullptr) {
    using T = Touch::TouchPhase;
    for (const PointerSample& s : input->PointerSamples()) {
      PointerEvent e;
      e.Id = s.Id;
      e.X = s.Position.x;
      e.Y = s.Position.y;
      if (s.Phase == T::Began)
        e.Type = PointerEvent::Phase::Down;
      else if (s.Phase == T::Moved)
        e.Type = PointerEvent::Phase::Move;
      else if (s.Phase == T::Ended)
        e.Type = PointerEvent::Phase::Up;
      else if (s.Phase == T::Canceled)
        e.Type = PointerEvent::Phase::Cancel;
      else
        continue;
      Handle(e);
    }
    // A mouse moving with no button held hovers.
    Vector2 m = input->MousePosition();
    // Hover needs an earlier position to compare with, so the first frame only records one. A held
    // button rules it out because the mouse then counts as a touch.
    if (!input->FindTouch(Touch::MouseId) && mouseSeen_ && m != lastMouse_) {
      PointerEvent e;
      e.Id = Touch::MouseId;
      e.Type = PointerEvent::Phase::Hover;
      e.X = m.x;
      e.Y = m.y;
      Handle(e);
    }
    lastMouse_ = m;
    mouseSeen_ = true;
  }
  while (!pending_.empty()) {
    PointerEvent e = pending_.front();
    // Removed before handling, so an event that a handler injects joins the queue and is still
    // processed in this loop.
    pending_.pop_front();
    Handle(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Update and layout.

void UiSystem::UiUpdate(Engine&) {
  Refresh();
  float real = Time::UnscaledDeltaTime(), game = Time::DeltaTime();
  // The loops below run over copies because a callback may change the scene and cause a Refresh,
  // which would rebuild the member lists during the walk.
  auto tweens = tweeners_;
  for (auto& r : tweens)
    if (Tweener* t = r.Get(); t && t->IsActiveAndEnabled()) t->Advance(real, game);
  auto anims = animations_;
  for (auto& r : anims)
    if (SpriteAnimation* a = r.Get(); a && a->IsActiveAndEnabled()) a->Advance(a->UseGameTime ? game : real);
  auto views = scrollViews_;
  // Scroll views get real time, with no choice of game time as tweens and sprite animations have.
  for (auto& r : views)
    if (ScrollView* v = r.Get(); v && v->IsActiveAndEnabled()) v->Advance(real);
}

// A renderer's request for the draw list lays out (so the frame lays out once).
void UiSystem::Render(Engine&) {
  // When the renderer asks for the draw list, BuildDrawList does the layout instead.
  if (!drawnByRenderer_) Layout(Screen::Width(), Screen::Height());
}

void UiSystem::Layout(int w, int h) {
  Refresh();
  bool resized = w != lastW_ || h != lastH_;
  lastW_ = w;
  lastH_ = h;
  // Roots get the window size before any widget is laid out, because their corners and scale
  // derive from it.
  for (auto& r : roots_)
    if (UiRoot* root = r.Get()) root->SetWindowSize(w, h);
  uint64_t pass = Widget::NewLayoutPass();
  // Tree order lays a parent out before its children. A changed window size requests layout for
  // all entries, since rectangles may depend on the root's size.
  for (auto& e : entries_) {
    Widget* wd = e.Item.Get();
    if (!wd) continue;
    if (resized) wd->RequestLayout();
    wd->RunLayout(pass);
  }
  // Tables and progress bars come after the widgets, so they work from this pass's layout. Only
  // tables that have asked for it through RepositionNow are arranged.
  auto tables = tables_;
  for (auto& r : tables)
    if (Table* t = r.Get(); t && t->IsActiveAndEnabled() && t->RepositionNow) t->Reposition();
  for (auto& r : bars_)
    if (ProgressBar* b = r.Get(); b && b->IsActiveAndEnabled()) b->ForceUpdate();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void UiSystem::BuildDrawList(int w, int h, UiDrawList& out) {
  out.Clear();
  stats_ = {};
  if (w <= 0 || h <= 0) {
    if (drawnByRenderer_) Layout(w, h);  // the render phase's layout, for a window with no area
    return;
  }
  Layout(w, h);
  InheritAlpha();
  CollectDrawItems();

  batchCount_ = 0;
  // Per-entry matrices into window pixels are built lazily.
  int lastEntry = -1;
  Matrix4x4 toRoot, rootInverse;
  UiRoot* lastRoot = nullptr;
  float ppu = 1;
  // -1 already stands for no panel, so -2 makes the first item compute its clip even when it has
  // no panel.
  int lastPanel = -2;
  ClipRect clip;
  for (const DrawItem& it : items_) {
    const Entry& e = entries_[static_cast<size_t>(it.EntryIndex)];
    // Sorting keeps a widget's sections together, so its matrix is computed once for all of them.
    if (it.EntryIndex != lastEntry) {
      lastEntry = it.EntryIndex;
      if (e.Root != lastRoot) {
        lastRoot = e.Root;
        rootInverse = e.Root->GetTransform().WorldToLocalMatrix();
        ppu = e.Root->PixelsPerUnit();
      }
      // Takes widget units to root units; the map below then scales, centres and flips y. At 1.5
      // pixels per unit in a 1920 by 1080 window, root point (100, 50) lands on pixel (1110, 465).
      toRoot = rootInverse * e.Raw->GetTransform().LocalToWorldMatrix();
    }
    if (e.PanelIndex != lastPanel) {
      lastPanel = e.PanelIndex;
      clip.On = PanelClip(e.PanelIndex, clip.X, clip.Y, clip.W, clip.H);
    }
    if (clip.On && (clip.W == 0 || clip.H == 0)) continue;
    // The widget's plane into window pixels as a 2D affine map (x right, y down).
    const Affine toPixels{.Ax = toRoot.m[0][0] * ppu,
                          .Bx = toRoot.m[0][1] * ppu,
                          .Cx = w * 0.5f + toRoot.m[0][3] * ppu,
                          .Ay = -toRoot.m[1][0] * ppu,
                          .By = -toRoot.m[1][1] * ppu,
                          .Cy = h * 0.5f - toRoot.m[1][3] * ppu};
    EmitSection(it, toPixels, clip, out);
  }
  // Indices are written out only now, because until the last section was emitted an earlier batch
  // could still grow.
  FlushBatches(out);
  stats_.Batches = out.Batches.size();
  stats_.Vertices = out.Vertices.size();
}

// Inherited alpha, parents first (entries are in tree order).
void UiSystem::InheritAlpha() {
  alpha_.assign(entries_.size(), 1.0f);
  for (size_t i = 0; i < entries_.size(); ++i) {
    Widget* wd = entries_[i].Item.Get();
    float a = wd ? wd->Alpha() : 1.0f;
    // The parent's value is already a full product: three nested widgets at 0.5 give 0.5, 0.25 and
    // 0.125.
    if (entries_[i].Parent >= 0) a *= alpha_[static_cast<size_t>(entries_[i].Parent)];
    alpha_[i] = a;
  }
}

// Every section that draws, in draw order: panel depth, panel, widget depth, tree order.
void UiSystem::CollectDrawItems() {
  items_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    Widget* wd = entries_[i].Item.Get();
    // Nearly transparent widgets are dropped here and cost no vertices; their children were given
    // a product that is at least as small if their own alpha is at most 1.
    if (!wd || !wd->Draws() || alpha_[i] <= 0.001f) continue;
    const WidgetGeometry& g = wd->Geometry();
    if (g.Empty()) continue;
    // The panel order below is the panel's tree order plus one, which keeps 0 for widgets without
    // a panel. These draw beneath a depth 0 panel's content.
    int pi = entries_[i].PanelIndex;
    Widget* panel = pi >= 0 ? entries_[static_cast<size_t>(pi)].Raw : nullptr;
    for (size_t s = 0; s < g.Sections.size(); ++s)
      items_.push_back({panel ? panel->Depth() : 0, pi >= 0 ? entries_[static_cast<size_t>(pi)].Order + 1 : 0,
                        wd->Depth(), entries_[i].Order, static_cast<uint32_t>(s), static_cast<int>(i)});
    ++stats_.Widgets;
  }
  // Later items draw on top. Order and Section settle the remaining ties, because std::sort does
  // not keep equal items in place and overlapping widgets could otherwise swap.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.PanelDepth != b.PanelDepth) return a.PanelDepth < b.PanelDepth;
    if (a.PanelOrder != b.PanelOrder) return a.PanelOrder < b.PanelOrder;
    if (a.Depth != b.Depth) return a.Depth < b.Depth;
    if (a.Order != b.Order) return a.Order < b.Order;
    return a.Section < b.Section;
  });
}

void UiSystem::EmitSection(const DrawItem& it, const Affine& toPixels, const ClipRect& clip, UiDrawList& out) {
  Widget* wd = entries_[static_cast<size_t>(it.EntryIndex)].Raw;
  const WidgetGeometry& g = wd->Geometry();
  const WidgetGeometry::Section& sec = g.Sections[it.Section];
  const Affine m = toPixels;  // a copy the vertex writes cannot alias
  const Color tint = wd->GetColor();
  const float alpha = alpha_[static_cast<size_t>(it.EntryIndex)];
  const uint32_t firstVertex = static_cast<uint32_t>(out.Vertices.size());
  // The box starts inside out, so the first vertex sets all four sides.
  Box box{Mathf::Infinity, Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity};
  // The resize comes before dst is taken, because growing the vector may move its storage.
  out.Vertices.resize(firstVertex + sec.VertexCount);
  UiVertex* dst = out.Vertices.data() + firstVertex;
  const WidgetGeometry::Vertex* src = g.Vertices.data() + sec.FirstVertex;
  // Vertices are taken in fours, so a section's VertexCount must be a multiple of 4.
  for (size_t q = 0; q < sec.VertexCount; q += 4) {
    // The four corners of a quad share one colour.
    const WidgetGeometry::Vertex& first = src[q];
    // IgnoreTint keeps the vertex's own colour, yet inherited alpha still fades it. The tint's
    // alpha is not multiplied in here; opacity comes from alpha_.
    Color c = first.IgnoreTint ? Color(first.Colour.r, first.Colour.g, first.Colour.b, first.Colour.a * alpha)
                               : Color(first.Colour.r * tint.r, first.Colour.g * tint.g, first.Colour.b * tint.b,
                                       first.Colour.a * alpha);
    const uint32_t rgba = c.ToRGBA8();
    for (size_t k = q; k < q + 4; ++k) {
      const WidgetGeometry::Vertex& gv = src[k];
      float x = m.Ax * gv.x + m.Bx * gv.y + m.Cx, y = m.Ay * gv.x + m.By * gv.y + m.Cy;
      box.Grow(x, y);
      dst[k] = {x, y, gv.u, gv.v, rgba};
    }
  }
  // The batch is chosen after the vertices are written, because the overlap test needs the
  // section's box in pixels.
  PendingBatch& pb = BatchFor(sec, clip, box);
  pb.Bounds.Grow(box.X0, box.Y0);
  pb.Bounds.Grow(box.X1, box.Y1);
  pb.Boxes.push_back(box);
  // Each quad becomes two triangles sharing the diagonal from corner 0 to corner 2. With
  // firstVertex 8, the first quad gives 8, 9, 10, 8, 10, 11.
  for (uint32_t q = 0; q < sec.VertexCount; q += 4)
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) pb.Indices.push_back(firstVertex + q + k);
}

// Joins the latest batch with the same texture and clip when nothing drawn after it overlaps
// this section: the picture stays the same and the draw calls stay few. Otherwise a new one.
UiSystem::PendingBatch& UiSystem::BatchFor(const WidgetGeometry::Section& sec, const ClipRect& clip, const Box& box) {
  // Searches from the newest batch back, through at most eight, which bounds the cost per section.
  for (int j = static_cast<int>(batchCount_) - 1, looked = 0; j >= 0 && looked < 8; --j, ++looked) {
    PendingBatch& pb = batchesWip_[static_cast<size_t>(j)];
    // Clip numbers are compared only when clipping is on, since an unclipped ClipRect may still
    // hold an earlier panel's rectangle.
    if (pb.Batch.image == sec.Texture && pb.Batch.renderTexture == sec.Target && pb.Batch.clip == clip.On &&
        (!clip.On || (pb.Batch.clipX == clip.X && pb.Batch.clipY == clip.Y && pb.Batch.clipW == clip.W &&
                      pb.Batch.clipH == clip.H)))
      return pb;
    // The match is tried first because joining a batch draws after its contents, so overlap there
    // is harmless. Going past an overlapping batch would put this section beneath it.
    if (pb.Overlaps(box)) break;
  }
  // Slots from earlier frames are reused and batchCount_ marks how many are live, so a slot's
  // indices, boxes and bounds must be reset below. Adding a slot may move the others, so a
  // returned reference holds only until the next call.
  if (batchCount_ == batchesWip_.size()) batchesWip_.emplace_back();
  PendingBatch& pb = batchesWip_[batchCount_++];
  pb.Batch = UiBatch{};
  pb.Batch.image = sec.Texture;
  pb.Batch.renderTexture = sec.Target;
  pb.Batch.clip = clip.On;
  pb.Batch.clipX = clip.X;
  pb.Batch.clipY = clip.Y;
  pb.Batch.clipW = clip.W;
  pb.Batch.clipH = clip.H;
  pb.Indices.clear();
  pb.Boxes.clear();
  pb.Bounds = {Mathf::Infinity, Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity};
  return pb;
}

void UiSystem::FlushBatches(UiDrawList& out) {
  for (size_t j = 0; j < batchCount_; ++j) {
    PendingBatch& pb = batchesWip_[j];
    // Batches lie end to end in the index list: with 6 and 12 indices they start at 0 and 6.
    // Vertices stay where EmitSection put them, since the indices already count from the start of
    // the whole list.
    pb.Batch.firstIndex = static_cast<uint32_t>(out.Indices.size());
    pb.Batch.indexCount = static_cast<uint32_t>(pb.Indices.size());
    pb.Batch.boundsX0 = pb.Bounds.X0;
    pb.Batch.boundsY0 = pb.Bounds.Y0;
    pb.Batch.boundsX1 = pb.Bounds.X1;
    pb.Batch.boundsY1 = pb.Bounds.Y1;
    out.Indices.insert(out.Indices.end(), pb.Indices.begin(), pb.Indices.end());
    out.Batches.push_back(pb.Batch);
  }
}

}  // namespace tv
