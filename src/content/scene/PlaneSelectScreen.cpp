/*
 * Builds the widgets of the aircraft choice and hands them to the components that fill them. The
 * row is created without icons: PlaneManager receives its container, table, scroller and a
 * template function that makes one icon per call. The information panel gives its labels and
 * rating bars to a RightPlaneInfoHandler, which is then stored in PlaneManager too. The unlock
 * popup has a manager of its own and starts hidden. PlaneManager must already be on the managers'
 * object, otherwise nothing is built.
 */
#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Table.h"
#include "platform/widgets/TouchArea.h"
#include "roster/PlaneManager.h"
#include "roster/PlaneSelectIconDataHandler.h"
#include "roster/PlaneSelectReadouts.h"
#include "roster/PlaneUnlockedPopupManager.h"
#include "roster/RightPlaneInfoHandler.h"
#include "ui/AutoScrollUntilTouched.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;

// The 160-high icon leaves 12 units above and below it in the row.
constexpr float kRowHeight = 184;
constexpr Vector2 kIcon{200, 160};
constexpr Vector2 kInfo{420, 440};

// One aircraft in the row: picture, short name and the discount badge in a frame.
GameObject* BuildPlaneIcon(Scene& s, Transform* parent) {
  Sprite* tile = AddSprite(
      s, parent,
      {.name = "PlaneIcon", .sprite = Style::Sprites::Panel, .size = kIcon, .depth = 10, .color = Style::NavyLight});
  GameObject& o = tile->GetGameObject();
  Transform* t = &tile->GetTransform();
  auto* data = o.AddComponent<PlaneSelectIconDataHandler>();
  // Eight units larger than the tile and one depth below it, so a 4-unit rim shows all round.
  data->Border = AddSprite(
      s, t, {.name = "Border", .sprite = Style::Sprites::Button, .size = {kIcon.x + 8, kIcon.y + 8}, .depth = 9});
  // The picture covers -32 to 68 in height and the name below it -74 to -42, so the two do not
  // overlap inside the 160-high tile. The white sprite only holds the place until a picture is
  // set.
  data->PlaneImage = AddSprite(
      s, t, {.name = "Picture", .sprite = Style::Sprites::White, .pos = {0, 18}, .size = {176, 100}, .depth = 11});
  data->PlaneTitle = AddLabel(s, t,
                              Style::TextDef({.name = "Name",
                                              .size = Style::Small,
                                              .pos = {0, -58},
                                              .depth = 12,
                                              .width = kIcon.x - 16,
                                              .height = 32,
                                              .overflow = Label::Overflow::ShrinkContent}));
  // Sits over the top right corner: centred at (60, 62), it sticks out 4 units to the right of the
  // tile and 2 above it. It starts hidden, so an icon shows no discount until one is set.
  Sprite* badge = AddSprite(s, t,
                            {.name = "Discount",
                             .sprite = Style::Sprites::Button,
                             .pos = {kIcon.x / 2 - 40, kIcon.y / 2 - 18},
                             .size = {88, 40},
                             .depth = 13,
                             .color = Style::Warning,
                             .active = false});
  // The label is a child of the badge, so switching this one object shows or hides both.
  data->DiscountOverlay = &badge->GetGameObject();
  data->DiscountLabel = AddLabel(s, &badge->GetTransform(), {.name = "Text", .size = Style::Small, .depth = 14});
  o.AddComponent<TouchArea>();
  auto* touch = o.AddComponent<Button>();
  touch->TintColors = false;
  // Icons can be removed while the callback still exists, so it checks that its data is there
  // before using it.
  Ref<PlaneSelectIconDataHandler> ref(data);
  touch->OnClick.Add([ref] {
    if (PlaneSelectIconDataHandler* d = ref.Get()) d->OnClick();
  });
  return &o;
}

