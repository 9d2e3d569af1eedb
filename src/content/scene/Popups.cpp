/*
 * Builds the game scene's four text overlays and hands their parts to the managers that run them.
 * Each builder adds its manager component to the shared managers object, makes an inactive
 * container under the UI root and fills it with a shade, a backdrop, labels and buttons. Widgets
 * that change later are reached through the pointers stored in the manager, while buttons carry an
 * action value instead of a link to it. BuildPopups runs the builders first and then looks the
 * containers up by name to give them rising layers, so that step has to come last.
 */
#include "content/scene/Popups.h"

#include <optional>

#include "content/scene/GameScene.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneWidgets.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TouchArea.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;

// The darkened world behind a popup; it swallows taps, or closes the popup where any tap does.
void AddShade(Scene& s, Transform* t, int depth, std::optional<BA> closes = std::nullopt) {
  // Both branches read this one definition, so the shade looks the same whether it closes the
  // popup or merely blocks taps. It reaches 3000 units each way from its centre, far past the
  // widest panel here, which is 816.
  const SpriteDef shade{
      .name = "Shade", .sprite = Style::Sprites::White, .size = {6000, 6000}, .depth = depth, .color = Style::Shade};
  // AddButton makes its own sprite and TouchArea, so this branch returns before the plain sprite
  // is added as a second shade. Tint is off to keep the whole darkened area from changing colour
  // under a finger.
  if (closes) {
    AddButton(s, t,
              {.name = shade.name,
               .sprite = shade.sprite,
               .size = shade.size,
               .depth = depth,
               .color = Style::Shade,
               .action = *closes,
               .tint = false});
    return;
  }
  AddSprite(s, t, shade)->GetGameObject().AddComponent<TouchArea>();
}

// The text may be left out: the message and question popups store the returned label in their
// manager to be filled later, while the feedback popup passes its fixed title and ignores the
// result.
Label* AddTitle(Scene& s, Transform* t, float y, int depth, const std::string& text = "") {
  return AddLabel(
      s, t, {.name = "Title", .text = text, .size = Style::Title, .pos = {0, y}, .depth = depth, .color = Style::Gold});
}

// The width is fixed and the height follows the text, so a long text adds lines instead of running
// past the panel's sides. Callers leave 48 units at each side: 704 in the 800-wide message panel,
// 720 in the 816-wide ones.
Label* AddBody(Scene& s, Transform* t, float y, float width, int depth, const std::string& text = "") {
  return AddLabel(s, t,
                  {.name = "Body",
                   .text = text,
                   .size = Style::Body,
                   .pos = {0, y},
                   .depth = depth,
                   .width = width,
                   .overflow = Label::Overflow::ResizeHeight});
}

// Title, body and an optional continue line; a tap anywhere closes it.
void BuildMessagePopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* popup = managers.AddComponent<MessagePopupHandler>();
  popup->MessageContainer = HiddenObject(s, ui, "Message Popup");
  Transform* t = &popup->MessageContainer->GetTransform();
  AddShade(s, t, 19, BA::CloseMessagePopup);
  // The backdrop carries the same close action as the shade, so a tap on the panel works like a
  // tap beside it. Centred at -40 and 400 high, it spans 160 down to -240, which keeps the title
  // at 96 and the continue text at -200 inside.
  AddButton(s, t,
            {.name = "Backdrop",
             .sprite = Style::Sprites::Panel,
             .pos = {0, -40},
             .size = {800, 400},
             .depth = 20,
             .color = Style::Navy,
             .alpha = Style::PanelAlpha,
             .action = BA::CloseMessagePopup,
             .tint = false});
  popup->MessageTitleLabel = AddTitle(s, t, 96, 21);
  popup->MessageBodyLabel = AddBody(s, t, -24, 704, 21);
  // The line has an object of its own with the label beneath it, and the manager holds both, so
  // the line can be switched as a unit while its text is set separately.
  popup->ContinueLine = s.CreateObject("Continue Line", t);
  popup->ContinueMessageLabel =
      AddLabel(s, &popup->ContinueLine->GetTransform(),
               {.name = "Continue", .size = Style::Small, .pos = {0, -200}, .depth = 21, .color = Style::TextDim});
}

// Above the message popup: a question may follow a message and must be answered first.
void BuildQuestionPopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* question = managers.AddComponent<QuestionPopupManager>();
  question->MessageContainer = HiddenObject(s, ui, "Question Popup");
  Transform* t = &question->MessageContainer->GetTransform();
  // No closing action is passed, so a tap beside the panel does not dismiss the question as it
  // would a message.
  AddShade(s, t, 24);
  // Opaque: a question comes over a screen full of buttons whose captions would read through.
  Style::AddPanelBox(s, t, {.name = "Backdrop", .size = {816, 440}, .depth = 25, .alpha = 1});
  question->MessageTitleLabel = AddTitle(s, t, 152, 26);
  question->MessageBodyLabel = AddBody(s, t, 48, 720, 26);
  // The two buttons mirror each other about the middle: 280 wide at -160 and 160, they cover -300
  // to -20 and 20 to 300, leaving 40 between them. Their caption labels go to the manager, as the
  // title and body do.
  question->YesLabel = Style::AddStyledButton(s, t,
                                              {.name = "Yes",
                                               .kind = Style::ButtonKind::Primary,
                                               .pos = {-160, -144},
                                               .size = {280, Style::ThumbSize},
                                               .depth = 26,
                                               .action = BA::QuestionPopupYes,
                                               .text = ""})
                           .Text;
  question->NoLabel = Style::AddStyledButton(s, t,
                                             {.name = "No",
                                              .pos = {160, -144},
                                              .size = {280, Style::ThumbSize},
                                              .depth = 26,
                                              .action = BA::QuestionPopupNo,
                                              .text = ""})
                          .Text;
}

