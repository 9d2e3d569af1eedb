#include "content/scene/Popups.h"

#include "content/scene/GameScene.h"
#include "content/scene/SceneWidgets.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;

const Color kPanel(0.05f, 0.07f, 0.11f, 0.92f);
const Color kAccent(1, 0.85f, 0.4f);
const Color kPrimary(0.25f, 0.55f, 0.3f);
const Color kNeutral(0.2f, 0.27f, 0.4f);

// Makes a widget's object act as a button with the given action on a completed tap.
void BindAction(GameObject& o, BA action) {
  o.AddComponent<TouchArea>();
  auto* handler = o.AddComponent<MenuButtonHandler>();
  handler->CurrentButtonAction = action;
  handler->RequireClickAction = true;
  o.AddComponent<Button>()->OnClick.Add([handler] { handler->OnClick(); });
}

// A captioned button; returns its caption.
Label* ActionButton(Scene& s, Transform* parent, const std::string& name, const std::string& caption, BA action,
                    Vector3 pos, int depth, Color tint) {
  Sprite* b = AddSprite(s, parent, name, "button", {240, 88}, pos, depth, tint);
  BindAction(b->GetGameObject(), action);
  return AddLabel(s, &b->GetTransform(), "Caption", caption, 30, {}, depth + 1);
}

Label* WrappedLabel(Scene& s, Transform* parent, const std::string& name, int size, Vector3 pos, int depth,
                    float width) {
  Label* l = AddLabel(s, parent, name, "", size, pos, depth);
  l->SetOverflow(Label::Overflow::ResizeHeight);
  l->SetWidth(width);
  return l;
}

// Title, body and an optional continue line; a tap anywhere on it closes it.
void BuildMessagePopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* popup = managers.AddComponent<MessagePopupHandler>();
  popup->MessageContainer = HiddenObject(s, ui, "Message Popup");
  Transform* t = &popup->MessageContainer->GetTransform();
  Sprite* backdrop = AddSprite(s, t, "Backdrop", "panel", {760, 360}, {0, -60, 0}, 20, kPanel);
  BindAction(backdrop->GetGameObject(), BA::CloseMessagePopup);
  popup->MessageTitleLabel = AddLabel(s, t, "Title", "", 40, {0, 70, 0}, 21, kAccent);
  popup->MessageBodyLabel = WrappedLabel(s, t, "Body", 24, {0, -40, 0}, 21, 680);
  popup->ContinueLine = s.CreateObject("Continue Line", t);
  popup->ContinueMessageLabel =
      AddLabel(s, &popup->ContinueLine->GetTransform(), "Continue", "", 22, {0, -200, 0}, 21, Color(0.7f, 0.8f, 1));
}

// Above the message popup: a question may follow a message and must be answered first.
void BuildQuestionPopup(Scene& s, GameObject& managers, Transform* ui) {
  auto* question = managers.AddComponent<QuestionPopupManager>();
  question->MessageContainer = HiddenObject(s, ui, "Question Popup");
  Transform* t = &question->MessageContainer->GetTransform();
  // The backdrop swallows taps on the world behind the question.
  AddSprite(s, t, "Shade", "white", {4000, 4000}, {}, 24, Color(0, 0, 0, 0.45f))
      ->GetGameObject()
      .AddComponent<TouchArea>();
  AddSprite(s, t, "Backdrop", "panel", {800, 420}, {0, 0, 0}, 25, kPanel);
  question->MessageTitleLabel = AddLabel(s, t, "Title", "", 40, {0, 150, 0}, 26, kAccent);
  question->MessageBodyLabel = WrappedLabel(s, t, "Body", 26, {0, 40, 0}, 26, 720);
  question->YesLabel = ActionButton(s, t, "Yes", "", BA::QuestionPopupYes, {-150, -140, 0}, 26, kPrimary);
  question->NoLabel = ActionButton(s, t, "No", "", BA::QuestionPopupNo, {150, -140, 0}, 26, kNeutral);
}

void BuildFeedbackPopup(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* feedback = managers.AddComponent<FeedbackPopupHandler>();
  feedback->MessageContainer = HiddenObject(s, ui, "Feedback Popup");
  Transform* t = &feedback->MessageContainer->GetTransform();
  AddSprite(s, t, "Backdrop", "panel", {760, 400}, {0, 0, 0}, 12, kPanel);
  AddLabel(s, t, "Title", texts.Get("FeedbackTitle"), 40, {0, 140, 0}, 13, kAccent);
  WrappedLabel(s, t, "Body", 26, {0, 40, 0}, 13, 680)->SetText(texts.Get("FeedbackBody"));
  ActionButton(s, t, "Contact", texts.Get("FeedbackContact"), BA::FeedbackContactButton, {-150, -130, 0}, 13, kPrimary);
  ActionButton(s, t, "Close", texts.Get("FeedbackClose"), BA::CloseFeedbackPopup, {150, -130, 0}, 13, kNeutral);
}

// The notice of a reward: a coin, or the discounted aircraft's icon with its badge.
void BuildRewardNotice(Scene& s, GameObject& managers, Transform* ui, const GameTexts& texts) {
  auto* notice = managers.AddComponent<RewardNotifyManager>();
  notice->RewardNotificationContainer = HiddenObject(s, ui, "Reward Notice");
  Transform* t = &notice->RewardNotificationContainer->GetTransform();
  AddSprite(s, t, "Backdrop", "panel", {700, 340}, {0, 20, 0}, 16, kPanel);
  notice->RewardQuickInfo = AddLabel(s, t, "Heading", "", 36, {0, 140, 0}, 17, kAccent);
  notice->GoldIcon =
      &AddSprite(s, t, "Gold Icon", "circle", {120, 120}, {-220, 30, 0}, 17, Color(1, 0.8f, 0.2f))->GetGameObject();
  notice->PlaneIcon = s.CreateObject("Plane Icon", t);
  Transform* plane = &notice->PlaneIcon->GetTransform();
  plane->SetLocalPosition({-220, 30, 0});
  notice->PlaneIconSprite = AddSprite(s, plane, "Icon", "white", {160, 120}, {}, 17);
  notice->PlaneIconDiscountLabel = AddLabel(s, plane, "Discount", "", 30, {40, -50, 0}, 18, Color(1, 0.79f, 0.16f));
  notice->PlaneIcon->SetActive(false);
  Label* body = WrappedLabel(s, t, "Description", 26, {80, 30, 0}, 17, 400);
  body->SetPivot(Widget::Pivot::Center);
  notice->RewardDescription = body;
  ActionButton(s, t, "Close", texts.Get("RewardClose"), BA::CloseRewardsNotify, {0, -100, 0}, 17, kPrimary);
}
}  // namespace

void BuildPopups(Scene& scene, GameObject& managers, Transform* uiRoot, const GameContent& content) {
  BuildFeedbackPopup(scene, managers, uiRoot, content.Texts);
  BuildRewardNotice(scene, managers, uiRoot, content.Texts);
  BuildMessagePopup(scene, managers, uiRoot);
  BuildQuestionPopup(scene, managers, uiRoot);
}

}  // namespace tv
