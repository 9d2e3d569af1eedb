#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "platform/widgets/Widget.h"

namespace tv {

class Panel;
class Scene;
class Transform;

// Widgets are built from definitions: a struct with a default for every field, filled with
// designated initialisers at the call site so every number has a name, then one create call:
//   AddSprite(scene, parent, {.name = "Bar", .sprite = "panel", .pos = {0, 8}, .size = {1280, 70},
//                             .depth = 1, .color = kPlate});
//   AddLabel(scene, parent, {.name = "Title", .text = "Tervalis", .size = 96, .pos = {0, 200}});
// The fields every definition shares mean the same everywhere:
//   name    the object's name (what tests and the scene's find-by-name see)
//   pos     local position of the pivot point in the parent's space (UI units, y up)
//   angle   rotation about z in degrees (the node's Euler z)
//   depth   drawing order inside the panel: higher draws later (on top)
//   pivot   the point of the rectangle that sits at pos (the node stays at pos)
//   color   tint with alpha; `alpha` multiplies into it (the drawn alpha is also multiplied by
//           every widget above)
//   anchor  see AnchorDef; an anchored side overrides pos and size on its axis
//   active  false builds the object hidden (screens, popups, buttons shown later)
// Definition structs are small value records, so their fields are lower-case like vector
// components and the physics' result records.

// A bare widget: a measuring frame, a touch box's rectangle, an undrawn lever track.
struct WidgetDef {
  std::string name{};
  Vector2 pos{};
  float angle = 0;
  Vector2 size{100, 100};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  bool enabled = true;  // a disabled widget draws nothing but still measures and anchors
};

// A sprite of an atlas by name. `type` left out draws a sprite with borders sliced (9-slice:
// corners kept, edges and centre stretched) and any other stretched.
struct SpriteDef {
  std::string name{};
  std::string sprite{};
  Vector2 pos{};
  float angle = 0;
  Vector2 size{100, 100};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  std::optional<Sprite::Type> type{};
  Sprite::Flip flip = Sprite::Flip::Nothing;
  // Filled sprites only: the part drawn.
  float fillAmount = 1;
  Sprite::FillDirection fillDirection = Sprite::FillDirection::Horizontal;
  bool invertFill = false;
  std::shared_ptr<Atlas> atlas{};  // null: the default atlas
};

// Text with the toolkit's mark-up. `size` is the font size in UI units. The label's own box
// (`width`, `height`) matters for every overflow but ResizeFreely; 0 keeps the toolkit's.
struct LabelDef {
  std::string name{};
  std::string text{};
  int size = 20;
  Vector2 pos{};
  float angle = 0;
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  float width = 0, height = 0;
  Label::Overflow overflow = Label::Overflow::ResizeFreely;
  Label::Alignment alignment = Label::Alignment::Automatic;
  int lineSpacing = 0;
  bool markup = true;
  float outline = 0;  // outline width in UI units; 0 draws none
  Color outlineColor = Color::Black();
};

// A panel groups and orders the widgets below it and, with `clipping`, cuts them to its box.
struct PanelDef {
  std::string name{};
  Vector2 pos{};
  Vector2 size{0, 0};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  bool clipping = false;
  bool isStatic = false;
};

// A texture (an image or a camera's render target) through a UV rectangle: previews, the map.
struct TextureDef {
  std::string name{};
  Vector2 pos{};
  float angle = 0;
  Vector2 size{100, 100};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  std::shared_ptr<Image> texture{};
  const RenderTexture* target = nullptr;  // drawn instead of `texture` when set
  TextureWidget::UvRect uv{};
};

// A bar: the `fill` sprite grows from the start edge of the `sprite` background to the value
// (a Filled fill sprite is cut instead). `draggable` makes it a slider the player drags.
struct ProgressBarDef {
  std::string name{};
  std::string sprite = "panel";
  std::string fill = "white";
  Vector2 pos{};
  Vector2 size{200, 24};
  int depth = 0;  // the fill draws one above
  Widget::Pivot pivot = Widget::Pivot::Center;
  Color color = Color::White();
  Color fillColor = Color::White();
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  ProgressBar::FillDirection direction = ProgressBar::FillDirection::LeftToRight;
  float value = 1;
  int steps = 0;  // 0 or 1: continuous; otherwise the value snaps to that many steps
  bool draggable = false;
};

// A clipping panel of `size` whose content object (its first child, at the panel's centre)
// scrolls by drags; put the rows or pages under `Content`.
struct ScrollViewDef {
  std::string name{};
  Vector2 pos{};
  Vector2 size{400, 300};
  int depth = 0;
  Widget::Pivot pivot = Widget::Pivot::Center;
  float alpha = 1;
  AnchorDef anchor{};
  bool active = true;
  ScrollView::Movement motion = ScrollView::Movement::Horizontal;
  ScrollView::DragEffect effect = ScrollView::DragEffect::MomentumAndSpring;
  bool restrictWithinPanel = true;
};

struct ScrollViewParts {
  Panel* View = nullptr;
  ScrollView* Scroll = nullptr;
  GameObject* Content = nullptr;
};

// Each creates its object under `parent` (null: the scene's top level) with the widget on it.
Widget* AddWidget(Scene& scene, Transform* parent, const WidgetDef& def);
Sprite* AddSprite(Scene& scene, Transform* parent, const SpriteDef& def);
Label* AddLabel(Scene& scene, Transform* parent, const LabelDef& def);
Panel* AddPanel(Scene& scene, Transform* parent, const PanelDef& def);
TextureWidget* AddTexture(Scene& scene, Transform* parent, const TextureDef& def);
// The bar's component (a Slider when draggable); its Foreground is the fill sprite.
ProgressBar* AddProgressBar(Scene& scene, Transform* parent, const ProgressBarDef& def);
ScrollViewParts AddScrollView(Scene& scene, Transform* parent, const ScrollViewDef& def);

}  // namespace tv