// The row of aircraft along the bottom: it scrolls, hints that it does until touched, and
// centres on the selection.
void BuildPlaneRow(GameSceneContext& ctx, ScreenTweenHandler& slides, Transform& screen, PlaneManager& planes) {
  Scene& s = ctx.TheScene;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  // Anchored to the UI root instead of the screen, so the row follows the window's real width and
  // is not held to the 1280 given as its size. From the bottom edge it reaches from 8 to 192.
  // Clipping cuts off icons that are scrolled past its ends.
  Panel* view = AddPanel(s, &screen,
                         {.name = "PlaneRow",
                          .size = {1280, kRowHeight},
                          .depth = 4,
                          .anchor = {.target = root,
                                     .left = {.rel = 0, .abs = 0},
                                     .bottom = {.rel = 0, .abs = 8},
                                     .right = {.rel = 1, .abs = 0},
                                     .top = {.rel = 0, .abs = 8 + static_cast<int>(kRowHeight)}},
                          .clipping = true});
  Style::AddSlide(slides, *view, Edge::Bottom);
  AddSprite(s, &view->GetTransform(),
            {.name = "Band",
             .sprite = Style::Sprites::White,
             .depth = 1,
             .color = Style::Navy,
             .alpha = 0.75f,
             .anchor = AnchorDef::Fill()});
  auto* scroll = view->GetGameObject().AddComponent<ScrollView>();
  scroll->Motion = ScrollView::Movement::Horizontal;
  GameObject* content = s.CreateObject("Planes", &view->GetTransform());
  // The vertical offset is half an icon plus the table's padding of 4, or 84. An icon that hangs
  // below that origin with the same padding has its centre at 0, the middle of the row.
  content->GetTransform().SetLocalPosition({-560, kIcon.y / 2 + 4, 0});
  scroll->Content = content;
  auto* table = content->AddComponent<Table>();
  table->Padding = {8, 4};
  auto* centre = content->AddComponent<CenterOnChild>();
  // Starts disabled, so adding it does not centre the row on anything by itself. PlaneManager
  // receives the pointer below and decides when to use it.
  centre->SetEnabled(false);
  // Track and thumb have an alpha of 0 and are never seen as built here. They exist because the
  // scroll bar needs them and the scrolling hint reads the row's position through that bar.
  Widget* track = AddWidget(s, &view->GetTransform(), {.name = "ScrollTrack", .size = {400, 8}, .alpha = 0});
  Widget* thumb = AddWidget(s, &track->GetTransform(), {.name = "Thumb", .size = {100, 8}, .alpha = 0});
  auto* bar = track->GetGameObject().AddComponent<ScrollBar>();
  bar->Foreground = thumb;
  scroll->SetHorizontalScrollBar(bar);
  // The hint needs both the bar and the scroll view, so it is added after them.
  auto* hint = view->GetGameObject().AddComponent<AutoScrollUntilTouched>();
  hint->SelfProgressBar = bar;
  hint->ListView = scroll;
  // From here on PlaneManager holds the parts of the row. Whoever replaces one of them has to
  // update the matching pointer as well.
  planes.PlaneSelectIconContainer = content;
  planes.PlaneSelectUITable = table;
  planes.PlaneSelectCenterOnChild = centre;
  planes.AutoScroller = hint;
  // The function captures nothing from this call, so it can be used long after the screen is
  // built.
  planes.PlaneSelectIconTemplate = [](Scene& sc, Transform* parent) { return BuildPlaneIcon(sc, parent); };
}

// A rating: its name and a bar whose right edge sits at the rating.
Widget* AddRating(Scene& s, Transform* panel, const std::string& caption, float y) {
  // The caption is also the object's name, and it comes from the texts, so a lookup by name would
  // change with the wording.
  AddLabel(s, panel,
           Style::TextDef({.name = caption,
                           .text = caption,
                           .size = Style::Small,
                           .pos = {-kInfo.x / 2 + 28, y},
                           .depth = 12,
                           .pivot = Widget::Pivot::Left}));
  Sprite* track = AddSprite(s, panel,
                            {.name = caption + "Track",
                             .sprite = Style::Sprites::Button,
                             .pos = {60, y},
                             .size = {220, 16},
                             .depth = 12,
                             .color = Style::Hex(0x0B1426)});
  // The other three edges are fixed to the track, and only the right one carries the rating. At
  // 0.5 the bar fills 110 of the track's 220 units, and 0.25 would fill 55. The starting half is a
  // placeholder; the returned widget lets the handler move the edge.
  return AddSprite(s, &track->GetTransform(),
                   {.name = "Value",
                    .sprite = Style::Sprites::Button,
                    .depth = 13,
                    .color = Style::Amber,
                    .anchor = {.left = {.rel = 0, .abs = 0},
                               .bottom = {.rel = 0, .abs = 0},
                               .right = {.rel = 0.5f, .abs = 0},
                               .top = {.rel = 1, .abs = 0}}});
}

