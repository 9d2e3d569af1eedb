/*
 * Turns the short style definitions into widgets with the shared menu look, and sets up layers and
 * screen transitions. A styled button goes through AddButton first and then gets its hover colour,
 * caption position, icon and pressed movement. For transitions, ScreenSlides finds or creates the
 * handler of a screen and registers it in that screen's slot, and AddSlide then appends widgets to
 * it. The slides are kept in the order they were added.
 */
#include "content/scene/MenuStyle.h"

#include <memory>

#include "content/scene/SceneContext.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenPosition.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace Style {

Color KindColor(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Primary: return Primary;
    case ButtonKind::Destructive: return Destructive;
    case ButtonKind::Neutral: break;
  }
  // Neutral leaves the switch by its break, so it and any value without a case get this colour.
  return NavyLight;
}

Sprite* AddPanelBox(Scene& scene, Transform* parent, const PanelBoxDef& def) {
  return AddSprite(scene, parent,
                   {.name = def.name,
                    .sprite = Sprites::Panel,
                    .pos = def.pos,
                    .size = def.size,
                    .depth = def.depth,
                    .pivot = def.pivot,
                    .color = def.color,
                    .alpha = def.alpha,
                    .anchor = def.anchor,
                    .active = def.active});
}

LabelDef TextDef(LabelDef def) {
  // An outline the caller has set is kept, along with its colour. Zero counts as not set and
  // becomes 2, so this function cannot yield a label without an outline.
  if (def.outline <= 0) {
    def.outline = 2;
    def.outlineColor = Outline;
  }
  return def;
}

namespace {
// The caption and pictogram of a button sink with it while it is held.
void SinkWhilePressed(const MenuButton& b) {
  // The callback holds a Ref and looks the object up on each press, so it can tell when the button
  // is gone. The shared flag lives as long as the callback does.
  Ref<GameObject> key(&b.Key->GetGameObject());
  auto sunk = std::make_shared<bool>(false);
  b.Touch->OnPress.Add([key, sunk](bool down) {
    GameObject* k = key.Get();
    // Repeated events with the same state are ignored. Without this, two presses in a row would
    // lower the children by 8 units and one release would raise them by only 4.
    if (!k || *sunk == down) return;
    *sunk = down;
    // Moves each child by an offset instead of to a stored position, so a child that was placed
    // elsewhere in the meantime keeps its new place.
    for (Transform* child : k->GetTransform().Children()) {
      Vector3 p = child->LocalPosition();
      p.y += down ? -PressDepth : PressDepth;
      child->SetLocalPosition(p);
    }
  });
}
}  // namespace

MenuButton AddStyledButton(Scene& scene, Transform* parent, const StyledButtonDef& def) {
  const Color base = KindColor(def.kind);
  MenuButton b = AddButton(scene, parent,
                           {.name = def.name,
                            .sprite = Sprites::Button,
                            .pos = def.pos,
                            .size = def.size,
                            .depth = def.depth,
                            .pivot = def.pivot,
                            .color = base,
                            .anchor = def.anchor,
                            .active = def.active,
                            .action = def.action,
                            .text = def.text,
                            .textSize = def.textSize,
                            .pressedColor = base * Color(0.72f, 0.72f, 0.72f, 1)});
  b.Touch->HoverColor = base * Color(1.08f, 1.08f, 1.08f, 1);
  const Vector2 centre = Widget::PivotOffset(def.pivot);
  // Finds the button's middle relative to its pivot. A pivot offset of (0, 1) on an 88 x 88 button
  // gives (44, -44), and a centred pivot gives (0, 0).
  const Vector2 middle{(0.5f - centre.x) * def.size.x, (0.5f - centre.y) * def.size.y};
  if (b.Text) {
    // With an icon the caption moves 22 units right to make room for it.
    b.Text->GetTransform().SetLocalPosition({middle.x + (def.icon.empty() ? 0 : 22), middle.y, 0});
    b.Text->SetOutline(0, Outline);
  }
  if (!def.icon.empty()) {
    // Beside a caption the icon sits 44 units in from the left edge: at width 240 with a centred
    // pivot that is x = -76. Without a caption, or with an empty one, it goes in the middle.
    const float x = b.Text && !b.Text->Text().empty() ? middle.x - def.size.x / 2 + 44 : middle.x;
    AddSprite(scene, &b.Key->GetTransform(),
              {.name = "Icon", .sprite = def.icon, .pos = {x, middle.y}, .size = {48, 48}, .depth = def.depth + 1});
  }
  // Must come after the icon and caption are placed, since pressing moves them from wherever they
  // are.
  SinkWhilePressed(b);
  return b;
}

void AddLayer(GameObject& object, int depth) {
  // The object must not carry a widget yet. If it does, the error is logged and no panel is added.
  TV_ERR_FAIL_COND_MSG(object.GetComponent<Widget>(), "Menu layer \"" + object.Name() + "\" is a widget already");
  object.AddComponent<Panel>()->SetDepth(depth);
}

ScreenTweenHandler& ScreenSlides(GameSceneContext& ctx, MenuScreenManager::ScreenNames screen) {
  Transform* t = ctx.Screen(screen);
  GameObject& object = t ? t->GetGameObject() : *ctx.TheScene.CreateObject("Unplaced Screen");
  auto* handler = object.GetComponent<ScreenTweenHandler>();
  if (!handler) handler = object.AddComponent<ScreenTweenHandler>();
  auto& tweens = ctx.Screens->ScreenTweens;
  const size_t slot = static_cast<size_t>(screen);
  // Screens may be registered in any order. Growing the list for a later slot leaves the slots
  // before it empty until their screens register.
  if (tweens.size() <= slot) tweens.resize(slot + 1);
  tweens[slot] = handler;
  return *handler;
}

UIAnchorAdjustPositionTween* AddSlide(ScreenTweenHandler& screen, Widget& widget,
                                      UIAnchorAdjustPositionTween::Edge edge) {
  GameObject& o = widget.GetGameObject();
  // Anchors are applied on enabling and not continuously, so they do not pull the widget back
  // while the tween moves it.
  widget.UpdateMode = Widget::AnchorUpdate::OnEnable;
  auto* position = o.AddComponent<TweenPosition>();
  position->Duration = SlideSeconds;
  position->EaseMethod = Tweener::Method::EaseOut;  // so the way out eases in
  // Starts disabled so that nothing moves before the screen's transition begins.
  position->SetEnabled(false);
  auto* slide = o.AddComponent<UIAnchorAdjustPositionTween>();
  slide->TweenInEdge = edge;
  slide->SelfWidget = &widget;
  slide->SelfPosTween = position;
  // The widget starts fully transparent, so it does not show at its resting place before it slides
  // in.
  widget.SetAlpha(0);
  screen.TweenObjects.emplace_back(slide);
  return slide;
}

Widget* AddSlideGroup(GameSceneContext& /*ctx*/, ScreenTweenHandler& screen, Transform& parent, const WidgetDef& def,
                      UIAnchorAdjustPositionTween::Edge edge) {
  Widget* w = AddWidget(parent.GetGameObject().GetScene(), &parent, def);
  AddSlide(screen, *w, edge);
  return w;
}

}  // namespace Style

}  // namespace tv
