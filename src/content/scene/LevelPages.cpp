/*
 * Builds the level select screen: a sideways scrolling view, a bar with page buttons and dots, and
 * the recipe for the pages. BuildLevelPages makes the view and the bar at once, but gives
 * LevelManager a container and a template for the pages, so a page comes into being when that
 * template is called; BuildPage then makes it and AddIcon its tiles. The widgets that change later
 * are stored in the tile's, the page's or the screen's handler. Several labels have no text yet,
 * and both tweens start switched off.
 */
#include "content/scene/LevelPages.h"

#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "missions/LevelManager.h"
#include "missions/LevelSelectIconDataHandler.h"
#include "missions/LevelSelectScreenManager.h"
#include "missions/LevelSelectionPageHandler.h"
#include "missions/MenuLevelButtonHandler.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CenterOnChild.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/TweenScale.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;

// Shared by the page bar, which is this high, and the page view, whose lower edge rests on it.
constexpr int kBottomBar = 120;  // page buttons and dots
// In a tile, the picture and title hang from the top edge while the reward and stars stand on the
// bottom one, so a smaller height pushes the two groups into each other.
constexpr float kTileHeight = 300;

// The "new" badge pulses until the level is first flown.
Widget* AddNewBadge(Scene& s, Transform* tile, const std::string& caption, LevelSelectIconDataHandler& data) {
  // Sticks out 12 beyond the tile's top right corner. Depths 16 and 17 put it over the picture and
  // texts, which end at 13, and under the tile's lock at 18.
  Sprite* badge = AddSprite(s, tile,
                            {.name = "New",
                             .sprite = Style::Sprites::Circle,
                             .size = {64, 64},
                             .depth = 16,
                             .color = Style::Warning,
                             .anchor = {.right = {.rel = 1, .abs = 12}, .top = {.rel = 1, .abs = 12}}});
  AddLabel(s, &badge->GetTransform(), {.name = "Text", .text = caption, .size = Style::Small, .depth = 17});
  // Grows to 1.15 times its size in 0.6 s and shrinks back in the same time, so a full beat takes
  // 1.2 s.
  auto* pulse = badge->GetGameObject().AddComponent<TweenScale>();
  pulse->From = Vector3::One();
  pulse->To = {1.15f, 1.15f, 1};
  pulse->Duration = 0.6f;
  pulse->TweenStyle = Tweener::Style::PingPong;
  pulse->EaseMethod = Tweener::Method::EaseInOut;
  // The badge stays still until the tween is switched on through data.NewLevelTween.
  pulse->SetEnabled(false);
  data.NewLevelTween = pulse;
  data.LevelNew = badge;
  return badge;
}

void AddStars(Scene& s, Transform* tile, LevelSelectIconDataHandler& data) {
  // Points at the handler's own fields, so the loop below fills them in place; this order makes
  // Star1 the leftmost.
  Ref<Sprite>* stars[] = {&data.Star1, &data.Star2, &data.Star3};
  // The left edges lie at -60, -20 and 20 from the tile's middle, so three stars 40 wide fill -60
  // to 60, centred and without gaps.
  for (int i = 0; i < 3; ++i)
    *stars[i] = AddSprite(s, tile,
                          {.name = "Star" + std::to_string(i + 1),
                           .sprite = Style::Sprites::Star,
                           .size = {40, 40},
                           .depth = 13,
                           .anchor = {.left = {.rel = 0.5f, .abs = -60 + 40 * i}, .bottom = {.rel = 0, .abs = 16}}});
}

void AddLock(Scene& s, Transform* tile, LevelSelectIconDataHandler& data) {
  // Covers the whole tile, one step above the badge's text at 17. Its colour is partly
  // transparent, so the level still shows dimly through it.
  Sprite* lock = AddSprite(s, tile,
                           {.name = "Lock",
                            .sprite = Style::Sprites::Panel,
                            .depth = 18,
                            .color = Color(0.02f, 0.03f, 0.08f, 0.72f),
                            .anchor = AnchorDef::Fill()});
  AddSprite(s, &lock->GetTransform(),
            {.name = "LockIcon", .sprite = Style::Sprites::Lock, .pos = {0, 24}, .size = {72, 72}, .depth = 19});
  // Made without a text; the star count is written through data.ReqStarCount.
  data.ReqStarCount = AddLabel(
      s, &lock->GetTransform(),
      Style::TextDef({.name = "Stars", .size = Style::Body, .pos = {0, -44}, .depth = 19, .color = Style::Gold}));
  // The icon and the count are children of this object, so switching it on or off takes them
  // along.
  data.LockOverlay = &lock->GetGameObject();
}