// The information panel on the right; its own slide carries each new selection in.
void BuildInfoPanel(GameSceneContext& ctx, ScreenTweenHandler& slides, Transform& screen, PlaneManager& planes) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  // Only the right and top edges are anchored, so the panel keeps its size of 420 by 440 and stays
  // 24 units from the window's right edge and 8 below the top bar.
  Sprite* panel = Style::AddPanelBox(
      s, &screen,
      {.name = "PlaneInfo",
       .size = kInfo,
       .depth = 10,
       .pivot = Widget::Pivot::TopRight,
       .anchor = {
           .target = root, .right = {.rel = 1, .abs = -24}, .top = {.rel = 1, .abs = -(Style::TopBarHeight + 8)}}});
  // One tween serves two purposes: it is part of the screen's own slides, and the handler below
  // runs it for a new selection. Changing its edge or position affects both.
  UIAnchorAdjustPositionTween* slide = Style::AddSlide(slides, *panel, Edge::Right);
  auto* info = panel->GetGameObject().AddComponent<RightPlaneInfoHandler>();
  info->SelfTween = slide;
  info->InAnimationCurve = AnimationCurve::EaseInOut();
  info->OutAnimationCurve = AnimationCurve::EaseInOut();
  // The children below are placed from the panel's top-right pivot: shift to its centre.
  GameObject* body = s.CreateObject("Body", &panel->GetTransform());
  // From here the children use the panel's centre as origin, so the bottom edge is at -220 and the
  // top at 220.
  body->GetTransform().SetLocalPosition({-kInfo.x / 2, -kInfo.y / 2, 0});
  Transform* b = &body->GetTransform();
  // 180 above the centre is 40 below the top edge; long names shrink to stay on one line of 380
  // units.
  info->PlaneTitleLabel = AddLabel(s, b,
                                   Style::TextDef({.name = "Title",
                                                   .size = Style::Heading,
                                                   .pos = {0, kInfo.y / 2 - 40},
                                                   .depth = 12,
                                                   .color = Style::Gold,
                                                   .width = kInfo.x - 40,
                                                   .height = 44,
                                                   .overflow = Label::Overflow::ShrinkContent}));
  // The four ratings are 44 units apart, from 120 down to -12, which leaves the seats line at -64
  // clear of the last one.
  info->SpeedValueWidget = AddRating(s, b, texts.Get("PlaneSpeed"), 120);
  info->HandlingValueWidget = AddRating(s, b, texts.Get("PlaneHandling"), 76);
  info->WeightValueWidget = AddRating(s, b, texts.Get("PlaneWeight"), 32);
  info->FuelValueWidget = AddRating(s, b, texts.Get("PlaneFuel"), -12);
  info->TotalSeatsLabel =
      AddLabel(s, b, Style::TextDef({.name = "Seats", .size = Style::Body, .pos = {0, -64}, .depth = 12}));
  // Centred at -148 and 104 high, the button ends 20 units above the panel's bottom edge.
  MenuButton main = Style::AddStyledButton(s, b,
                                           {.name = "PlayButton",
                                            .kind = Style::ButtonKind::Primary,
                                            .pos = {0, -kInfo.y / 2 + 72},
                                            .size = {kInfo.x - 56, 104},
                                            .depth = 12,
                                            .action = BA::RightPlaneSelectButton,
                                            .text = "",
                                            .textSize = Style::Heading});
  info->PlayButtonLabel = main.Text;
  Transform* key = &main.Key->GetTransform();
  // The key carries three labels in all: the main one, and this one with the price beneath it.
  // These two start hidden because they lie over the main label, so the handler has to switch
  // between the sets and not show them together.
  info->BuyButtonLabel = AddLabel(s, key,
                                  {.name = "Buy",
                                   .text = texts.Get("PlaneBuy"),
                                   .size = Style::Heading,
                                   .pos = {0, 16},
                                   .depth = 13,
                                   .active = false});
  info->PriceLabel =
      AddLabel(s, key, {.name = "Price", .size = Style::Body, .pos = {0, -22}, .depth = 13, .active = false});
  // Stored last, once the handler has all its widgets.
  planes.PlaneSelectRightInfo = info;
}

