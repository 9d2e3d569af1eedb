/*
 * Builds the objects that talk to the host app: the advert timer, the banner's placeholder and the
 * publisher's buttons on the options card. AddServiceButton makes a bare key, and the component
 * added to it afterwards decides what a tap does. ReadHostSettings fills the values that the timer
 * and the mail label take from the content, so it has to run before the scene is built.
 */
#include "content/scene/HostObjects.h"

#include "content/data/ContentLoaders.h"
#include "content/scene/GameScene.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "host/NClearPackageData.h"
#include "host/NEmailManager.h"
#include "host/NativeTimer.h"
#include "host/PublisherButton.h"
#include "host/VirtualBannerManager.h"
#include "platform/app/HostBridge.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"

namespace tv {

namespace {
// Under the map's buttons in the middle column, and at the foot of the right one.
constexpr float kServiceY = -196;
constexpr float kMailY = -258;

// The defaults suit the middle column: two keys 172 wide at x = -90 and 90 leave a gap of 8 and
// span 352 together, the width of the mail label below them.
struct ServiceButtonDef {
  std::string name{};
  std::string caption{};
  Vector2 pos{};
  float width = 172;
  int depth = 20;
  Color color = Style::NavyLight;
};

// A key with its caption that takes taps; what a tap does is the component's to add.
GameObject* AddServiceButton(Scene& s, Transform* parent, const ServiceButtonDef& def) {
  Sprite* key = AddSprite(s, parent,
                          {.name = def.name,
                           .sprite = Style::Sprites::Button,
                           .pos = def.pos,
                           .size = {def.width, 56},
                           .depth = def.depth,
                           .color = def.color});
  // One depth above the key so that it is drawn over it, and 8 narrower on each side; longer
  // translations shrink to fit.
  AddLabel(s, &key->GetTransform(),
           {.name = "Caption",
            .text = def.caption,
            .size = Style::Small,
            .depth = def.depth + 1,
            .width = def.width - 16,
            .height = 40,
            .overflow = Label::Overflow::ShrinkContent});
  key->GetGameObject().AddComponent<TouchArea>();
  key->GetGameObject().AddComponent<Button>();
  return &key->GetGameObject();
}

// The confirmation over the options card; its two buttons are the caller's to wire.
GameObject* AddClearDataPopup(Scene& s, Transform* parent, const GameTexts& texts, NClearPackageData& clear) {
  // Depth 40 and up puts the box, its texts and its keys over the card's service buttons, which
  // use 20 and 21.
  Sprite* box = Style::AddPanelBox(
      s, parent, {.name = "ClearDataPopup", .size = {560, 300}, .depth = 40, .color = Style::Navy, .alpha = 1});
  Transform* b = &box->GetTransform();
  AddLabel(s, b,
           Style::TextDef({.name = "Title",
                           .text = texts.Get("ClearDataTitle"),
                           .size = Style::Heading,
                           .pos = {0, 96},
                           .depth = 41,
                           .color = Style::Amber}));
  AddLabel(s, b,
           Style::TextDef({.name = "Body",
                           .text = texts.Get("ClearDataBody"),
                           .size = Style::Small,
                           .pos = {0, 20},
                           .depth = 41,
                           .width = 500,
                           .height = 90,
                           .overflow = Label::Overflow::ShrinkContent}));
  // Both answers are stored in the component as Button pointers, so it can tell which one was
  // pressed.
  clear.yes = AddServiceButton(s, b,
                               {.name = "Yes",
                                .caption = texts.Get("ClearDataYes"),
                                .pos = {-120, -90},
                                .width = 200,
                                .depth = 41,
                                .color = Style::KindColor(Style::ButtonKind::Destructive)})
                  ->GetComponent<Button>();
  clear.no =
      AddServiceButton(
          s, b, {.name = "No", .caption = texts.Get("ClearDataNo"), .pos = {120, -90}, .width = 200, .depth = 41})
          ->GetComponent<Button>();
  // Hidden until asked for; the keys inside go with the box.
  box->GetGameObject().SetActive(false);
  return &box->GetGameObject();
}
}  // namespace

// The current values serve as defaults, so a missing key leaves the field as it was, for example
// 30 for the timer.
void ReadHostSettings(const ContentSettings& settings, HostSettings& out) {
  out.ServiceMailDomain = settings.GetString("ServiceMailDomain", out.ServiceMailDomain);
  out.NativeTimerInterval = static_cast<int>(settings.GetInt("NativeTimerInterval", out.NativeTimerInterval));
}

void BuildHostObjects(GameSceneContext& ctx) {
  Scene& s = ctx.TheScene;
  // Created without a parent, so hiding a menu does not stop the timer.
  s.CreateObject("NativeTimer")->AddComponent<NativeTimer>()->interval = ctx.Content.Host.NativeTimerInterval;
  auto* banner = s.CreateObject("VirtualBannerManager")->AddComponent<VirtualBannerManager>();
  // Only keeps the banner's strip free while the host shows one; nothing of ours draws there.
  banner->VirtualBanner = HiddenObject(s, ctx.UiRoot, "VirtualBanner");
}

void BuildPublisherButtons(GameSceneContext& ctx, Transform& card) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  GameObject* group = s.CreateObject("PublisherButtons", &card);
  // The buttons are built either way and just switched off as a group, so lookups by name find the
  // same tree on every platform.
  group->SetActive(HostBridge::HasHost());
  Transform* g = &group->GetTransform();
  AddServiceButton(s, g,
                   {.name = "MoreGamesButton", .caption = texts.Get("PublisherMoreGames"), .pos = {-90, kServiceY}})
      ->AddComponent<NMoreGameManager>();
  AddServiceButton(s, g, {.name = "PolicyButton", .caption = texts.Get("PublisherPolicy"), .pos = {90, kServiceY}})
      ->AddComponent<NPolicyManager>();
  GameObject* mail = s.CreateObject("ServiceMail", g);
  // Kept inactive while it is put together: the component would otherwise start before its label
  // and domain are set.
  mail->SetActive(false);
  auto* email = mail->AddComponent<NEmailManager>();
  email->label = AddLabel(s, &mail->GetTransform(),
                          {.name = "MailLabel",
                           .size = Style::Small,
                           .pos = {0, kMailY},
                           .depth = 20,
                           .width = 352,
                           .height = 40,
                           .overflow = Label::Overflow::ShrinkContent,
                           .markup = false});
  // Must be set before the object is switched on below.
  email->MailDomain = ctx.Content.Host.ServiceMailDomain;
  // Without a host it still does not show, since the group above it is inactive.
  mail->SetActive(true);
  // Placed in the right column, away from the pair in the middle: 240 wide round x = 384, it
  // reaches from 264 to 504.
  GameObject* clearButton = AddServiceButton(
      s, g, {.name = "ClearDataButton", .caption = texts.Get("PublisherClearData"), .pos = {384, -250}, .width = 240});
  auto* clear = clearButton->AddComponent<NClearPackageData>();
  // The popup hangs under the card and not under the button, so it is centred on the card. Its yes
  // and no are filled in by this call, its box by the assignment.
  clear->pop = AddClearDataPopup(s, &card, texts, *clear);
}

}  // namespace tv