// One level's tile: picture, name, reward, stars, badge and lock; the tile is the button.
GameObject* AddIcon(Scene& s, Transform* page, int slot, int perPage, const std::string& newCaption) {
  // The tiles share the page's width: with 4 a page, slot 1 runs from 0.25 to 0.5 of it, less 12
  // on either side, which leaves 24 between neighbours.
  const float width = 1.0f / static_cast<float>(perPage);
  Sprite* tile = AddSprite(s, page,
                           {.name = "LevelIcon" + std::to_string(slot + 1),
                            .sprite = Style::Sprites::Panel,
                            .size = {220, kTileHeight},
                            .depth = 10,
                            .color = Style::Navy,
                            .alpha = Style::PanelAlpha,
                            .anchor = {.left = {.rel = width * static_cast<float>(slot), .abs = 12},
                                       .right = {.rel = width * static_cast<float>(slot + 1), .abs = -12},
                                       .top = {.rel = 1, .abs = -64}}});
  Transform* t = &tile->GetTransform();
  GameObject& o = tile->GetGameObject();
  // Filled in step by step by the code below and by AddStars, AddNewBadge and AddLock, so its
  // fields are complete only once those have run.
  auto* data = o.AddComponent<LevelSelectIconDataHandler>();
  auto* button = o.AddComponent<MenuLevelButtonHandler>();
  o.AddComponent<TouchArea>();
  auto* touch = o.AddComponent<Button>();
  touch->TintColors = false;
  // The click handler holds a Ref instead of the bare pointer and asks it at the time of the
  // click; if it gives null, the tap does nothing.
  Ref<MenuLevelButtonHandler> level(button);
  touch->OnClick.Add([level] {
    if (MenuLevelButtonHandler* b = level.Get()) b->OnClick();
  });
  data->LevelBorder =
      AddSprite(s, t,
                {.name = "Border",
                 .sprite = Style::Sprites::Button,
                 .depth = 11,
                 .alpha = 0.25f,
                 .anchor = AnchorDef::Fill(nullptr, {.left = -3, .bottom = -3, .right = -3, .top = -3})});
  // A white sprite keeps the place for the level's picture, from 12 to 148 below the tile's top
  // and so 136 high.
  data->LevelIcon = AddSprite(s, t,
                              {.name = "Picture",
                               .sprite = Style::Sprites::White,
                               .depth = 12,
                               .anchor = {.left = {.rel = 0, .abs = 12},
                                          .bottom = {.rel = 1, .abs = -148},
                                          .right = {.rel = 1, .abs = -12},
                                          .top = {.rel = 1, .abs = -12}}});
  // Runs from 156 to 226 below the top, 8 under the picture. ShrinkContent makes a long name
  // smaller instead of letting it spill out of the tile.
  data->LevelTitle = AddLabel(s, t,
                              Style::TextDef({.name = "Title",
                                              .size = Style::Body,
                                              .depth = 13,
                                              .anchor = {.left = {.rel = 0, .abs = 8},
                                                         .bottom = {.rel = 1, .abs = -226},
                                                         .right = {.rel = 1, .abs = -8},
                                                         .top = {.rel = 1, .abs = -156}},
                                              .overflow = Label::Overflow::ShrinkContent}));
  // Starts 56 above the tile's bottom, just where the stars end: they stand at 16 and are 40 high.
  data->LevelReward = AddLabel(s, t,
                               Style::TextDef({.name = "Reward",
                                               .size = Style::Small,
                                               .depth = 13,
                                               .anchor = {.left = {.rel = 0, .abs = 8},
                                                          .bottom = {.rel = 0, .abs = 56},
                                                          .right = {.rel = 1, .abs = -8},
                                                          .top = {.rel = 0, .abs = 84}},
                                               .overflow = Label::Overflow::ShrinkContent}));
  AddStars(s, t, *data);
  AddNewBadge(s, t, newCaption, *data);
  AddLock(s, t, *data);
  return &o;
}

