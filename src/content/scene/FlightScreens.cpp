/*
 * Builds three screens around a flight: the cover while a mission loads, the pause menu and the
 * choice of controls. Each builder puts its screen on a style layer, fetches the slide handler for
 * its screen name and registers one sprite with it, the cover or the card; whatever hangs under
 * that sprite travels with it. Buttons carry just an action value and a text, so what a press does
 * is decided by the handler of those actions. Depths rise from back to front, 40 to 42 over the
 * flight and 60 to 62 while loading, and a new widget has to fit into that order.
 */
#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "missions/BriefScreenManager.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "roster/PlaneSelectReadouts.h"
#include "ui/LoadingPlaneWobble.h"
#include "ui/SceneHelpers.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using S = MenuScreenManager::ScreenNames;
using Edge = UIAnchorAdjustPositionTween::Edge;

// Dims what lies behind a card. The square reaches 2000 units each way from the centre, so it
// needs no anchor while the UI stays smaller than that. It hangs under the screen and not under
// the card, so it keeps its place while the card slides.
Sprite* AddShade(Scene& s, Transform& screen, int depth) {
  Sprite* shade = AddSprite(
      s, &screen,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = depth, .color = Style::Shade});
  shade->GetGameObject().AddComponent<TouchArea>();
  return shade;
}
// Testing tools beside the pause menu, shown only in debug mode.
void BuildDebugPanel(GameSceneContext& ctx, Transform& screen, Widget& card) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  // The panel is a child of the screen, not of the card, so the card's slide does not carry it.
  // Its centre at x 470 and width of 300 put its left edge at 320, which leaves 40 units to the
  // card, whose right edge is at 280.
  Sprite* panel =
      Style::AddPanelBox(s, &screen, {.name = "DebugPanel", .pos = {470, 0}, .size = {300, 560}, .depth = 41});
  // The component sits on the card and is handed the panel, so hiding the panel does not switch
  // off the component that has to show it again.
  card.GetGameObject().AddComponent<DebugModePanel>()->Panel = &panel->GetGameObject();
  Transform* p = &panel->GetTransform();
  struct Tool {
    const char* name;
    BA action;
    const char* text;
  };
  const Tool tools[] = {{"UnfreezeButton", BA::UnFreezePlane, "DebugUnfreeze"},
                        {"ThunderButton", BA::DebugThunder, "DebugThunder"},
                        {"SunnyButton", BA::DebugSunny, "DebugSunny"}};
  // The rows land at y 220, 124 and 28. A fourth would come to -68, on top of the strength caption
  // at -60, so another tool needs the lower half of the panel moved down first.
  float y = 220;
  for (const Tool& t : tools) {
    Style::AddStyledButton(s, p,
                           {.name = t.name,
                            .pos = {0, y},
                            .size = {256, Style::ThumbSize},
                            .depth = 42,
                            .action = t.action,
                            .text = texts.Get(t.text),
                            .textSize = Style::Small});
    y -= 96;
  }
  AddLabel(s, p,
           {.name = "StrengthCaption",
            .text = texts.Get("DebugStrength"),
            .size = Style::Small,
            .pos = {0, -60},
            .depth = 42,
            .color = Style::TextDim});
  // Created without text, since the component added next supplies the number. It stands between
  // the minus and plus buttons, whose centres are 90 units to either side.
  Label* strength = AddLabel(s, p, {.name = "Strength", .size = Style::Heading, .pos = {0, -150}, .depth = 42});
  strength->GetGameObject().AddComponent<DisplayStrengthMultiplier>();
  Style::AddStyledButton(s, p,
                         {.name = "WeakerButton",
                          .pos = {-90, -150},
                          .size = {Style::ThumbSize, Style::ThumbSize},
                          .depth = 42,
                          .action = BA::LowerPlaneStrengthMultiplier,
                          .icon = "minus"});
  Style::AddStyledButton(s, p,
                         {.name = "StrongerButton",
                          .pos = {90, -150},
                          .size = {Style::ThumbSize, Style::ThumbSize},
                          .depth = 42,
                          .action = BA::RaisePlaneStrengthMultiplier,
                          .icon = "plus"});
}
}  // namespace

