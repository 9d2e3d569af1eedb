/*
 * Lays out the exit dialog in three depths: a dimming sheet at 30, the card at 31, and its texts
 * and buttons at 32. No button gets click code here; each only carries the ButtonAction that says
 * what was chosen. The texts come from the content, looked up by key.
 */
#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;
}  // namespace

// The exit confirmation: quit, stay, or rate the game on the way.
void BuildBackScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::BackscreenLayer);
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::Backscreen);
  // The sheet is far larger than the card, and its TouchArea takes the taps that land beside the
  // card, so they do not reach what lies below.
  AddSprite(
      s, &screen,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 30, .color = Style::Shade})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .size = {720, 360}, .depth = 31});
  // Only the card is given the slide. The texts and buttons are its children and travel with it,
  // while the sheet stays where it is.
  Style::AddSlide(slides, *card, Edge::Top);
  Transform* c = &card->GetTransform();
  AddLabel(s, c,
           {.name = "Question", .text = texts.Get("BackQuestion"), .size = Style::Title, .pos = {0, 110}, .depth = 32});
  AddLabel(s, c,
           {.name = "Hint",
            .text = texts.Get("BackHint"),
            .size = Style::Body,
            .pos = {0, 40},
            .depth = 32,
            .color = Style::TextDim});
  // The three buttons are 200 wide and centred at -224, 0 and 224, which leaves gaps of 24. The
  // outer edges fall at 324 on each side, within the card's half width of 360.
  Style::AddStyledButton(s, c,
                         {.name = "QuitButton",
                          .kind = Style::ButtonKind::Destructive,
                          .pos = {-224, -96},
                          .size = {200, Style::ThumbSize},
                          .depth = 32,
                          .action = BA::BackscreenYes,
                          .text = texts.Get("BackQuit")});
  Style::AddStyledButton(s, c,
                         {.name = "RateButton",
                          .pos = {0, -96},
                          .size = {200, Style::ThumbSize},
                          .depth = 32,
                          .action = BA::BackscreenRate,
                          .text = texts.Get("BackRate")});
  Style::AddStyledButton(s, c,
                         {.name = "StayButton",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {224, -96},
                          .size = {200, Style::ThumbSize},
                          .depth = 32,
                          .action = BA::BackscreenNo,
                          .text = texts.Get("BackStay")});
}

}  // namespace tv
