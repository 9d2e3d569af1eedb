/*
 * Builds the parts of the interface that stand apart from the single menu screens and stores them
 * in the objects that drive them. Each builder creates its objects under the UI root or the top
 * bar and then fills fields of GameManager, the screen manager or a handler component, so the
 * build context and those managers must exist first. Popups and notices start hidden, while the
 * startup cover is visible as soon as it is built. The last two functions carry menu settings from
 * the content into a plain struct and from there into GameManager.
 */
#include "content/scene/MenuChrome.h"

#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "missions/RingPopupHandler.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;

// A tappable read-out of the top bar: icon and number on a pill.
Label* AddReadout(Scene& s, Transform* bar, const std::string& name, const char* icon, Color tint, BA action,
                  const AnchorDef& anchor) {
  // The pivot is on the right edge, so the pill grows leftwards from its anchor and child
  // positions count back from that edge. With a width of 208 the left edge is at -208, the 44 wide
  // icon centred on -172 covers -194 to -150, and the number starts at -140. A wider icon or
  // another pivot means moving both children.
  MenuButton pill = AddButton(s, bar,
                              {.name = name,
                               .sprite = Style::Sprites::Button,
                               .size = {208, Style::ThumbSize - 16},
                               .depth = 3,
                               .pivot = Widget::Pivot::Right,
                               .color = Style::Navy,
                               .alpha = 0.85f,
                               .anchor = anchor,
                               .action = action});
  Transform* p = &pill.Key->GetTransform();
  AddSprite(s, p, {.name = "Icon", .sprite = icon, .pos = {-172, 0}, .size = {44, 44}, .depth = 4, .color = tint});
  // The label is created without text. The caller passes it to the handler that shows the total.
  return AddLabel(
      s, p,
      Style::TextDef(
          {.name = "Value", .size = Style::Heading, .pos = {-140, 0}, .depth = 4, .pivot = Widget::Pivot::Left}));
}
}  // namespace

void BuildBackButton(GameSceneContext& ctx) {
  // The anchor needs the root object as its target, because the button's parent is the layer and
  // not the root.
  GameObject* root = &ctx.UiRoot->GetGameObject();
  // Its own layer: the Back button stays on top of the screens that open over others.
  GameObject* layer = ctx.TheScene.CreateObject("Back Layer", ctx.UiRoot);
  Style::AddLayer(*layer, Style::BackLayer);
  // With a top left pivot the button's corner sits 16 units in from the left of the root and 4
  // units below its top. It starts inactive.
  MenuButton back =
      Style::AddStyledButton(ctx.TheScene, &layer->GetTransform(),
                             {.name = "BackButton",
                              .pos = {0, 0},
                              .size = {Style::ThumbSize, Style::ThumbSize},
                              .depth = 90,
                              .pivot = Widget::Pivot::TopLeft,
                              .anchor = {.target = root, .left = {.rel = 0, .abs = 16}, .top = {.rel = 1, .abs = -4}},
                              .active = false,
                              .action = BA::Back,
                              .icon = Style::Sprites::Back});
  // The screen manager gets the button's object, not the handler, so that it can switch the whole
  // button on and off.
  ctx.Screens->BackButton = &back.Key->GetGameObject();
}

// Needs gm.TopBarObject to be set already, since everything here is created beneath it. The
// visible pieces go under the frame, while the three total handlers sit on plain objects of their
// own directly under the bar and reach their labels through SelfUILabel.
void BuildTopBar(GameSceneContext& ctx, GameManager& gm) {
  Scene& s = ctx.TheScene;
  GameObject* root = &ctx.UiRoot->GetGameObject();
  Transform* bar = &gm.TopBarObject->GetTransform();
  // Left and right follow the root's sides, and the bottom edge lies TopBarHeight below the root's
  // top. This gives a strip 72 units high that stretches with the root's width, whatever the
  // starting size of 1280 says.
  Widget* frame = AddWidget(s, bar,
                            {.name = "Frame",
                             .size = {1280, Style::TopBarHeight},
                             .anchor = {.target = root,
                                        .left = {.rel = 0, .abs = 0},
                                        .bottom = {.rel = 1, .abs = -Style::TopBarHeight},
                                        .right = {.rel = 1, .abs = 0},
                                        .top = {.rel = 1, .abs = 0}}});
  Transform* f = &frame->GetTransform();
  // Depth 1 keeps the band behind the pills at depth 3 and their icons and numbers at depth 4.
  AddSprite(s, f,
            {.name = "Band",
             .sprite = Style::Sprites::White,
             .depth = 1,
             .color = Style::Navy,
             .alpha = 0.55f,
             .anchor = AnchorDef::Fill()});
  // The coins manager is added to the shared managers object here, so running this builder twice
  // would add a second one.
  auto* coins = ctx.Managers->AddComponent<CoinsManager>();
  auto* coinsHandler = s.CreateObject("Coins", bar)->AddComponent<TotalCoinsHandler>();
  // The pills are laid out from the right edge in steps of 224, which is the pill width of 208
  // plus a gap of 16. Their right edges are at -16, -240 and -464, so the coins cover -224 to -16
  // and the rings -448 to -240. Change the offsets together with the pill width.
  coinsHandler->SelfUILabel = AddReadout(s, f, "CoinsTotal", Style::Sprites::Coin, Color::White(),
                                         BA::ExplainCashPerStar, {.right = {.rel = 1, .abs = -16}});
  // The coins handler is linked to CoinsManager, whereas the handlers of the rings and stars are
  // linked to GameManager.
  coins->TotalCoinsLabelHandler = coinsHandler;
  auto* ringsHandler = s.CreateObject("Rings", bar)->AddComponent<TotalRingsHandler>();
  ringsHandler->SelfUILabel = AddReadout(s, f, "RingsTotal", Style::Sprites::Ring, Color::White(), BA::RingTotalClicked,
                                         {.right = {.rel = 1, .abs = -240}});
  gm.TotalRingsHandlerRef = ringsHandler;
  auto* starsHandler = s.CreateObject("Stars", bar)->AddComponent<TotalStarsHandler>();
  starsHandler->SelfUILabel = AddReadout(s, f, "StarsTotal", Style::Sprites::Star, Style::Gold, BA::StarsTotalClicked,
                                         {.right = {.rel = 1, .abs = -464}});
  gm.TotalStarsHandlerRef = starsHandler;
}