// The cover while a mission loads: where the flight goes and with what, over the dusk sky.
void BuildLoadingScreen(GameSceneContext& ctx, Transform& screen) {
  // The cover comes down over the plane select screen and its aircraft row.
  Style::AddLayer(screen.GetGameObject(), Style::LoadingLayer);
  Scene& s = ctx.TheScene;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  // The cover slides down over the plane select and up off the world once the flight is ready,
  // together with the screen under it.
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, S::Loading);
  // Parented to the screen but anchored to the UI root, so it takes the root's full rectangle
  // whatever the size of the screen object. At depth 60 it lies above the cards and buttons of the
  // flight screens, which stop at 42.
  Sprite* cover = AddSprite(s, &screen,
                            {.name = "Cover",
                             .sprite = Style::Sprites::White,
                             .depth = 60,
                             .color = Palette::Dusk,
                             .anchor = AnchorDef::Fill(root)});
  cover->GetGameObject().AddComponent<TouchArea>();
  Style::AddSlide(slides, *cover, Edge::Top);
  // Everything below is a child of the cover and not of the screen, so the aircraft and both
  // labels move with it on the single slide registered above.
  Transform* c = &cover->GetTransform();
  Sprite* plane =
      AddSprite(s, c, {.name = "Aircraft", .sprite = "LoadingPlane", .pos = {0, 60}, .size = {480, 240}, .depth = 61});
  plane->GetGameObject().AddComponent<LoadingPlaneWobble>()->WobbleAmount = 3;
  // Both labels start empty and each gets a component that writes its text, because the
  // destination and the aircraft are not known when the scene is built.
  Label* entering =
      AddLabel(s, c, Style::TextDef({.name = "Entering", .size = Style::Title, .pos = {0, -120}, .depth = 62}));
  entering->GetGameObject().AddComponent<DisplayEnteringLabel>();
  Label* aircraft =
      AddLabel(s, c, Style::TextDef({.name = "AircraftName", .size = Style::Body, .pos = {0, -180}, .depth = 62}));
  aircraft->GetGameObject().AddComponent<DisplaySelectedPlane>();
}

// Paused in flight: carry on, fly again, get help or leave; debug tools when debug mode is on.
void BuildPauseScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::OverFlightLayer);  // over the head-up display
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, S::PauseScreen);
  AddShade(s, screen, 40);
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .size = {560, 600}, .depth = 41});
  // Just the card slides; the shade and the debug panel are separate children of the screen.
  Style::AddSlide(slides, *card, Edge::Left);
  Transform* c = &card->GetTransform();
  AddLabel(s, c,
           {.name = "Title", .text = texts.Get("PauseTitle"), .size = Style::Title, .pos = {0, 248}, .depth = 42});
  struct Row {
    const char* name;
    BA action;
    const char* text;
    Style::ButtonKind kind;
  };
  const Row rows[] = {{"Resume Button", BA::ResumeGame, "PauseResume", Style::ButtonKind::Primary},
                      {"Retry Button", BA::RetryLevel, "PauseRetry", Style::ButtonKind::Neutral},
                      {"Help Button", BA::GameHelp, "PauseHelp", Style::ButtonKind::Neutral},
                      {"Options Button", BA::Options, "PauseOptions", Style::ButtonKind::Neutral},
                      {"Quit Button", BA::QuitLevelToMenu, "PauseQuit", Style::ButtonKind::Destructive}};
  // Five rows, 96 units apart, end at y -232. The card is 600 high, so its lower edge is at -300,
  // and a sixth row at -328 would fall outside it: adding one means a taller card or a smaller
  // step.
  float y = 152;
  for (const Row& r : rows) {
    Style::AddStyledButton(s, c,
                           {.name = r.name,
                            .kind = r.kind,
                            .pos = {0, y},
                            .size = {400, Style::ThumbSize},
                            .depth = 42,
                            .action = r.action,
                            .text = texts.Get(r.text)});
    y -= 96;
  }
  BuildDebugPanel(ctx, screen, *card);
}

// Before the first flight: steer by tilting the phone or with the on-screen stick.
void BuildControlSelectionScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::OverFlightLayer);  // over the head-up display
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, S::ControlSelection);
  AddShade(s, screen, 40);
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .size = {880, 480}, .depth = 41});
  Style::AddSlide(slides, *card, Edge::Bottom);
  Transform* c = &card->GetTransform();
  AddLabel(s, c,
           {.name = "Title", .text = texts.Get("ControlsTitle"), .size = Style::Title, .pos = {0, 188}, .depth = 42});
  AddLabel(s, c,
           {.name = "Hint",
            .text = texts.Get("ControlsHint"),
            .size = Style::Body,
            .pos = {0, 128},
            .depth = 42,
            .color = Style::TextDim});
  // The two choices mirror each other about the middle. With a width of 344, centres at -200 and
  // 200 give spans of -372 to -28 and 28 to 372, a gap of 56 between them and 68 to the edges of
  // the card.
  Style::AddStyledButton(s, c,
                         {.name = "Tilt Button",
                          .pos = {-200, -40},
                          .size = {344, 232},
                          .depth = 42,
                          .action = BA::SetTiltControls,
                          .text = texts.Get("ControlsTilt"),
                          .textSize = Style::Heading,
                          .icon = "Tilt"});
  Style::AddStyledButton(s, c,
                         {.name = "Buttons Button",
                          .pos = {200, -40},
                          .size = {344, 232},
                          .depth = 42,
                          .action = BA::SetButtonControls,
                          .text = texts.Get("ControlsStick"),
                          .textSize = Style::Heading,
                          .icon = "Joystick"});
}

}  // namespace tv
