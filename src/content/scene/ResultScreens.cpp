/*
 * Lays out the three screens that end a flight: mission won, mission failed and training failed.
 * Each builder puts its screen on the over-flight layer, has ResultCard make the shade, the
 * sliding card and the title, and then hangs its own labels and buttons on the returned card so
 * that they move with it. Fixed wording is taken from the game texts during building, while
 * wording that depends on the flight is left to read-out components sitting on their labels.
 * Positions count from the card's centre, and the title and buttons are derived from the card
 * size, so they follow when it changes.
 */
#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "missions/ScoreReadouts.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenScale.h"
#include "ui/ScreenTweenHandler.h"
#include "ui/StarAnimationHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using S = MenuScreenManager::ScreenNames;
using Edge = UIAnchorAdjustPositionTween::Edge;

// The card every result screen sits on, sliding in over the world; returns its body.
Transform* ResultCard(GameSceneContext& ctx, Transform& screen, S name, Vector2 size, const std::string& title,
                      Color titleColor) {
  Scene& s = ctx.TheScene;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, name);
  // The shade belongs to the screen and not to the card, so it stays in place while the card
  // slides. Its TouchArea has no handler and simply takes the taps meant for what lies behind.
  AddSprite(s, &screen,
            {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 1, .color = Style::Shade})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .pos = {0, -24}, .size = size, .depth = 10});
  // Registering the card alone is enough to move the whole content, because everything added later
  // is a child of the card.
  Style::AddSlide(slides, *card, Edge::Top);
  Transform* c = &card->GetTransform();
  // The title keeps 48 units below the card's top edge whatever the size: a height of 600 puts it
  // at 252, a height of 440 at 172. Its depth of 12 lies above the card's 10.
  AddLabel(s, c,
           {.name = "Title",
            .text = title,
            .size = Style::Title,
            .pos = {0, size.y / 2 - 48},
            .depth = 12,
            .color = titleColor});
  return c;
}

// A read-out label of the result screens; the read-out component finds its label itself.
template <class Readout>
Readout* AddReadout(Scene& s, Transform* parent, const LabelDef& def) {
  // The label has to exist first, since the read-out is added to the label's own object and looks
  // for it there. A new kind of read-out needs no change here, just another template argument.
  Label* l = AddLabel(s, parent, def);
  return l->GetGameObject().AddComponent<Readout>();
}

// Adds the star row to the card and registers each star with the handler, left to right, so
// StarIcons[0] is ResultStar1. The handler is created before the loop because the stars take their
// sprite name from it.
void AddStars(Scene& s, Transform* c, float y) {
  auto* stars = c->GetGameObject().AddComponent<StarAnimationHandler>();
  for (int i = 0; i < 3; ++i) {
    // The stars stand 112 apart and are 96 wide, leaving gaps of 16, and the middle one is raised
    // by 16. With y = 160 they sit at (-112, 160), (0, 176) and (112, 160).
    Sprite* star = AddSprite(s, c,
                             {.name = "ResultStar" + std::to_string(i + 1),
                              .sprite = stars->StarSpriteName,
                              .pos = {static_cast<float>(i - 1) * 112, y + (i == 1 ? 16.0f : 0.0f)},
                              .size = {96, 96},
                              .depth = 13});
    auto* fade = star->GetGameObject().AddComponent<TweenAlpha>();
    fade->From = 0;
    fade->To = 1;
    fade->Duration = 0.25f;
    // Each star starts 0.2 seconds after the one before it: the delays are 0.3, 0.5 and 0.7. The
    // last fade therefore ends at 0.95 seconds and the last pop, which runs 0.35, at 1.05.
    fade->Delay = 0.3f + 0.2f * static_cast<float>(i);
    // Both tweens start disabled, so nothing plays while the screen is being built. The handler
    // receives pointers to them below and can start the ones it needs.
    fade->SetEnabled(false);
    auto* pop = star->GetGameObject().AddComponent<TweenScale>();
    pop->From = {0.4f, 0.4f, 1};
    pop->To = Vector3::One();
    pop->Duration = 0.35f;
    pop->Delay = fade->Delay;
    // The middle key, 1.12 at 0.7 of the run, lies above the final 1, so the star grows slightly
    // past full size before it settles. Blending 0.4 towards 1 by 1.12 gives a scale of about
    // 1.07.
    pop->Curve = {{{0, 0, 0, 3}, {0.7f, 1.12f, 0, 0}, {1, 1, 0, 0}}};
    pop->SetEnabled(false);
    stars->StarIcons.push_back({.Sprite = star, .AlphaTween = fade, .ScaleTween = pop});
  }
}
}  // namespace

