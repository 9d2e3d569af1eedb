#include "content/scene/Popups.h"

#include "content/scene/GameScene.h"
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

const Color kPrimary(0.25f, 0.55f, 0.3f);
const Color kNeutral(0.2f, 0.27f, 0.4f);

// A captioned button with the given action on a completed tap; returns its caption.
Label* ActionButton(Scene& s, Transform* parent, const ButtonDef& def) {
  ButtonDef d = def;
  d.size = {240, 88};
  if (!d.text) d.text = "";
  return AddButton(s, parent, d).Text;
}

// Title, body and an optional continue line; a tap anywhere on it closes it.
void BuildMessagePopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* popup = managers.AddComponent<MessagePopupHandler>();
  popup->MessageContainer = HiddenObject(s, ui, "Message Popup");
  Transform* t = &popup->MessageContainer->GetTransform();
  AddButton(s, t,
            {.name = "Backdrop",
             .sprite = "panel",
             .pos = {0, -60},
             .size = {760, 360},
             .depth = 20,
             .color = Palette::Backdrop,
             .alpha = 0.92f,
             .action = BA::CloseMessagePopup});
  popup->MessageTitleLabel =
      AddLabel(s, t, {.name = "Title", .size = 40, .pos = {0, 70}, .depth = 21, .color = Palette::Heading});
  popup->MessageBodyLabel = AddLabel(s, t,
                                     {.name = "Body",
                                      .size = 24,
                                      .pos = {0, -40},
                                      .depth = 21,
                                      .width = 680,
                                      .overflow = Label::Overflow::ResizeHeight});
  popup->ContinueLine = s.CreateObject("Continue Line", t);
  popup->ContinueMessageLabel =
      AddLabel(s, &popup->ContinueLine->GetTransform(),
               {.name = "Continue", .size = 22, .pos = {0, -200}, .depth = 21, .color = Color(0.7f, 0.8f, 1)});
}

// Above the message popup: a question may follow a message and must be answered first.
void BuildQuestionPopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* question = managers.AddComponent<QuestionPopupManager>();
  question->MessageContainer = HiddenObject(s, ui, "Question Popup");
  Transform* t = &question->MessageContainer->GetTransform();
  // The backdrop swallows taps on the world behind the question.
  AddSprite(s, t,
            {.name = "Shade", .sprite = "white", .size = {4000, 4000}, .depth = 24, .color = Color(0, 0, 0, 0.45f)})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  AddSprite(s, t,
            {.name = "Backdrop",
             .sprite = "panel",
             .size = {800, 420},
             .depth = 25,
             .color = Palette::Backdrop,
             .alpha = 0.92f});
  question->MessageTitleLabel =
      AddLabel(s, t, {.name = "Title", .size = 40, .pos = {0, 150}, .depth = 26, .color = Palette::Heading});
  question->MessageBodyLabel = AddLabel(s, t,
                                        {.name = "Body",
                                         .size = 26,
                                         .pos = {0, 40},
                                         .depth = 26,
                                         .width = 720,
                                         .overflow = Label::Overflow::ResizeHeight});
  question->YesLabel = ActionButton(
      s, t, {.name = "Yes", .pos = {-150, -140}, .depth = 26, .color = kPrimary, .action = BA::QuestionPopupYes});
  question->NoLabel = ActionButton(
      s, t, {.name = "No", .pos = {150, -140}, .depth = 26, .color = kNeutral, .action = BA::QuestionPopupNo});
}

void BuildFeedbackPopup(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* feedback = managers.AddComponent<FeedbackPopupHandler>();
  feedback->MessageContainer = HiddenObject(s, ui, "Feedback Popup");
  Transform* t = &feedback->MessageContainer->GetTransform();
  AddSprite(s, t,
            {.name = "Backdrop",
             .sprite = "panel",
             .size = {760, 400},
             .depth = 12,
             .color = Palette::Backdrop,
             .alpha = 0.92f});
  AddLabel(s, t,
           {.name = "Title",
            .text = texts.Get("FeedbackTitle"),
            .size = 40,
            .pos = {0, 140},
            .depth = 13,
            .color = Palette::Heading});
  AddLabel(s, t,
           {.name = "Body",
            .text = texts.Get("FeedbackBody"),
            .size = 26,
            .pos = {0, 40},
            .depth = 13,
            .width = 680,
            .overflow = Label::Overflow::ResizeHeight});
  ActionButton(s, t,
               {.name = "Contact",
                .pos = {-150, -130},
                .depth = 13,
                .color = kPrimary,
                .action = BA::FeedbackContactButton,
                .text = texts.Get("FeedbackContact")});
  ActionButton(s, t,
               {.name = "Close",
                .pos = {150, -130},
                .depth = 13,
                .color = kNeutral,
                .action = BA::CloseFeedbackPopup,
                .text = texts.Get("FeedbackClose")});
}

// The notice of a reward: a coin, or the discounted aircraft's icon with its badge.
void BuildRewardNotice(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* notice = managers.AddComponent<RewardNotifyManager>();
  notice->RewardNotificationContainer = HiddenObject(s, ui, "Reward Notice");
  Transform* t = &notice->RewardNotificationContainer->GetTransform();
  AddSprite(s, t,
            {.name = "Backdrop",
             .sprite = "panel",
             .pos = {0, 20},
             .size = {700, 340},
             .depth = 16,
             .color = Palette::Backdrop,
             .alpha = 0.92f});
  notice->RewardQuickInfo =
      AddLabel(s, t, {.name = "Heading", .size = 36, .pos = {0, 140}, .depth = 17, .color = Palette::Heading});
  notice->GoldIcon = &AddSprite(s, t,
                                {.name = "Gold Icon",
                                 .sprite = "circle",
                                 .pos = {-220, 30},
                                 .size = {120, 120},
                                 .depth = 17,
                                 .color = Color(1, 0.8f, 0.2f)})
                          ->GetGameObject();
  notice->PlaneIcon = s.CreateObject("Plane Icon", t);
  Transform* plane = &notice->PlaneIcon->GetTransform();
  plane->SetLocalPosition({-220, 30, 0});
  notice->PlaneIconSprite = AddSprite(s, plane, {.name = "Icon", .sprite = "white", .size = {160, 120}, .depth = 17});
  notice->PlaneIconDiscountLabel = AddLabel(
      s, plane, {.name = "Discount", .size = 30, .pos = {40, -50}, .depth = 18, .color = Color(1, 0.79f, 0.16f)});
  notice->PlaneIcon->SetActive(false);
  notice->RewardDescription = AddLabel(s, t,
                                       {.name = "Description",
                                        .size = 26,
                                        .pos = {80, 30},
                                        .depth = 17,
                                        .width = 400,
                                        .overflow = Label::Overflow::ResizeHeight});
  ActionButton(s, t,
               {.name = "Close",
                .pos = {0, -100},
                .depth = 17,
                .color = kPrimary,
                .action = BA::CloseRewardsNotify,
                .text = texts.Get("RewardClose")});
}
}  // namespace

void BuildPopups(Scene& scene, GameObject& managers, Transform* uiRoot, const GameContent& content) {
  BuildFeedbackPopup(scene, managers, uiRoot, content.Texts);
  BuildRewardNotice(scene, managers, uiRoot, content.Texts);
  BuildMessagePopup(scene, managers, uiRoot);
  BuildQuestionPopup(scene, managers, uiRoot);
}

}  // namespace tv