void BuildStartupCover(GameSceneContext& ctx, GameManager& gm) {
  Scene& s = ctx.TheScene;
  // Created active, unlike the invalid-save notice and the ring popup, so it covers the view from
  // the start. GameManager holds the object through LoadingMenus.
  gm.LoadingMenus = s.CreateObject("Loading Cover", ctx.UiRoot);
  Transform* cover = &gm.LoadingMenus->GetTransform();
  // The square of 4000 units is far larger than the 1280 x 720 root, so no edge shows on wide or
  // tall windows. Its depth of 95 is one below the two texts.
  AddSprite(
      s, cover,
      {.name = "Cover", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 95, .color = Palette::Dusk});
  AddLabel(s, cover,
           {.name = "Title",
            .text = ctx.Content.Texts.Get("GameTitle"),
            .size = 104,
            .pos = {0, 60},
            .depth = 96,
            .color = Style::Gold});
  AddLabel(s, cover,
           {.name = "Loading",
            .text = ctx.Content.Texts.Get("StartupLoading"),
            .size = Style::Body,
            .pos = {0, -40},
            .depth = 96,
            .color = Style::TextDim});
}

void BuildInvalidSaveScreen(GameSceneContext& ctx, GameManager& gm) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  // Hidden until it is needed. GameManager holds the object that carries the whole notice, so
  // switching that one object shows or hides all of it.
  gm.InvalidSaveScreen = HiddenObject(s, ctx.UiRoot, "InvalidSave");
  Transform* t = &gm.InvalidSaveScreen->GetTransform();
  // The touch area lies on the shade, so that taps beside the card land there and not on what is
  // behind. The card at 81 and its contents at 82 stay above the shade at 80.
  AddSprite(s, t,
            {.name = "Shade",
             .sprite = Style::Sprites::White,
             .size = {4000, 4000},
             .depth = 80,
             .color = Color(0, 0, 0, 0.8f)})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Style::AddPanelBox(s, t, {.name = "Card", .size = {840, 440}, .depth = 81});
  AddLabel(s, t,
           {.name = "Title",
            .text = texts.Get("InvalidSaveTitle"),
            .size = Style::Title,
            .pos = {0, 160},
            .depth = 82,
            .color = Style::Warning});
  // The top pivot makes longer text grow downwards from y = 100, away from the title. The button
  // is 88 high and centred on -150, so its top is at -106 and the text has 206 units before the
  // two meet. A long translation has to fit in that.
  AddLabel(s, t,
           {.name = "Body",
            .text = texts.Get("InvalidSaveBody"),
            .size = Style::Body,
            .pos = {0, 100},
            .depth = 82,
            .pivot = Widget::Pivot::Top,
            .width = 760,
            .overflow = Label::Overflow::ResizeHeight,
            .lineSpacing = 8});
  // The only button on this card, so the notice offers no way to close it without the clear
  // action.
  Style::AddStyledButton(s, t,
                         {.name = "ClearButton",
                          .kind = Style::ButtonKind::Destructive,
                          .pos = {0, -150},
                          .size = {360, Style::ThumbSize},
                          .depth = 82,
                          .action = BA::ClearSaveData,
                          .text = texts.Get("InvalidSaveClear")});
}