// The mission is won: stars, the pay and the passengers' words, then on to the next level.
void BuildPassScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::OverFlightLayer);  // over the head-up display
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  constexpr Vector2 kSize{880, 600};
  Transform* c = ResultCard(ctx, screen, S::Pass, kSize, texts.Get("PassTitle"), Style::Gold);
  AddStars(s, c, 160);
  AddReadout<DisplayStarsUnlockedLabel>(s, c,
                                        {.name = "StarsUnlocked", .size = Style::Body, .pos = {0, 84}, .depth = 12});
  AddReadout<DisplayMoneyEarned>(s, c, {.name = "MoneyEarned", .size = Style::Heading, .pos = {0, 36}, .depth = 12});
  AddReadout<DisplayRandomPositiveMessage>(
      s, c, {.name = "Praise", .size = Style::Body, .pos = {0, -12}, .depth = 12, .color = Style::Amber});
  // The box hangs from its top edge at -40 and is 96 high, so it ends at -136, above the bonus
  // hint at -160. ShrinkContent makes a long report smaller instead of letting it grow into the
  // hint. A taller box means moving the hint too.
  AddReadout<DisplayPassengerFeedback>(s, c,
                                       {.name = "PilotReport",
                                        .size = Style::Small,
                                        .pos = {0, -40},
                                        .depth = 12,
                                        .pivot = Widget::Pivot::Top,
                                        .color = Style::TextDim,
                                        .width = kSize.x - 80,
                                        .height = 96,
                                        .overflow = Label::Overflow::ShrinkContent});
  AddReadout<Display5StarsHint>(s, c, {.name = "BonusHint", .size = Style::Small, .pos = {0, -160}, .depth = 12});
  // The buttons are placed from the card's bottom edge: -600 / 2 + 64 puts their centres at -236.
  // Going on is the primary choice here, while the two fail screens give that style to the retry
  // button. The primary button is on the right in all three.
  Style::AddStyledButton(s, c,
                         {.name = "Retry Button",
                          .pos = {-200, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::RetryLevel,
                          .text = texts.Get("ResultRetry")});
  Style::AddStyledButton(s, c,
                         {.name = "Menu Button",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {200, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::CompleteReturnToMenu,
                          .text = texts.Get("ResultContinue")});
}

// The mission failed: why, a tip, and fly again or go back.
void BuildFailScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::OverFlightLayer);  // over the head-up display
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  constexpr Vector2 kSize{820, 480};
  Transform* c = ResultCard(ctx, screen, S::Fail, kSize, texts.Get("FailTitle"), Style::Warning);
  AddReadout<DisplayShortFailureReason>(s, c, {.name = "Reason", .size = Style::Heading, .pos = {0, 96}, .depth = 12});
  // Hung from its top edge at 40 and 120 high, the tip ends at -80, clear of the buttons centred
  // at -176. Long tips shrink to fit, and the width leaves 40 units at each side of the card.
  AddReadout<DisplayFailTips>(s, c,
                              {.name = "Tip",
                               .size = Style::Body,
                               .pos = {0, 40},
                               .depth = 12,
                               .pivot = Widget::Pivot::Top,
                               .color = Style::TextDim,
                               .width = kSize.x - 80,
                               .height = 120,
                               .overflow = Label::Overflow::ShrinkContent});
  Style::AddStyledButton(s, c,
                         {.name = "Menu Button",
                          .pos = {-190, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::CompleteReturnToMenu,
                          .text = texts.Get("ResultMenu")});
  Style::AddStyledButton(s, c,
                         {.name = "Retry Button",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {190, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::RetryLevel,
                          .text = texts.Get("ResultRetry")});
}

// The training flight failed: try it again, or leave it for now.
void BuildTrainingFailScreen(GameSceneContext& ctx, Transform& screen) {
  Style::AddLayer(screen.GetGameObject(), Style::OverFlightLayer);  // over the head-up display
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  constexpr Vector2 kSize{820, 440};
  Transform* c = ResultCard(ctx, screen, S::TrainingFail, kSize, texts.Get("TrainingFailTitle"), Style::Warning);
  // This is a plain label because its text is fixed and known at build time. Its height follows
  // the text with no upper limit, so check a longer wording against the buttons centred at -156.
  AddLabel(s, c,
           {.name = "Text",
            .text = texts.Get("TrainingFailBody"),
            .size = Style::Body,
            .pos = {0, 40},
            .depth = 12,
            .width = kSize.x - 80,
            .overflow = Label::Overflow::ResizeHeight});
  // Leaving from here uses QuitLevelToMenu, whereas the menu buttons of the two mission screens
  // use CompleteReturnToMenu. Keep that difference when sharing code between the screens.
  Style::AddStyledButton(s, c,
                         {.name = "Menu Button",
                          .pos = {-190, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::QuitLevelToMenu,
                          .text = texts.Get("ResultMenu")});
  Style::AddStyledButton(s, c,
                         {.name = "Retry Button",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {190, -kSize.y / 2 + 64},
                          .size = {280, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::RetryLevel,
                          .text = texts.Get("ResultRetry")});
}

}  // namespace tv
