/*
 * Builds ready-made UI objects from plain definition structs. Each Add function has Place create
 * the object and set its pose, adds the component, and passes the shared fields to Configure
 * before or between its own settings. The progress bar and scroll view are composites made from
 * the simpler functions, with a further component added to the object those return. The order of
 * the calls matters throughout, because some setters depend on what earlier ones left behind.
 */
#include "platform/widgets/WidgetDefs.h"

#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Slider.h"

namespace tv {

namespace {

// The object with its pose; hidden before any component is added, so a hidden definition runs
// no activate hooks until it is shown.
template <class Def>
GameObject* Place(Scene& scene, Transform* parent, const Def& def) {
  GameObject* o = scene.CreateObject(def.name, parent);
  if (!def.active) o->SetActive(false);
  Transform& t = o->GetTransform();
  t.SetLocalPosition({def.pos.x, def.pos.y, 0});
  // Decided at compile time, so definition types without an angle field can use this template too.
  if constexpr (requires { def.angle; })
    if (def.angle != 0) t.SetLocalEulerAngles({0, 0, def.angle});
  return o;
}

// The fields every widget definition shares, in the order the toolkit expects: the pivot before
// the size (the node stays at pos), the anchors last.
template <class Def>
void Configure(Widget& w, const Def& def, Vector2 size, Color color) {
  // SetPivot would move the node to keep the rectangle in place: from Center to TopLeft at 100 by
  // 100 it would shift by (-50, 50) and the object would no longer sit at pos.
  w.SetRawPivot(def.pivot);
  w.SetSize(size.x, size.y);
  w.SetDepth(def.depth);
  // Multiplies with the colour's own alpha, so a colour at 0.5 with alpha 0.5 ends at 0.25.
  color.a *= def.alpha;
  w.SetColor(color);
  // A definition without a target anchors to the parent, which Place has already attached.
  if (def.anchor.IsSet()) w.SetAnchor(def.anchor);
}

}  // namespace

Widget* AddWidget(Scene& scene, Transform* parent, const WidgetDef& def) {
  auto* w = Place(scene, parent, def)->AddComponent<Widget>();
  Configure(*w, def, def.size, def.color);
  w->SetEnabled(def.enabled);
  return w;
}

Sprite* AddSprite(Scene& scene, Transform* parent, const SpriteDef& def) {
  auto* s = Place(scene, parent, def)->AddComponent<Sprite>();
  Configure(*s, def, def.size, def.color);
  if (def.atlas) s->SetAtlas(def.atlas);
  s->SetSpriteName(def.sprite);
  // Looked up only after the atlas and name are set, since the default type depends on it: sliced
  // when the sprite has a border, simple when it has none or no data is found. A type given in the
  // definition wins over both.
  const SpriteData* data = s->GetSpriteData();
  s->SetType(def.type.value_or(data && data->HasBorder() ? Sprite::Type::Sliced : Sprite::Type::Simple));
  s->SetFlip(def.flip);
  s->SetFillDirection(def.fillDirection);
  s->SetFillAmount(def.fillAmount);
  s->SetInvertFill(def.invertFill);
  return s;
}

Label* AddLabel(Scene& scene, Transform* parent, const LabelDef& def) {
  auto* l = Place(scene, parent, def)->AddComponent<Label>();
  // The overflow first: under the default one a label takes its text's size whatever it is given.
  l->SetOverflow(def.overflow);
  l->SetFontSize(def.size);
  l->SetAlignment(def.alignment);
  l->SetLineSpacing(def.lineSpacing);
  l->SetSupportMarkup(def.markup);
  if (def.outline > 0) l->SetOutline(def.outline, def.outlineColor);
  // A width or height of zero or less means not given, and the label keeps the one it has at this
  // point. The two axes are decided separately.
  Configure(*l, def, {def.width > 0 ? def.width : l->Width(), def.height > 0 ? def.height : l->Height()}, def.color);
  l->SetText(def.text);
  return l;
}

Panel* AddPanel(Scene& scene, Transform* parent, const PanelDef& def) {
  auto* p = Place(scene, parent, def)->AddComponent<Panel>();
  // Panels have no colour in their definition; white leaves def.alpha as the panel's alpha, which
  // FinalAlpha multiplies into the widgets below.
  Configure(*p, def, def.size, Color::White());
  p->Clipping = def.clipping;
  p->IsStatic = def.isStatic;
  return p;
}

TextureWidget* AddTexture(Scene& scene, Transform* parent, const TextureDef& def) {
  auto* t = Place(scene, parent, def)->AddComponent<TextureWidget>();
  Configure(*t, def, def.size, def.color);
  // When both are given, the render target wins and the texture is ignored.
  if (def.target)
    t->SetRenderTarget(def.target);
  else
    t->SetTexture(def.texture);
  t->SetUvRect(def.uv);
  return t;
}

ProgressBar* AddProgressBar(Scene& scene, Transform* parent, const ProgressBarDef& def) {
  Sprite* back = AddSprite(scene, parent,
                           {.name = def.name,
                            .sprite = def.sprite,
                            .pos = def.pos,
                            .size = def.size,
                            .depth = def.depth,
                            .pivot = def.pivot,
                            .color = def.color,
                            .alpha = def.alpha,
                            .anchor = def.anchor,
                            .active = def.active});
  // The fill is a child of the background, so it moves, hides and fades with it and needs no
  // active or alpha value of its own. One depth higher puts it in front of the background.
  Sprite* fill = AddSprite(scene, &back->GetTransform(),
                           {.name = def.name + " Fill",
                            .sprite = def.fill,
                            .size = def.size,
                            .depth = def.depth + 1,
                            .color = def.fillColor});
  GameObject& o = back->GetGameObject();
  // The bar sits on the background's own object, so the returned component and the background
  // sprite share one transform.
  ProgressBar* bar = def.draggable ? o.AddComponent<Slider>() : o.AddComponent<ProgressBar>();
  bar->Foreground = fill;
  bar->Direction = def.direction;
  bar->NumberOfSteps = def.steps;
  // Set last, once the foreground, direction and step count it may depend on are in place.
  bar->SetValueWithoutNotify(def.value);
  return bar;
}

ScrollViewParts AddScrollView(Scene& scene, Transform* parent, const ScrollViewDef& def) {
  ScrollViewParts parts;
  parts.View = AddPanel(scene, parent,
                        {.name = def.name,
                         .pos = def.pos,
                         .size = def.size,
                         .depth = def.depth,
                         .pivot = def.pivot,
                         .alpha = def.alpha,
                         .anchor = def.anchor,
                         .active = def.active,
                         .clipping = true});
  GameObject& o = parts.View->GetGameObject();
  // A plain node between the panel and the items, so the content can move while the clipping panel
  // stays where it is. Callers should parent their items to it.
  parts.Content = scene.CreateObject(def.name + " Content", &o.GetTransform());
  parts.Scroll = o.AddComponent<ScrollView>();
  parts.Scroll->Content = parts.Content;
  parts.Scroll->Motion = def.motion;
  parts.Scroll->Effect = def.effect;
  parts.Scroll->RestrictWithinPanel = def.restrictWithinPanel;
  return parts;
}

}  // namespace tv