// A page: title and summary above, the level icons, and the lock over all of it.
GameObject* BuildPage(Scene& s, Transform* parent, int perPage, const std::string& newCaption) {
  // The same 1280 by 500 that BuildLevelPages gives to PageView; keep the two in step.
  Widget* page = AddWidget(s, parent, {.name = "LevelPage", .size = {1280, 500}});
  Transform* t = &page->GetTransform();
  auto* handler = page->GetGameObject().AddComponent<LevelSelectionPageHandler>();
  handler->SelfWidget = page;
  // Title and statistics have no text here; they are written through the handler's fields.
  handler->PageTitle =
      AddLabel(s, t,
               Style::TextDef({.name = "PageTitle",
                               .size = Style::Heading,
                               .depth = 10,
                               .pivot = Widget::Pivot::Left,
                               .anchor = {.left = {.rel = 0, .abs = 24}, .top = {.rel = 1, .abs = -8}}}));
  handler->StatsLabel =
      AddLabel(s, t,
               Style::TextDef({.name = "Stats",
                               .size = Style::Small,
                               .depth = 10,
                               .pivot = Widget::Pivot::BottomLeft,
                               .anchor = {.left = {.rel = 0, .abs = 24}, .bottom = {.rel = 0, .abs = 0}},
                               .lineSpacing = 6}));
  // Tiles are added from left to right, so the index in LevelIconList is the slot on the page. A
  // perPage of 0 leaves the list empty.
  for (int i = 0; i < perPage; ++i) handler->LevelIconList.emplace_back(AddIcon(s, t, i, perPage, newCaption));
  // A locked page swallows taps on its icons with the deny sound.
  Sprite* lock = AddButton(s, t,
                           {.name = "Lockscreen",
                            .sprite = Style::Sprites::Panel,
                            .depth = 30,
                            .color = Color(0.02f, 0.03f, 0.08f, 0.8f),
                            .anchor = AnchorDef::Fill(nullptr, {.left = 8, .bottom = 0, .right = 8, .top = 52}),
                            .active = false,
                            .action = BA::ScreenLockOverlay,
                            .tint = false})
                     .Key;
  handler->Lockscreen = &lock->GetGameObject();
  // Icon and text hang under the lock, so they appear and vanish with it.
  handler->LockscreenSprite =
      AddSprite(s, &lock->GetTransform(),
                {.name = "LockIcon", .sprite = Style::Sprites::Lock, .pos = {0, 60}, .size = {120, 120}, .depth = 31});
  // ResizeHeight keeps the width at 900 and lets a longer text grow in height, where the tile
  // titles shrink instead.
  handler->LockscreenLabel = AddLabel(s, &lock->GetTransform(),
                                      Style::TextDef({.name = "LockText",
                                                      .size = Style::Heading,
                                                      .pos = {0, -60},
                                                      .depth = 31,
                                                      .width = 900,
                                                      .overflow = Label::Overflow::ResizeHeight}));
  return &page->GetGameObject();
}