// Shown when an aircraft is obtained: fly its training now, or skip it.
void BuildUnlockPopup(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  // The manager sits on the managers' object and not on the box, so hiding the box does not
  // disable the component that has to open it.
  auto* popup = ctx.Managers->AddComponent<PlaneUnlockedPopupManager>();
  GameObject* box = s.CreateObject("PlaneUnlockedPopup", &screen);
  // Hidden before its contents are added, so the popup does not show until it is opened.
  box->SetActive(false);
  Style::AddLayer(*box, Style::UnlockLayer);  // over the aircraft row
  popup->Container = box;
  Transform* t = &box->GetTransform();
  // Covers the whole screen just below the popup's panel (40 against 41), so taps beside the panel
  // do not reach the aircraft row.
  AddSprite(
      s, t,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 40, .color = Style::Shade})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Style::AddPanelBox(s, t, {.name = "Panel", .size = {720, 420}, .depth = 41});
  AddLabel(s, t,
           Style::TextDef({.name = "Heading",
                           .text = texts.Get("PlaneUnlockedTitle"),
                           .size = Style::Title,
                           .pos = {0, 160},
                           .depth = 42,
                           .color = Style::Gold}));
  // Icon and text are left without content here; the popup manager fills them for the aircraft
  // that was obtained.
  popup->PlaneIcon = AddSprite(
      s, t, {.name = "Icon", .sprite = Style::Sprites::White, .pos = {0, 50}, .size = {240, 136}, .depth = 42});
  popup->NewPlaneLabel =
      AddLabel(s, t, Style::TextDef({.name = "Text", .size = Style::Body, .pos = {0, -56}, .depth = 42}));
  // The two buttons mirror each other at -150 and 150 and differ in their action; only this one is
  // given the primary look.
  Style::AddStyledButton(s, t,
                         {.name = "TrainButton",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {-150, -148},
                          .depth = 42,
                          .action = BA::PlaneUnlockedPopupBox,
                          .text = texts.Get("PlaneUnlockedTrain")});
  Style::AddStyledButton(s, t,
                         {.name = "SkipButton",
                          .pos = {150, -148},
                          .depth = 42,
                          .action = BA::PlaneUnlockedPopupBoxSkip,
                          .text = texts.Get("PlaneUnlockedSkip")});
}
}  // namespace

// The plane select screen: the hangar's stage behind it, the aircraft row at the bottom, the
// chosen aircraft's information on the right.
void BuildPlaneSelectScreen(GameSceneContext& ctx, Transform& screen) {
  auto* planes = ctx.Managers->GetComponent<PlaneManager>();
  // Logs the message and leaves before anything is built, since the row and the panel both write
  // into PlaneManager.
  TV_ERR_FAIL_COND_MSG(!planes, "Plane select screen: the managers have no PlaneManager");
  // The row and the information panel add their slides to this one handler, so the screen brings
  // both in together.
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::PlaneSelect);
  BuildPlaneRow(ctx, slides, screen, *planes);
  BuildInfoPanel(ctx, slides, screen, *planes);
  BuildUnlockPopup(ctx, screen);
}

}  // namespace tv