// All the wording comes from the game texts while the popup is built, so the manager needs no
// labels and is given just the container.
void BuildFeedbackPopup(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* feedback = managers.AddComponent<FeedbackPopupHandler>();
  feedback->MessageContainer = HiddenObject(s, ui, "Feedback Popup");
  Transform* t = &feedback->MessageContainer->GetTransform();
  AddShade(s, t, 11);
  Style::AddPanelBox(s, t, {.name = "Backdrop", .size = {816, 440}, .depth = 12});
  AddTitle(s, t, 152, 13, texts.Get("FeedbackTitle"));
  AddBody(s, t, 56, 720, 13, texts.Get("FeedbackBody"));
  Style::AddStyledButton(s, t,
                         {.name = "Contact",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {-160, -144},
                          .size = {280, Style::ThumbSize},
                          .depth = 13,
                          .action = BA::FeedbackContactButton,
                          .text = texts.Get("FeedbackContact")});
  Style::AddStyledButton(s, t,
                         {.name = "Close",
                          .pos = {160, -144},
                          .size = {280, Style::ThumbSize},
                          .depth = 13,
                          .action = BA::CloseFeedbackPopup,
                          .text = texts.Get("FeedbackClose")});
}

// The notice of a reward: a coin, or the discounted aircraft's icon with its badge.
void BuildRewardNotice(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* notice = managers.AddComponent<RewardNotifyManager>();
  notice->RewardNotificationContainer = HiddenObject(s, ui, "Reward Notice");
  Transform* t = &notice->RewardNotificationContainer->GetTransform();
  AddShade(s, t, 15);
  Style::AddPanelBox(s, t, {.name = "Backdrop", .pos = {0, 16}, .size = {752, 376}, .depth = 16});
  notice->RewardQuickInfo =
      AddLabel(s, t, {.name = "Heading", .size = Style::Heading, .pos = {0, 144}, .depth = 17, .color = Style::Gold});
  // The coin and the aircraft share the spot at (-224, 32), so one of them has to be hidden at any
  // time. The coin stays active and the aircraft is switched off below, which makes the coin the
  // starting state.
  notice->GoldIcon =
      &AddSprite(
           s, t,
           {.name = "Gold Icon", .sprite = Style::Sprites::Coin, .pos = {-224, 32}, .size = {128, 128}, .depth = 17})
           ->GetGameObject();
  // The icon and its discount label hang under one object, so a single SetActive shows or hides
  // both. Their positions count from that object: the label at (48, -56) lands at (-176, -24) in
  // the notice.
  notice->PlaneIcon = s.CreateObject("Plane Icon", t);
  Transform* plane = &notice->PlaneIcon->GetTransform();
  plane->SetLocalPosition({-224, 32, 0});
  notice->PlaneIconSprite =
      AddSprite(s, plane, {.name = "Icon", .sprite = Style::Sprites::White, .size = {192, 120}, .depth = 17});
  notice->PlaneIconDiscountLabel = AddLabel(
      s, plane, {.name = "Discount", .size = Style::Heading, .pos = {48, -56}, .depth = 18, .color = Style::Gold});
  notice->PlaneIcon->SetActive(false);
  // Centred on x = 80 and 416 wide, the text covers -128 to 288. The aircraft icon, 192 wide
  // around -224, also ends at -128, so widening either makes them overlap.
  notice->RewardDescription = AddLabel(s, t,
                                       {.name = "Description",
                                        .size = Style::Body,
                                        .pos = {80, 32},
                                        .depth = 17,
                                        .width = 416,
                                        .overflow = Label::Overflow::ResizeHeight});
  Style::AddStyledButton(s, t,
                         {.name = "Close",
                          .kind = Style::ButtonKind::Primary,
                          .pos = {0, -104},
                          .size = {280, Style::ThumbSize},
                          .depth = 17,
                          .action = BA::CloseRewardsNotify,
                          .text = texts.Get("RewardClose")});
}
}  // namespace

void BuildPopups(Scene& scene, GameObject& managers, Transform* uiRoot, const GameContent& content) {
  BuildFeedbackPopup(scene, managers, uiRoot, content.Texts);
  BuildRewardNotice(scene, managers, uiRoot, content.Texts);
  BuildMessagePopup(scene, managers, uiRoot);
  BuildQuestionPopup(scene, managers, uiRoot);
  int layer = Style::PopupLayer;
  // The list order sets the stacking: the feedback popup gets PopupLayer and the question popup
  // PopupLayer + 3, matching the order of the depths used inside them. The names must equal those
  // given to HiddenObject. A mismatch raises no error: that popup gets no layer, and the later
  // ones move down by one because the counter advances on a match.
  for (const char* name : {"Feedback Popup", "Reward Notice", "Message Popup", "Question Popup"})
    for (Transform* child : uiRoot->Children())
      if (child->GetGameObject().Name() == name) Style::AddLayer(child->GetGameObject(), layer++);
}

}  // namespace tv
