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
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using S = MenuScreenManager::ScreenNames;
using Edge = UIAnchorAdjustPositionTween::Edge;

Sprite* AddShade(Scene& s, Transform& screen, int depth) {
  Sprite* shade = AddSprite(
      s, &screen,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = depth, .color = Style::Shade});
  shade->GetGameObject().AddComponent<TouchArea>();
  return shade;
}
}  // namespace

// The cover while a mission loads: where the flight goes and with what, over the dusk sky.
void BuildLoadingScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  AddSprite(
      s, &screen,
      {.name = "Cover", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 60, .color = Palette::Dusk})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Sprite* plane = AddSprite(
      s, &screen, {.name = "Aircraft", .sprite = "LoadingPlane", .pos = {0, 60}, .size = {480, 240}, .depth = 61});
  plane->GetGameObject().AddComponent<LoadingPlaneWobble>()->WobbleAmount = 3;
  Label* entering =
      AddLabel(s, &screen, Style::TextDef({.name = "Entering", .size = Style::Title, .pos = {0, -120}, .depth = 62}));
  entering->GetGameObject().AddComponent<DisplayEnteringLabel>();
  Label* aircraft = AddLabel(
      s, &screen, Style::TextDef({.name = "Aircraft Name", .size = Style::Body, .pos = {0, -180}, .depth = 62}));
  aircraft->GetGameObject().AddComponent<DisplaySelectedPlane>();
}

// Paused in flight: carry on, fly again, get help or leave; debug tools when debug mode is on.
void BuildPauseScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, S::PauseScreen);
  AddShade(s, screen, 40);
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .size = {560, 600}, .depth = 41});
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
  const Row rows[] = {{"ResumeButton", BA::ResumeGame, "PauseResume", Style::ButtonKind::Primary},
                      {"RetryButton", BA::RetryLevel, "PauseRetry", Style::ButtonKind::Neutral},
                      {"HelpButton", BA::GameHelp, "PauseHelp", Style::ButtonKind::Neutral},
                      {"OptionsButton", BA::Options, "PauseOptions", Style::ButtonKind::Neutral},
                      {"QuitButton", BA::QuitLevelToMenu, "PauseQuit", Style::ButtonKind::Destructive}};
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
}

// Before the first flight: steer by tilting the phone or with the on-screen stick.
void BuildControlSelectionScreen(GameSceneContext& ctx, Transform& screen) {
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
  Style::AddStyledButton(s, c,
                         {.name = "TiltButton",
                          .pos = {-200, -40},
                          .size = {344, 232},
                          .depth = 42,
                          .action = BA::SetTiltControls,
                          .text = texts.Get("ControlsTilt"),
                          .textSize = Style::Heading,
                          .icon = "Tilt"});
  Style::AddStyledButton(s, c,
                         {.name = "StickButton",
                          .pos = {200, -40},
                          .size = {344, 232},
                          .depth = 42,
                          .action = BA::SetButtonControls,
                          .text = texts.Get("ControlsStick"),
                          .textSize = Style::Heading,
                          .icon = "Joystick"});
}

}  // namespace tv
