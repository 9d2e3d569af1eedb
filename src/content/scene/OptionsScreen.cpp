/*
 * Builds the options card: three columns of keys that sit in groups, either independent toggles or
 * one-of choices. AddOption makes a key and returns its handler, and the column builders collect
 * these handlers into groups and append them to the options manager, which therefore has to be
 * created first. Volume sliders attach their widgets to the handler of the toggle above them.
 * Everything hangs under one card, so the component that shrinks the card for narrow windows and
 * the slide that brings it in move the contents along.
 */
#include <algorithm>
#include <initializer_list>
#include <string>

#include <iterator>

#include "content/scene/GameScene.h"
#include "content/scene/HdMapDownload.h"
#include "content/scene/HostObjects.h"
#include "content/scene/MenuScreens.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "ui/OptionsButtonManager.h"
#include "ui/ScreenTweenHandler.h"

namespace tv {

namespace {
using A = OptionsButtonManager::ButtonAction;
using BA = MenuButtonHandler::ButtonAction;
using Edge = UIAnchorAdjustPositionTween::Edge;

// Three columns of 384 take 1152 of the 1176 units. Their centres are at -384, 0 and 384, so a
// 352-wide key in an outer column ends at 560, which is 28 units inside the card's edge at 588.
constexpr Vector2 kCard{1176, 584};
constexpr float kColumn = 384;

// One option button: a key with its caption and the on / off mark. `width` and the caption
// come from the group it belongs to.
struct OptionDef {
  A action = A::ToggleSound;
  std::string caption{};
  Vector2 pos{};
  float width = 352;
};

// The option's member name, which scripts tap it by ("Options/ToggleSoundMusic").
const char* OptionName(A action) {
  // The enum value is the index here, so the names must follow the order of ButtonAction. An
  // action inserted in the enum but not in this list would shift the names after it, and scripts
  // would tap the wrong key.
  static constexpr const char* kNames[] = {"ToggleNotifications",
                                           "ToggleNotificationsVibration",
                                           "ToggleNotificationsSound",
                                           "ToggleSound",
                                           "ToggleSoundMusic",
                                           "ToggleSoundEffects",
                                           "SetQualityHigh",
                                           "SetQualityMedium",
                                           "SetQualityLow",
                                           "SetTiltControls",
                                           "SetButtonControls",
                                           "ToggleBatterySave",
                                           "SetDifficultyHard",
                                           "SetDifficultyNormal",
                                           "SetDifficultyEasy"};
  const size_t i = static_cast<size_t>(action);
  // An action beyond the list gets a general name instead of reading past the end.
  return i < std::size(kNames) ? kNames[i] : "Option";
}

OptionsButtonHandler* AddOption(Scene& s, Transform* parent, const OptionDef& def) {
  // Builds the key from the outside in: background sprite, handler, caption, mark, and last the
  // touch parts that pass presses to the handler. The returned handler still belongs to no group;
  // the caller has to add it to one.
  Sprite* key = AddSprite(s, parent,
                          {.name = OptionName(def.action),
                           .sprite = Style::Sprites::Button,
                           .pos = def.pos,
                           .size = {def.width, Style::ThumbSize},
                           .depth = 20,
                           .color = Style::NavyLight});
  Transform* k = &key->GetTransform();
  auto* handler = key->GetGameObject().AddComponent<OptionsButtonHandler>();
  handler->CurrentButtonAction = def.action;
  // Wide keys: caption left, mark right. Narrow keys of a choice row: caption over the mark.
  const bool wide = def.width >= 200;
  // For a 352-wide key the caption starts at -156 and is 268 wide, so it ends at 112, and the
  // 40-wide mark covers 120 to 160. Text that is too long shrinks instead of running into the
  // mark.
  Label* caption = AddLabel(s, k,
                            {.name = "Caption",
                             .text = def.caption,
                             .size = wide ? Style::Body : Style::Small,
                             .pos = wide ? Vector2{-def.width / 2 + 20, 0} : Vector2{0, 16},
                             .depth = 21,
                             .pivot = wide ? Widget::Pivot::Left : Widget::Pivot::Center,
                             .width = wide ? def.width - 84 : def.width - 12,
                             .height = 36,
                             .overflow = Label::Overflow::ShrinkContent});
  // Every key starts with the cross, whatever the setting is; the handler keeps the sprite so that
  // the mark can be changed later.
  handler->SelfToggleSprite = AddSprite(s, k,
                                        {.name = "Mark",
                                         .sprite = "cross",
                                         .pos = wide ? Vector2{def.width / 2 - 36, 0} : Vector2{0, -20},
                                         .size = wide ? Vector2{40, 40} : Vector2{28, 28},
                                         .depth = 21});
  // AddVolume later adds the slider's track and fill to this same list, which is how a slider
  // shares the look of its toggle.
  handler->ChildWidgets.emplace_back(caption);
  key->GetGameObject().AddComponent<TouchArea>();
  auto* touch = key->GetGameObject().AddComponent<Button>();
  touch->TintColors = false;
  // The callback holds a checked reference instead of a bare pointer, so a press that arrives
  // after the handler is gone does nothing.
  Ref<OptionsButtonHandler> ref(handler);
  // Both edges of a press are passed on, true for down and false for up; telling them apart is
  // left to the handler.
  touch->OnPress.Add([ref](bool down) {
    if (OptionsButtonHandler* h = ref.Get()) h->OnPress(down);
  });
  return handler;
}

void AddHeading(Scene& s, Transform* parent, const std::string& text, Vector2 pos) {
  AddLabel(s, parent,
           Style::TextDef({.name = "Heading",
                           .text = text,
                           .size = Style::Heading,
                           .pos = pos,
                           .depth = 20,
                           .pivot = Widget::Pivot::Left,
                           .color = Style::Amber}));
}

// A slider under the toggle it belongs to; dimmed with it.
Slider* AddVolume(Scene& s, Transform* parent, VolumeBarHandler::VolumeBarMode mode, Vector2 pos,
                  OptionsButtonHandler& owner) {
  Sprite* track = AddSprite(s, parent,
                            {.name = mode == VolumeBarHandler::VolumeBarMode::Music ? "MusicSlider" : "EffectsSlider",
                             .sprite = Style::Sprites::Button,
                             .pos = pos,
                             .size = {320, 24},
                             .depth = 20,
                             .color = Style::Hex(0x0B1426)});
  // The fill is 16 units narrower and 14 lower than the track, which leaves a rim of 8 at the ends
  // and 7 above and below.
  Sprite* fill = AddSprite(s, &track->GetTransform(),
                           // A filled sprite stretches whole, so the fill is a plain bar inside the track.
                           {.name = "Fill",
                            .sprite = Style::Sprites::White,
                            .size = {304, 10},
                            .depth = 21,
                            .color = Style::Amber,
                            .type = Sprite::Type::Filled});
  auto* slider = track->GetGameObject().AddComponent<Slider>();
  slider->Foreground = fill;
  auto* volume = track->GetGameObject().AddComponent<VolumeBarHandler>();
  // The mode and the bar have to be set before OnCreate is called by hand, because that call is
  // the one that finds the slider in place.
  volume->SelectedMode = mode;
  volume->SelfBar = slider;
  volume->OnCreate();  // the slider was not there when it was created
  // Both parts join the owner's list, so the toggle must already exist when its slider is made.
  owner.ChildWidgets.emplace_back(track);
  owner.ChildWidgets.emplace_back(fill);
  return slider;
}

using Group = OptionsButtonManager::OptionHandlerGroups;

// Sound and battery: toggles, two with their volume.
void BuildSoundColumn(Scene& s, Transform* c, const GameTexts& texts, OptionsButtonManager& options) {
  const float x = -kColumn;
  // Half a key's width (176) to the left of the column's centre, so the heading lines up with the
  // left edge of the keys. The other columns use the same offset.
  AddHeading(s, c, texts.Get("OptionsSound"), {x - 176, 240});
  // These toggles are independent: switching one on does not switch the others off.
  Group g{.OnlyAllowOneActive = false, .OptionButtonHandlers = {}};
  g.OptionButtonHandlers.emplace_back(
      AddOption(s, c, {.action = A::ToggleSound, .caption = texts.Get("OptionSound"), .pos = {x, 176}}));
  // Kept in a variable because the slider needs its toggle as owner. The slider sits 64 units
  // below it, at 16 under a key at 80.
  OptionsButtonHandler* music =
      AddOption(s, c, {.action = A::ToggleSoundMusic, .caption = texts.Get("OptionMusic"), .pos = {x, 80}});
  AddVolume(s, c, VolumeBarHandler::VolumeBarMode::Music, {x, 16}, *music);
  OptionsButtonHandler* effects =
      AddOption(s, c, {.action = A::ToggleSoundEffects, .caption = texts.Get("OptionEffects"), .pos = {x, -56}});
  AddVolume(s, c, VolumeBarHandler::VolumeBarMode::SFX, {x, -120}, *effects);
  g.OptionButtonHandlers.emplace_back(music);
  g.OptionButtonHandlers.emplace_back(effects);
  g.OptionButtonHandlers.emplace_back(
      AddOption(s, c, {.action = A::ToggleBatterySave, .caption = texts.Get("OptionBatterySave"), .pos = {x, -200}}));
  // Each builder appends its finished group, so the manager's list runs sound, quality, controls,
  // difficulty, notifications.
  options.OptionButtonHandlers.push_back(std::move(g));
}

// A one-of group in a row of equal keys.
void AddChoiceRow(Scene& s, Transform* c, std::initializer_list<std::pair<A, std::string>> choices, Vector2 centre,
                  OptionsButtonManager& options) {
  Group g{.OnlyAllowOneActive = true, .OptionButtonHandlers = {}};
  // Keys are 8 units apart and the row fits in a 352-wide column. Three choices give keys of about
  // 111.3 and a row of 350; two give 170 and a row of 348. Both widths are below 200, so the keys
  // use the narrow layout. A single choice would come out at 346 and switch to the wide one.
  const float width = 352.0f / static_cast<float>(choices.size()) - 6;
  // The centre of the first key, whose left edge meets the column's. With three choices around 0
  // the centres fall at about -120.3, -1 and 118.3.
  float x = centre.x - 176 + width / 2;
  // The order of the list is both the order on screen, left to right, and the order in the group.
  for (const auto& [action, caption] : choices) {
    OptionsButtonHandler* h =
        AddOption(s, c, {.action = action, .caption = caption, .pos = {x, centre.y}, .width = width});
    x += width + 8;
    g.OptionButtonHandlers.emplace_back(h);
  }
  options.OptionButtonHandlers.push_back(std::move(g));
}

// Quality, controls and the map in the middle; difficulty and notifications on the right.
void BuildChoiceColumns(Scene& s, Transform* c, const GameTexts& texts, OptionsButtonManager& options) {
  AddHeading(s, c, texts.Get("OptionsQuality"), {-176, 240});
  AddChoiceRow(s, c,
               {{A::SetQualityHigh, texts.Get("OptionHigh")},
                {A::SetQualityMedium, texts.Get("OptionMedium")},
                {A::SetQualityLow, texts.Get("OptionLow")}},
               {0, 176}, options);
  AddHeading(s, c, texts.Get("OptionsControls"), {-176, 100});
  AddChoiceRow(s, c, {{A::SetTiltControls, texts.Get("OptionTilt")}, {A::SetButtonControls, texts.Get("OptionStick")}},
               {0, 36}, options);
  AddHeading(s, c, texts.Get("OptionsMap"), {-176, -40});
  // This button takes a key's place in the column but joins no option group.
  AddHDMapButton(s, c, {0, -104});
  const float x = kColumn;
  AddHeading(s, c, texts.Get("OptionsDifficulty"), {x - 176, 240});
  AddChoiceRow(s, c,
               {{A::SetDifficultyHard, texts.Get("OptionHard")},
                {A::SetDifficultyNormal, texts.Get("OptionNormal")},
                {A::SetDifficultyEasy, texts.Get("OptionEasy")}},
               {x, 176}, options);
  AddHeading(s, c, texts.Get("OptionsNotifications"), {x - 176, 100});
  // Separate from the difficulty group above it, because these toggles can be on together.
  Group g{.OnlyAllowOneActive = false, .OptionButtonHandlers = {}};
  g.OptionButtonHandlers.emplace_back(
      AddOption(s, c, {.action = A::ToggleNotifications, .caption = texts.Get("OptionNotifications"), .pos = {x, 36}}));
  g.OptionButtonHandlers.emplace_back(AddOption(
      s, c, {.action = A::ToggleNotificationsVibration, .caption = texts.Get("OptionVibration"), .pos = {x, -60}}));
  g.OptionButtonHandlers.emplace_back(AddOption(
      s, c,
      {.action = A::ToggleNotificationsSound, .caption = texts.Get("OptionNotificationSound"), .pos = {x, -156}}));
  options.OptionButtonHandlers.push_back(std::move(g));
}
}  // namespace

// The card is laid out for 16:9; on narrower windows (4:3 tablets, a desktop window) it shrinks
// whole to fit between the edges rather than losing its outer columns.
class FitCardToWidth : public Component {
 public:
  // In layout units before scaling. At 0 the component does nothing, so it has to be set after the
  // component is added.
  float Width = 0;
  float Margin = 24;
  void OnFrame() override {
    // Looked up every frame, so the card follows a window that is resized while the screen is
    // open.
    const UiRoot* root = UiRoot::Of(GetTransform());
    if (!root || Width <= 0) return;
    // The card keeps its full size from a virtual width of 1224 (1176 plus two margins of 24). At
    // 960 the factor is 912 / 1176, about 0.78. The cap of 1 keeps wide windows from enlarging it.
    const float k = std::min(1.0f, (root->VirtualWidth() - 2 * Margin) / Width);
    // Written only when the factor changes, so the transform is left alone on ordinary frames.
    if (GetTransform().LocalScale().x != k) GetTransform().SetLocalScale({k, k, 1});
  }
};

// The options: every setting the player can change, each button showing what is in force.
void BuildOptionsScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& s = ctx.TheScene;
  const GameTexts& texts = ctx.Content.Texts;
  auto* options = ctx.Managers->AddComponent<OptionsButtonManager>();
  ScreenTweenHandler& slides = Style::ScreenSlides(ctx, MenuScreenManager::ScreenNames::Options);
  // Far larger than the card, and beneath it at depth 1. Its touch area takes the taps that land
  // beside the card, which would otherwise reach whatever lies behind the screen.
  AddSprite(s, &screen,
            {.name = "Shade", .sprite = Style::Sprites::White, .size = {4000, 4000}, .depth = 1, .color = Style::Shade})
      ->GetGameObject()
      .AddComponent<TouchArea>();
  Sprite* card = Style::AddPanelBox(s, &screen, {.name = "Card", .pos = {0, -44}, .size = kCard, .depth = 10});
  // Takes the same width that the card is built with, so a change to kCard carries over to the
  // fitting.
  card->GetGameObject().AddComponent<FitCardToWidth>()->Width = kCard.x;
  Style::AddSlide(slides, *card, Edge::Bottom);
  Transform* c = &card->GetTransform();
  BuildSoundColumn(s, c, texts, *options);
  BuildChoiceColumns(s, c, texts, *options);
  BuildPublisherButtons(ctx, *c);
  // The layer goes on the whole screen object, so the shade and the card share it.
  Style::AddLayer(screen.GetGameObject(), Style::OptionsLayer);
}

}  // namespace tv