// Previous and next page, and one dot per page with the current one marked.
void BuildPageBar(GameSceneContext& ctx, ScreenTweenHandler& slides, Transform& screen,
                  LevelSelectScreenManager& pages) {
  Scene& s = ctx.TheScene;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  // Anchored to the UI root, so the bar follows its full width and stays on its bottom edge. It is
  // given Edge::Bottom for its slide, while the page view gets Edge::Right.
  Widget* bar = Style::AddSlideGroup(ctx, slides, screen,
                                     {.name = "PageBar",
                                      .size = {1280, kBottomBar},
                                      .anchor = {.target = root,
                                                 .left = {.rel = 0, .abs = 0},
                                                 .bottom = {.rel = 0, .abs = 0},
                                                 .right = {.rel = 1, .abs = 0},
                                                 .top = {.rel = 0, .abs = kBottomBar}}},
                                     Edge::Bottom);
  Transform* b = &bar->GetTransform();
  // Both page buttons start with an empty text; their labels go to the screen manager below, which
  // is how they get their captions.
  MenuButton prev = Style::AddStyledButton(s, b,
                                           {.name = "PrevPage",
                                            .pos = {0, 0},
                                            .size = {300, Style::ThumbSize},
                                            .depth = 20,
                                            .pivot = Widget::Pivot::Left,
                                            .anchor = {.left = {.rel = 0, .abs = 24}},
                                            .action = BA::LevelSelectPrevPage,
                                            .text = ""});
  MenuButton next = Style::AddStyledButton(s, b,
                                           {.name = "NextPage",
                                            .pos = {0, 0},
                                            .size = {300, Style::ThumbSize},
                                            .depth = 20,
                                            .pivot = Widget::Pivot::Right,
                                            .anchor = {.right = {.rel = 1, .abs = -24}},
                                            .action = BA::LevelSelectNextPage,
                                            .text = ""});
  // A text box of 272 in a button of 300 leaves 14 on either side, and longer captions shrink to
  // fit it.
  prev.Text->SetOverflow(Label::Overflow::ShrinkContent);
  prev.Text->SetSize(272, 60);
  next.Text->SetOverflow(Label::Overflow::ShrinkContent);
  next.Text->SetSize(272, 60);
  // PrevPage covers 24 to 324, so starting at 340 leaves a gap of 16. Widening that button means
  // moving this one.
  Style::AddStyledButton(s, b,
                         {.name = "StatsButton",
                          .size = {Style::ThumbSize, Style::ThumbSize},
                          .depth = 20,
                          .pivot = Widget::Pivot::Left,
                          .anchor = {.left = {.rel = 0, .abs = 340}},
                          .action = BA::ClassStatsInfo,
                          .icon = "info"});
  pages.PreviousPageButton = &prev.Key->GetGameObject();
  pages.NextPageButton = &next.Key->GetGameObject();
  pages.PreviousPageButtonLabel = prev.Text;
  pages.NextPageButtonLabel = next.Text;
  // Whole pages are counted: 40 levels at 4 a page give 10 dots, and so do 42, as the division
  // drops the rest. A page size of 0 would divide by zero, so it gives no dots.
  const int count =
      ctx.Content.LevelsPerPage > 0 ? static_cast<int>(ctx.Content.Levels.size()) / ctx.Content.LevelsPerPage : 0;
  constexpr float kDot = 24;
  for (int i = 0; i < count; ++i) {
    // Centres the row on the bar: 5 dots stand at -48, -24, 0, 24 and 48.
    const float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kDot;
    // Added in page order, so the index in IndicatorPositions is the page's index.
    pages.IndicatorPositions.emplace_back(AddSprite(s, b,
                                                    {.name = "Dot" + std::to_string(i),
                                                     .sprite = Style::Sprites::Circle,
                                                     .pos = {x, 0},
                                                     .size = {12, 12},
                                                     .depth = 20,
                                                     .color = Style::TextDim,
                                                     .alpha = 0.6f}));
  }
  // Starts on the first dot, by the same sum as above with i = 0: for 5 dots, -(4 / 2) x 24 = -48.
  // Being 20 wide and one step higher in depth, it covers the dot of 12 beneath it.
  Sprite* mark = AddSprite(s, b,
                           {.name = "CurrentDot",
                            .sprite = Style::Sprites::Circle,
                            .pos = {-(static_cast<float>(count - 1) / 2) * kDot, 0},
                            .size = {20, 20},
                            .depth = 21,
                            .color = Style::Amber});
  // The end points are not set here and the tween is off, so whoever moves the mark has to set
  // them through CurrentIndicatorTweener before switching it on.
  auto* move = mark->GetGameObject().AddComponent<TweenPosition>();
  move->Duration = 0.2f;
  move->EaseMethod = Tweener::Method::EaseOut;
  move->SetEnabled(false);
  pages.CurrentIndicatorTweener = move;
}
}  // namespace