void BuildRingPopup(GameSceneContext& ctx) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  // The handler goes on the managers object and not on the popup, so it stays active while its
  // MessageContainer is hidden. The rest of this function fills its references.
  auto* rings = ctx.Managers->AddComponent<RingPopupHandler>();
  rings->MessageContainer = HiddenObject(s, ctx.UiRoot, "RingPopup");
  Transform* t = &rings->MessageContainer->GetTransform();
  // As in the invalid-save notice, the shade takes the taps that miss the card.
  AddSprite(
      s, t,
      {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 70, .color = Style::Shade})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Style::AddPanelBox(s, t, {.name = "Card", .size = {920, 420}, .depth = 71});
  AddLabel(s, t,
           {.name = "Title",
            .text = texts.Get("RingsTitle"),
            .size = Style::Title,
            .pos = {0, 160},
            .depth = 72,
            .color = Style::Gold});
  // The track is 800 wide and centred, so it runs from x = -400 to 400. The checkpoints below are
  // placed to match these ends.
  Sprite* track = AddSprite(s, t,
                            {.name = "Track",
                             .sprite = Style::Sprites::Button,
                             .pos = {0, 56},
                             .size = {800, 28},
                             .depth = 72,
                             .color = Style::Hex(0x0B1426)});
  // The left and right anchors both start at the same place, so the fill begins with no width.
  // Moving the right anchor's share towards 1 lengthens it, and 0.5 would reach the second
  // checkpoint.
  rings->ProgressBarInner = AddSprite(s, &track->GetTransform(),
                                      {.name = "Fill",
                                       .sprite = Style::Sprites::Button,
                                       .depth = 73,
                                       .color = Style::Gold,
                                       .anchor = {.left = {.rel = 0, .abs = 0},
                                                  .bottom = {.rel = 0, .abs = 0},
                                                  .right = {.rel = 0, .abs = 0},
                                                  .top = {.rel = 1, .abs = 0}}});
  // Each pass adds one entry to each of the five lists, so the same index means the same
  // checkpoint in all of them. Keep that when adding or leaving out a piece.
  for (int i = 0; i < 4; ++i) {
    // Gives -200, 0, 200 and 400, which are the points at a quarter, half, three quarters and the
    // full length of the track.
    const float x = -300 + 200 * static_cast<float>(i) + 100;
    Sprite* outer = AddSprite(s, t,
                              {.name = "Checkpoint" + std::to_string(i + 1),
                               .sprite = Style::Sprites::Circle,
                               .pos = {x, 56},
                               .size = {56, 56},
                               .depth = 74});
    rings->ProgressBarCheckpointOuter.emplace_back(outer);
    rings->ProgressBarCheckpointInner.emplace_back(
        AddSprite(s, &outer->GetTransform(), {.name = "Mark", .sprite = "cross", .size = {32, 32}, .depth = 75}));
    // The offset puts the tick at the upper right rim of the 56 wide circle, and depth 76 draws it
    // over the mark at 75.
    rings->Checkmarks.emplace_back(AddSprite(
        s, &outer->GetTransform(),
        {.name = "Check", .sprite = "check", .pos = {22, 22}, .size = {24, 24}, .depth = 76, .color = Style::Gold}));
    // Both labels start without text. The total sits below its circle and the earned number 36
    // units lower still.
    rings->TotalRingLabels.emplace_back(
        AddLabel(s, t, {.name = "Total" + std::to_string(i + 1), .size = Style::Small, .pos = {x, 0}, .depth = 72}));
    rings->EarnedLabels.emplace_back(AddLabel(s, t,
                                              {.name = "Earned" + std::to_string(i + 1),
                                               .size = Style::Small,
                                               .pos = {x, -36},
                                               .depth = 72,
                                               .color = Style::TextDim}));
  }
  Style::AddStyledButton(s, t,
                         {.name = "Ring Popup Close",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {0, -140},
                          .depth = 72,
                          .action = BA::CloseRingPopup,
                          .text = texts.Get("RingsClose")});
}

}  // namespace tv

namespace tv {

// A missing text key sets an empty string, whatever `out` held before. A missing number key keeps
// the value already in `out`, because that value is passed as the fallback. Callers can therefore
// rely on the defaults of MenuSettings for the numbers.
void ReadMenuSettings(const ContentSettings& settings, MenuSettings& out) {
  out.StoreBaseURL = settings.GetString("StoreBaseURL", "");
  out.FeedbackRecipients = settings.GetString("FeedbackRecipients", "");
  out.DebugModePressCount = static_cast<int>(settings.GetInt("DebugModePressCount", out.DebugModePressCount));
  out.DebugModeTimeWindow = static_cast<float>(settings.GetFloat("DebugModeTimeWindow", out.DebugModeTimeWindow));
}

// Overwrites all four fields without checks, so run it after ReadMenuSettings. A later change to
// the struct reaches GameManager only through another call.
void ApplyMenuSettings(const MenuSettings& settings, GameManager& gm) {
  gm.StoreBaseURL = settings.StoreBaseURL;
  gm.FeedbackRecipients = settings.FeedbackRecipients;
  gm.DebugModePressCount = settings.DebugModePressCount;
  gm.DebugModeTimeWindow = settings.DebugModeTimeWindow;
}

}  // namespace tv
