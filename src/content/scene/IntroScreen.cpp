/*
 * Builds the title screen as two groups that slide in from opposite edges: the name from the top,
 * the buttons from the bottom. Both are children of the screen but anchored to the UI root, so
 * they keep to the window's edges. They share one slide handler, made for the Intro screen, which
 * therefore has to exist before either group. The words come from the game's texts by key, and the
 * buttons carry only an action, handled elsewhere.
 */
#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;
}  // namespace

// The title screen: the game's name at the top, play and the small buttons at the bottom. The
// band between them stays free for notes shown there later.
void BuildIntroScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::Intro);

  // Only the top is anchored, lowered by the top bar's height and 24 units more, so the name
  // clears the bar.
  Widget* logo =
      Style::AddSlideGroup(ctx, slides, screen,
                           {.name = "Logo",
                            .size = {960, 200},
                            .pivot = Widget::Pivot::Top,
                            .anchor = {.target = root, .top = {.rel = 1, .abs = -(Style::TopBarHeight + 24)}}},
                           Edge::Top);
  // Places in this group count down from its top centre. The unseen debug button reaches from -20
  // to -160 and so covers the centres of both labels, at -72 and -156; its depth of 6 puts it
  // above them.
  Transform* l = &logo->GetTransform();
  AddLabel(s, l,
           Style::TextDef({.name = "Title",
                           .text = texts.Get("GameTitle"),
                           .size = 104,
                           .pos = {0, -72},
                           .depth = 5,
                           .color = Style::Gold,
                           .outline = 4}));
  AddLabel(s, l,
           Style::TextDef({.name = "Subtitle",
                           .text = texts.Get("GameSubtitle"),
                           .size = Style::Heading,
                           .pos = {0, -156},
                           .depth = 5}));
  // Pressing the name several times right after start switches the debug mode on.
  AddButton(s, l,
            {.name = "DebugTap",
             .sprite = Style::Sprites::White,
             .pos = {0, -90},
             .size = {560, 140},
             .depth = 6,
             .alpha = 0,
             .action = BA::DebugMode,
             .tint = false});

  Widget* menu = Style::AddSlideGroup(ctx, slides, screen,
                                      {.name = "Menu",
                                       .size = {1000, 224},
                                       .pivot = Widget::Pivot::Bottom,
                                       .anchor = {.target = root, .bottom = {.rel = 0, .abs = 40}}},
                                      Edge::Bottom);
  // Here places count up from the bottom centre: the play button, 104 tall around 168, ends at
  // 220, just inside the group's 224.
  Transform* m = &menu->GetTransform();
  Style::AddStyledButton(s, m,
                         {.name = "PlayButton",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {0, 168},
                          .size = {360, 104},
                          .depth = 10,
                          .action = BA::IntroPlay,
                          .text = texts.Get("IntroPlay"),
                          .textSize = Style::Title});
  // `text` is the key looked up in the game's texts, not the words shown.
  struct Small {
    const char* name;
    BA action;
    const char* text;
    float x;
  };
  // Centres 264 apart with buttons 248 wide leave gaps of 16. The row is 2 * 264 + 248 = 776 units
  // wide, which fits the narrowest screen, 960 at 4:3.
  const Small row[] = {{"OptionsButton", BA::Options, "IntroOptions", -264},
                       {"FeedbackButton", BA::GiveFeedback, "IntroFeedback", 0},
                       {"MoreGamesButton", BA::IntroMoreGames, "IntroMoreGames", 264}};
  for (const Small& b : row)
    Style::AddStyledButton(s, m,
                           {.name = b.name,
                            .pos = {b.x, 44},
                            .size = {248, Style::ThumbSize},
                            .depth = 10,
                            .action = b.action,
                            .text = texts.Get(b.text)});
}

}  // namespace tv