void BuildLevelPages(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  auto* levels = ctx.Managers->GetComponent<LevelManager>();
  // `levels` is used further down without another test. Checking before the first widget is made
  // keeps a failure from leaving a half-built screen.
  TV_ERR_FAIL_COND_MSG(!levels, "Level select screen: the managers have no LevelManager for the level pages");
  GameObject* root = &ctx.UiRoot->GetGameObject();
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::LevelSelect);
  // Made before the view and the bar, because both store their widgets in it.
  auto* pages = screen.GetGameObject().AddComponent<LevelSelectScreenManager>();

  // Reaches from the top of the page bar to 8 below the top bar. Clipping cuts off the
  // neighbouring pages, which would otherwise show beside the current one.
  Panel* view = AddPanel(s, &screen,
                         {.name = "PageView",
                          .size = {1280, 500},
                          .depth = 2,
                          .anchor = {.target = root,
                                     .left = {.rel = 0, .abs = 0},
                                     .bottom = {.rel = 0, .abs = kBottomBar},
                                     .right = {.rel = 1, .abs = 0},
                                     .top = {.rel = 1, .abs = -(Style::TopBarHeight + 8)}},
                          .clipping = true});
  Style::AddSlide(slides, *view, Edge::Right);
  auto* scroll = view->GetGameObject().AddComponent<ScrollView>();
  scroll->Motion = ScrollView::Movement::Horizontal;
  Widget* container = AddWidget(s, &view->GetTransform(), {.name = "Level Pages", .anchor = AnchorDef::Fill()});
  // The anchors make the container fill the view; applied again and again, they would pull it back
  // while it scrolls.
  container->UpdateMode = Widget::AnchorUpdate::OnEnable;  // the scroll view moves it
  scroll->Content = &container->GetGameObject();
  // Sits on the container, as that is the object handed to LevelManager as the parent of the
  // pages. The screen manager gets it as PanelScrollCenter.
  auto* centre = container->GetGameObject().AddComponent<CenterOnChild>();
  centre->SpringStrength = 10;
  pages->PanelScrollCenter = centre;
  // The scroll position, read by the page indicator; it draws nothing.
  Widget* track = AddWidget(s, &view->GetTransform(), {.name = "ScrollTrack", .size = {400, 8}, .alpha = 0});
  Widget* thumb = AddWidget(s, &track->GetTransform(), {.name = "Thumb", .size = {100, 8}, .alpha = 0});
  auto* progress = track->GetGameObject().AddComponent<ScrollBar>();
  progress->Foreground = thumb;
  // Links the invisible bar to the view: scrolling moves the bar's value, its OnChange fires, and
  // the screen manager hears of it through ScreenScrollMoved.
  scroll->SetHorizontalScrollBar(progress);
  Ref<LevelSelectScreenManager> manager(pages);
  // The new value is not passed on; the manager has the bar itself in PanelScrollProgress. The Ref
  // is asked on each change, as for the tiles' clicks.
  progress->OnChange.Add([manager](float) {
    if (LevelSelectScreenManager* m = manager.Get()) m->ScreenScrollMoved();
  });
  pages->PanelScrollProgress = progress;

  levels->LevelSelectContainer = &container->GetGameObject();
  // The tiles per page come from the manager, while BuildPageBar counts its dots with the
  // content's LevelsPerPage. The two have to agree, or the dots no longer match the pages.
  const int perPage = levels->LevelsPerPage;
  const std::string newCaption = ctx.Content.Texts.Get("LevelNew");
  // May run long after this function has returned, so it captures copies of the number and the
  // caption and nothing of ctx. The caption is looked up once, so later pages carry the text as it
  // was when the screen was built.
  levels->LevelSelectPageTemplate = [perPage, newCaption](Scene& sc, Transform* parent) {
    return BuildPage(sc, parent, perPage, newCaption);
  };
  BuildPageBar(ctx, slides, screen, *pages);
}

void BuildLevelSelectScreen(GameSceneContext& ctx, Transform& screen) { BuildLevelPages(ctx, screen); }

}  // namespace tv
