#include "content/scene/GameScene.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "missions/BriefScreenManager.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;

constexpr Color kPaper = Style::Hex(0xF3EEE2);
constexpr Vector2 kCard{1040, 560};
// The paper fills the card but for a band at the top (the title) and at the bottom (rewards and
// buttons); its centre sits this much above the card's.
constexpr float kPaperTop = 96, kPaperBottom = 128;
constexpr float kPaperCentreY = (kPaperBottom - kPaperTop) / 2;

// A button that flips between the mission text and the help on the briefing's paper.
void AddSwitch(Scene& s, Transform* parent, const Style::StyledButtonDef& def,
               BriefObjectiveSwitchHandler::ButtonTypes type) {
  Style::StyledButtonDef d = def;
  d.action = BA::ShowScreenLock;  // only the click sound; the switch does the work
  MenuButton b = Style::AddStyledButton(s, parent, d);
  auto* sw = b.Key->GetGameObject().AddComponent<BriefObjectiveSwitchHandler>();
  sw->CurrentButton = type;
  Ref<BriefObjectiveSwitchHandler> ref(sw);
  b.Touch->OnClick.Add([ref] {
    if (BriefObjectiveSwitchHandler* h = ref.Get()) h->OnClick();
  });
}

// The sheet of paper: the mission's text, or the help in its place.
void BuildPaper(Scene& s, Transform* card, const GameTexts& texts, BriefScreenManager& brief,
                BriefObjectiveManager& panels) {
  Sprite* paper = AddSprite(
      s, card,
      {.name = "Paper",
       .sprite = Style::Sprites::Panel,
       .depth = 12,
       .color = kPaper,
       .anchor = AnchorDef::Fill(
           nullptr,
           {.left = 24, .bottom = static_cast<int>(kPaperBottom), .right = 24, .top = static_cast<int>(kPaperTop)})});
  Transform* p = &paper->GetTransform();
  GameObject* mission = s.CreateObject("MissionObjective", p);
  brief.WarningSectionLabel = AddLabel(s, &mission->GetTransform(),
                                       {.name = "Conditions",
                                        .size = Style::Body,
                                        .pos = {-470, 150},
                                        .depth = 13,
                                        .pivot = Widget::Pivot::TopLeft,
                                        .color = Style::Hex(0x222222),
                                        .lineSpacing = 8});
  brief.BriefMessageLabel = AddLabel(s, &mission->GetTransform(),
                                     {.name = "Message",
                                      .size = Style::Body,
                                      .pos = {-30, 150},
                                      .depth = 13,
                                      .pivot = Widget::Pivot::TopLeft,
                                      .width = 500,
                                      .height = 290,
                                      .overflow = Label::Overflow::ShrinkContent,
                                      .lineSpacing = 8});
  GameObject* help = s.CreateObject("HelpObjective", p);
  help->SetActive(false);
  AddLabel(s, &help->GetTransform(),
           {.name = "HelpTitle",
            .text = texts.Get("BriefHelpTitle"),
            .size = Style::Heading,
            .pos = {0, 130},
            .depth = 13,
            .color = Style::Hex(0x14213D)});
  AddLabel(s, &help->GetTransform(),
           {.name = "HelpText",
            .text = texts.Get("BriefHelpBody"),
            .size = Style::Small,
            .pos = {0, 90},
            .depth = 13,
            .pivot = Widget::Pivot::Top,
            .color = Style::Hex(0x222222),
            .width = 940,
            .overflow = Label::Overflow::ResizeHeight,
            .lineSpacing = 6});
  panels.MissionObjective = mission;
  panels.HelpObjective = help;
}
}  // namespace

// The briefing: a navy card with the mission's name, the paper with the conditions and the
// text, the rewards and the buttons to go on or read the help.
void BuildBriefScreen(GameSceneContext& ctx, Transform& screen) {
  // It opens over the level pages, which scroll in a layer of their own.
  Style::AddLayer(screen.GetGameObject(), Style::BriefLayer);
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::Brief);
  auto* brief = screen.GetGameObject().AddComponent<BriefScreenManager>();
  auto* panels = screen.GetGameObject().AddComponent<BriefObjectiveManager>();
  // Taps beside the card do not reach the level icons under it.
  Sprite* shade = AddSprite(
      s, &screen,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 1, .color = Style::Shade});
  shade->GetGameObject().AddComponent<TouchArea>();
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .pos = {0, -36}, .size = kCard, .depth = 10});
  Style::AddSlide(slides, *card, Edge::Bottom);
  Transform* c = &card->GetTransform();
  brief->LevelTitleLabel = AddLabel(s, c,
                                    {.name = "Title",
                                     .size = Style::Title,
                                     .pos = {0, kCard.y / 2 - 48},
                                     .depth = 12,
                                     .width = kCard.x - 64,
                                     .height = 60,
                                     .overflow = Label::Overflow::ShrinkContent});
  BuildPaper(s, c, texts, *brief, *panels);
  brief->CoinsPerStarLabel = AddLabel(s, c,
                                      {.name = "Rewards",
                                       .size = Style::Heading,
                                       .pos = {-kCard.x / 2 + 32, -kCard.y / 2 + 64},
                                       .depth = 12,
                                       .pivot = Widget::Pivot::Left});
  // Each switch sits with the panel it leaves, so only one shows; placed in the paper's space,
  // level with the continue button under it.
  const Vector2 switchPos{130, -kCard.y / 2 + 64 - kPaperCentreY};
  AddSwitch(s, &panels->MissionObjective->GetTransform(),
            {.name = "HelpButton",
             .pos = switchPos,
             .size = {200, Style::ThumbSize},
             .depth = 14,
             .text = texts.Get("BriefHelp")},
            BriefObjectiveSwitchHandler::ButtonTypes::HelpButton);
  AddSwitch(s, &panels->HelpObjective->GetTransform(),
            {.name = "ReturnButton",
             .pos = switchPos,
             .size = {200, Style::ThumbSize},
             .depth = 14,
             .text = texts.Get("BriefMission")},
            BriefObjectiveSwitchHandler::ButtonTypes::ReturnButton);
  Style::AddStyledButton(s, c,
                         {.name = "ContinueButton",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {kCard.x / 2 - 152, -kCard.y / 2 + 64},
                          .size = {256, Style::ThumbSize},
                          .depth = 12,
                          .action = BA::BriefContinue,
                          .text = texts.Get("BriefContinue")});
}

}  // namespace tv
