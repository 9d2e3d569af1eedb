#include "content/scene/FlightHud.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "content/scene/HudInstruments.h"
#include "content/scene/HudLayout.h"
#include "content/scene/HudMinimap.h"
#include "content/scene/HudSprites.h"
#include "content/scene/HudTimer.h"
#include "content/scene/MissionSystems.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "flight/ButtonStateHandler.h"
#include "flight/DimWhenUntouchable.h"
#include "flight/DisplayCurrentButtonState.h"
#include "flight/FlightManager.h"
#include "flight/HudKeys.h"
#include "flight/JoystickButtonAlpha.h"
#include "flight/NotifyThrottleRelease.h"
#include "flight/OnScreenJoystick.h"
#include "flight/ShowForAircraft.h"
#include "flight/ThrottleLeverBarHandler.h"
#include "flight/ThrottleStateHandler.h"
#include "flight/WaterLever3D.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "ui/ClickKey.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessageLogManager.h"
#include "ui/OnShown.h"
#include "views/CockpitViewport.h"
#include "views/DragCameraRotation.h"
#include "views/HudControlGroup.h"
#include "views/ShowInViewpoint.h"

namespace tv {

namespace {

using BA = MenuButtonHandler::ButtonAction;
using BT = ButtonStateHandler::ButtonType;
using TT = ThrottleStateHandler::ThrottleType;

const Color kKey(0.92f, 0.94f, 1.0f);
const Color kCaption(0.7f, 0.75f, 0.85f);

// The stick lives under the game manager's joystick object, which is shown only in the joystick
// control modes.
void BuildJoystick(Scene& s, Transform* holder, GameObject* screen) {
  using namespace HudLayout;
  GameObject* pad = s.CreateObject("Joystick Pad", holder);
  Sprite* bg = AddSprite(s, &pad->GetTransform(),
                         {.name = "Joystick Background",
                          .sprite = "circle",
                          .depth = 2,
                          .color = Color(0.1f, 0.13f, 0.2f, 0.55f),
                          .anchor = Corner(screen, -1, -1, {Margin, Margin}, {JoystickSize, JoystickSize})});
  Transform* rim = &bg->GetTransform();
  Sprite* knob = AddSprite(s, rim,
                           {.name = "Joystick Knob",
                            .sprite = "button",
                            .size = {180, 113},
                            .depth = 3,
                            .color = Color(0.85f, 0.88f, 0.95f, 0.9f)});
  // Arrows round the rim, and a grip on the knob.
  for (int k = 0; k < 4; ++k) {
    const float a = k * 90.0f;
    AddSprite(s, rim,
              {.name = "Joystick Arrow",
               .sprite = "arrow",
               .pos = {106 * std::cos(a * Mathf::Deg2Rad), 106 * std::sin(a * Mathf::Deg2Rad)},
               .angle = a,
               .size = {34, 34},
               .depth = 2,
               .color = Color(0.85f, 0.9f, 1, 0.5f)});
  }
  AddSprite(
      s, &knob->GetTransform(),
      {.name = "Joystick Grip", .sprite = "circle", .size = {64, 64}, .depth = 4, .color = Color(0.3f, 0.34f, 0.42f)});
  bg->GetGameObject().AddComponent<TouchArea>();
  auto* stick = bg->GetGameObject().AddComponent<OnScreenJoystick>();
  stick->JoystickObject = &knob->GetGameObject();
  stick->JoystickSprite = knob;
  auto* hint = bg->GetGameObject().AddComponent<JoystickButtonAlpha>();
  hint->JoystickBG = bg;
  hint->JoystickButton = knob;
  hint->OrigBGAlpha = bg->Alpha();
  hint->OrigBTAlpha = knob->Alpha();
}

// One throttle lever: a track (the slider's own widget and touch area), a bar from the middle
// of the travel to the handle, and the handle.
struct Lever {
  ScrollBar* Slider = nullptr;
  Widget* Track = nullptr;
  Sprite* Handle = nullptr;
  ThrottleLeverBarHandler* Bar = nullptr;
};

struct LeverDef {
  std::string name{};
  TT type = TT::Left;
  int depth = 0;
  Color handleTint = Color::White();
  bool withBar = true;
  AnchorDef anchor{};  // the track's place in the frame
};

Lever BuildLever(Scene& s, Transform* frame, const LeverDef& d) {
  Lever l;
  // The middle lever shows only its handle; its track is a bare (undrawn) widget, since a faint
  // one would fade the handle with it.
  l.Track = d.withBar ? AddSprite(s, frame,
                                  {.name = d.name,
                                   .sprite = "panel",
                                   .size = {50, 360},
                                   .depth = d.depth,
                                   .color = Color(0.2f, 0.24f, 0.32f, 0.9f),
                                   .anchor = d.anchor})
                      : AddWidget(s, frame, {.name = d.name, .size = {50, 360}, .depth = d.depth, .anchor = d.anchor});
  GameObject* o = &l.Track->GetGameObject();
  Transform* track = &l.Track->GetTransform();
  if (d.withBar) {
    AddSprite(s, track,
              {.name = d.name + " Centre",
               .sprite = "white",
               .size = {30, 2},
               .depth = d.depth + 1,
               .color = Color(1, 1, 1, 0.35f),
               .anchor = {.left = {.rel = 0.2f},
                          .bottom = {.rel = 0.5f, .abs = -1},
                          .right = {.rel = 0.8f},
                          .top = {.rel = 0.5f, .abs = 1}}});
    Sprite* bar = AddSprite(s, track,
                            {.name = d.name + " Bar",
                             .sprite = "white",
                             .size = {14, 10},
                             .depth = d.depth + 1,
                             .color = Color(0.35f, 0.8f, 0.45f, 0.85f),
                             .anchor = {.left = {.rel = 0.5f, .abs = -7},
                                        .bottom = {.rel = 0.5f},
                                        .right = {.rel = 0.5f, .abs = 7},
                                        .top = {.rel = 0.5f}}});
    l.Bar = bar->GetGameObject().AddComponent<ThrottleLeverBarHandler>();
  }
  l.Handle = AddSprite(
      s, track,
      {.name = d.name + " Handle", .sprite = "button", .size = {50, 44}, .depth = d.depth + 2, .color = d.handleTint});
  o->AddComponent<TouchArea>();  // the lever's own, named now (creation hooks may run later)
  l.Slider = o->AddComponent<ScrollBar>();
  l.Slider->Direction = ProgressBar::FillDirection::TopToBottom;  // 0 at the bottom
  l.Slider->Foreground = l.Handle;
  l.Slider->SetBarSize(0.12f);
  l.Slider->SetValueWithoutNotify(0);
  if (l.Bar) l.Bar->ThrottleBar = l.Handle;
  o->AddComponent<NotifyThrottleRelease>()->ThrottleType = d.type;
  return l;
}

void BindLevers(ThrottleStateHandler& levers, const Lever& left, const Lever& right, const Lever& middle) {
  levers.LeftThrottle = left.Slider;
  levers.RightThrottle = right.Slider;
  levers.MiddleThrottle = middle.Slider;
  levers.LeftThrottleLeverWidget = left.Track;
  levers.RightThrottleLeverWidget = right.Track;
  levers.MiddleThrottleWidget = middle.Track;
  levers.LeftThrottleCollider = left.Track->GetGameObject().GetComponent<TouchArea>();
  levers.RightThrottleCollider = right.Track->GetGameObject().GetComponent<TouchArea>();
  levers.MiddleThrottleCollider = middle.Track->GetGameObject().GetComponent<TouchArea>();
  levers.LeftLeverBar = left.Bar;
  levers.RightLeverBar = right.Bar;
  levers.RecordColliderStates();
  levers.BindSliders();
}

void BuildThrottle(Scene& s, Transform* hud, ThrottleStateHandler* levers) {
  TV_ERR_FAIL_COND_MSG(!levers, "Flight HUD: the managers have no ThrottleStateHandler for the throttle levers");
  using namespace HudLayout;
  Sprite* frame = AddSprite(s, hud,
                            {.name = "Throttle Frame",
                             .sprite = "panel",
                             .depth = 2,
                             .color = Palette::Plate,
                             .anchor = Corner(nullptr, 1, -1, {Margin, Margin}, {ThrottleWidth, ThrottleHeight})});
  GameObject* f = &frame->GetGameObject();
  // Its levers and the middle handle overlap by design: one control for the layout checks.
  f->AddComponent<HudControlGroup>();
  Transform* ft = &frame->GetTransform();
  AddLabel(s, ft,
           {.name = "Throttle Caption",
            .text = "油门",
            .size = 20,
            .depth = 3,
            .color = HudLayout::Caption,
            .anchor = HudLayout::At(f, {0.5f, 1}, {0, -14}, {80, 24}),
            .outline = 2,
            .outlineColor = HudLayout::Outline});
  // The middle handle is laid out against the left part of the frame: relative 1.85 of it is
  // the whole frame (one engine), 0.5 .. 1.333 runs from lever centre to lever centre.
  Widget* scale = AddWidget(s, ft,
                            {.name = "Throttle Scale",
                             .size = {10, 10},
                             .anchor = {.left = {.rel = 0, .abs = 10},
                                        .bottom = {.rel = 0, .abs = 20},
                                        .right = {.rel = 1 / 1.85f, .abs = -5},
                                        .top = {.rel = 1, .abs = -30}},
                             .enabled = false});  // measures only

  const Color tint(0.9f, 0.92f, 1.0f);
  Lever left = BuildLever(s, ft,
                          {.name = "Left Throttle",
                           .type = TT::Left,
                           .depth = 4,
                           .handleTint = tint,
                           .anchor = {.left = {.rel = 0, .abs = 10},
                                      .bottom = {.rel = 0, .abs = 20},
                                      .right = {.rel = 0.5f, .abs = -5},
                                      .top = {.rel = 1, .abs = -30}}});
  Lever right = BuildLever(s, ft,
                           {.name = "Right Throttle",
                            .type = TT::Right,
                            .depth = 4,
                            .handleTint = tint,
                            .anchor = {.left = {.rel = 0.5f, .abs = -10},
                                       .bottom = {.rel = 0, .abs = 20},
                                       .right = {.rel = 1, .abs = -10},
                                       .top = {.rel = 1, .abs = -30}}});
  Lever middle = BuildLever(s, ft,
                            {.name = "Middle Throttle",
                             .type = TT::Middle,
                             .depth = 8,
                             .handleTint = Color(1.0f, 0.7f, 0.25f),
                             .withBar = false,
                             .anchor = {.target = &scale->GetGameObject(),
                                        .left = {.rel = 0.5f},
                                        .bottom = {.rel = 0},
                                        .right = {.rel = 1.333f},
                                        .top = {.rel = 1}}});
  BindLevers(*levers, left, right, middle);
  for (const Lever* l : {&left, &right, &middle}) {
    l->Track->GetGameObject().AddComponent<DimWhenUntouchable>()->Watch(
        l->Track->GetGameObject().GetComponent<TouchArea>(), l->Track);
  }
  Ref<ThrottleStateHandler> handler(levers);
  f->AddComponent<OnShown>()->Run = [handler] {
    if (ThrottleStateHandler* h = handler.Get()) h->PrepareLevers();
  };
}

// A cockpit toggle: the action on its key, an icon and/or a text on the key, a caption under it
// and the shortcuts that press it.
struct ToggleDef {
  const char* name = "";
  BA action = BA::EngineToggle;
  BT type = BT::Engine;
  const char* icon = nullptr;
  const char* text = nullptr;
  const char* caption = "";
  KeyCode key = KeyCode::None, pad = KeyCode::None;  // a keyboard key and a game pad button
};

// The icon and the text are anchored to the top of the key, so the press can push them down.
AnchorDef IconAnchor(bool besideText) {
  if (besideText)
    return {.left = {.rel = 0.5f, .abs = -36},
            .bottom = {.rel = 1, .abs = -46},
            .right = {.rel = 0.5f, .abs = -4},
            .top = {.rel = 1, .abs = -14}};
  return {.left = {.rel = 0.5f, .abs = -22},
          .bottom = {.rel = 1, .abs = -58},
          .right = {.rel = 0.5f, .abs = 22},
          .top = {.rel = 1, .abs = -14}};
}

AnchorDef TextAnchor(bool besideIcon) {
  if (besideIcon)
    return {.left = {.rel = 0.5f, .abs = -4},
            .bottom = {.rel = 1, .abs = -48},
            .right = {.rel = 0.5f, .abs = 44},
            .top = {.rel = 1, .abs = -12}};
  return {.left = {.rel = 0, .abs = 8},
          .bottom = {.rel = 1, .abs = -56},
          .right = {.rel = 1, .abs = -8},
          .top = {.rel = 1, .abs = -16}};
}

HudKeys::Binding BuildToggle(Scene& s, Transform* parent, const ToggleDef& d, const AnchorDef& place) {
  MenuButton key = AddButton(s, parent,
                             {.name = d.name,
                              .sprite = "DarkButton2",
                              .depth = 4,
                              .anchor = place,
                              .action = d.action,
                              .requireClick = false,
                              .tint = false});
  Transform* kt = &key.Key->GetTransform();
  const bool both = d.icon && d.text;
  Sprite* icon = nullptr;
  Label* text = nullptr;
  if (d.icon)
    icon = AddSprite(s, kt,
                     {.name = std::string(d.name) + " Icon",
                      .sprite = d.icon,
                      .size = {44, 44},
                      .depth = 5,
                      .color = kKey,
                      .anchor = IconAnchor(both)});
  if (d.text)
    text = AddLabel(s, kt,
                    {.name = std::string(d.name) + " Label",
                     .text = d.text,
                     .size = 28,
                     .depth = 5,
                     .color = kKey,
                     .anchor = TextAnchor(both),
                     .overflow = Label::Overflow::ShrinkContent,
                     .alignment = Label::Alignment::Center,
                     .outline = 2,
                     .outlineColor = HudLayout::Outline});
  AddLabel(s, kt,
           {.name = std::string(d.name) + " Caption",
            .text = d.caption,
            .size = 15,
            .pos = {0, -30},
            .depth = 5,
            .color = kCaption});
  auto* look = key.Key->GetGameObject().AddComponent<ButtonStateHandler>();
  look->Type = d.type;
  look->SelfWidget = key.Key;
  look->BackgroundSprite = key.Key;
  look->IconSprite = icon;
  look->IconLabel = text;
  look->RecordAnchors();
  Ref<ButtonStateHandler> lookRef(look);
  key.Touch->OnPress.Add([lookRef](bool) {
    if (ButtonStateHandler* l = lookRef.Get()) l->UpdateButton();
  });
  return {.Key = d.key, .Pad = d.pad, .Action = key.Action, .Look = look};
}

// The five toggles in one row between the thumbs: centred between the joystick and the throttle.
void BuildButtons(Scene& s, Transform* hud, FlightManager* fm) {
  using namespace HudLayout;
  Widget* rowWidget =
      AddWidget(s, hud,
                {.name = "Cockpit Buttons",
                 .anchor = At(nullptr, {0.5f, 0}, {ToggleRowCentre, Margin + Thumb / 2.0f}, {ToggleRowWidth, Thumb})});
  GameObject* row = &rowWidget->GetGameObject();
  Transform* t = &row->GetTransform();
  AddSprite(s, t,
            {.name = "Cockpit Buttons Plate",
             .sprite = "panel",
             .depth = 2,
             .color = Palette::Plate,
             .anchor = AnchorDef::Fill(row, {.left = -8, .bottom = -6, .right = -8, .top = -6})});
  const ToggleDef toggles[] = {
      {.name = "Engine Button",
       .action = BA::EngineToggle,
       .type = BT::Engine,
       .icon = "icon_engine",
       .caption = "引擎 E",
       .key = KeyCode::E,
       .pad = KeyCode::GamepadA},
      {.name = "Gear Button",
       .action = BA::LandingGearToggle,
       .type = BT::LandingGear,
       .icon = "icon_gear",
       .caption = "起落架 G",
       .key = KeyCode::G,
       .pad = KeyCode::GamepadY},
      {.name = "Drive Button",
       .action = BA::ReverseToggle,
       .type = BT::DrivingGear,
       .text = "F",
       .caption = "方向 R",
       .key = KeyCode::R},
      {.name = "Double Speed Button",
       .action = BA::ToggleDoubleSpeed,
       .type = BT::DoubleSpeed,
       .icon = "icon_speed",
       .text = "X1",
       .caption = "加速 F",
       .key = KeyCode::F},
      {.name = "Special Button",
       .action = BA::ToggleSpecial,
       .type = BT::Special,
       .text = "???",
       .caption = "特殊 空格",
       .key = KeyCode::Space,
       .pad = KeyCode::GamepadX},
  };
  auto* keys = row->AddComponent<HudKeys>();
  float x = Thumb / 2.0f;
  for (const ToggleDef& d : toggles) {
    keys->Bindings.push_back(BuildToggle(s, t, d, At(row, {0, 0.5f}, {x, 0}, {Thumb, Thumb})));
    // The flight makes the special button act on release too for aircraft that hold it.
    if (fm && d.action == BA::ToggleSpecial) fm->SpecialButtonHandler = keys->Bindings.back().Action;
    x += Thumb + 8;
  }
}

// The cockpit status strip: seven plates over the toggles, shown on the front viewpoint.
void BuildStatusPanels(Scene& s, Transform* hud) {
  using namespace HudLayout;
  using DT = DisplayCurrentButtonState::ButtonType;
  Widget* strip = AddWidget(
      s, hud,
      {.name = "Status Panels",
       .anchor = At(nullptr, {0.5f, 0}, {ToggleRowCentre, Margin + Thumb + Gap + 8 + 26}, {ToggleRowWidth, 52})});
  GameObject* so = &strip->GetGameObject();
  struct PanelRow {
    const char* name;
    const char* caption;
    DT type;
  };
  const PanelRow rows[] = {{"Engine State", "引擎", DT::Engine},       {"Wipers State", "雨刷", DT::Wipers},
                           {"Radio State", "无线电", DT::Radio},       {"Cargo Door State", "舱门", DT::CargoDoor},
                           {"Drive State", "方向", DT::DrivingGear},   {"Gear State", "起落架", DT::LandingGear},
                           {"Cargo Drop State", "货物", DT::CargoDrop}};
  // From the row's left end, short of the wiper dial that stands over its right end.
  constexpr float kPlate = 52, kStep = 53;
  float x = kPlate * 0.5f;
  for (const PanelRow& r : rows) {
    Sprite* plate =
        AddSprite(s, &so->GetTransform(),
                  {.name = r.name, .sprite = "panel", .depth = 3, .anchor = At(so, {0, 0.5f}, {x, 0}, {kPlate, 52})});
    GameObject* po = &plate->GetGameObject();
    AddLabel(s, &plate->GetTransform(),
             {.name = std::string(r.name) + " Caption",
              .text = r.caption,
              .size = 12,
              .depth = 4,
              .color = Color(0.92f, 0.95f, 1),
              .anchor = At(po, {0.5f, 1}, {0, -9}, {kPlate - 2, 14}),
              .width = 10,
              .height = 10,
              .overflow = Label::Overflow::ShrinkContent,
              .alignment = Label::Alignment::Center});
    Label* text = AddLabel(s, &plate->GetTransform(),
                           {.name = std::string(r.name) + " Text",
                            .size = 11,
                            .depth = 4,
                            .anchor = At(po, {0.5f, 0}, {0, 17}, {kPlate - 2, 30}),
                            .width = 10,
                            .height = 10,
                            .overflow = Label::Overflow::ShrinkContent,
                            .alignment = Label::Alignment::Center,
                            .outline = 1.5f,
                            .outlineColor = HudLayout::Outline});
    auto* d = po->AddComponent<DisplayCurrentButtonState>();
    d->SelectedButtonType = r.type;
    d->OnOffBG = plate;
    d->OnOffLabel = text;
    d->Refresh();
    x += kStep;
  }
  // The strip belongs to the cockpit: shown while the front viewpoint is on.
  auto* only = hud->GetGameObject().AddComponent<ShowInViewpoint>();
  only->CameraAngleID = 1;
  only->Content = so;
  so->SetActive(false);
}

// The cockpit lever's view: a small scene of its own, drawn by its own camera into the screen
// rectangle of a touch box on the display. The lever is measured through that camera.
const Vector3 kCockpitPlace(0, -5000, 0);

GameObject* CockpitPart(Scene& s, Transform* parent, const char* name, Vector3 pos, std::shared_ptr<Mesh> mesh,
                        const Color& colour) {
  GameObject* o = s.CreateObject(name, parent);
  o->SetLayer(CockpitLayerGuard::Layer);
  o->GetTransform().SetLocalPosition(pos);
  if (mesh) {
    auto m = std::make_shared<Material>();
    m->SetMainColor(colour);
    o->AddComponent<MeshRenderer>(std::move(mesh), m);
  }
  return o;
}

// The water bombers' spray lever, in a small 3D cockpit view beside the throttle.
void BuildWaterLever(Scene& s, Transform* hud) {
  // The cockpit: a panel, the lever's slot and the lever on its pivot, looked at from the front.
  GameObject* cockpit = s.CreateObject("Cockpit View");
  cockpit->SetLayer(CockpitLayerGuard::Layer);
  cockpit->GetTransform().SetPosition(kCockpitPlace);
  Transform* ct = &cockpit->GetTransform();
  CockpitPart(s, ct, "Cockpit Panel", {0, 0, 0.12f}, Mesh::CreateBox({0.5f, 0.6f, 0.02f}), Color(0.16f, 0.18f, 0.22f));
  GameObject* slot = CockpitPart(s, ct, "Water Lever Slot", {0, 0, 0.1f}, Mesh::CreateBox({0.05f, 0.4f, 0.02f}),
                                 Color(0.03f, 0.03f, 0.04f));
  // The lever's travel, for measuring drags on screen; never part of the physics.
  auto* travel = slot->AddComponent<BoxCollider>(Vector3(0.1f, 0.4f, 0.1f));
  travel->SetIsTrigger(true);
  travel->SetEnabled(false);
  // The pivot stands out from the panel on a bracket, so the lever swings in front of it.
  CockpitPart(s, ct, "Water Lever Bracket", {0, 0, 0}, Mesh::CreateBox({0.03f, 0.03f, 0.24f}),
              Color(0.3f, 0.32f, 0.35f));
  GameObject* pivot =
      CockpitPart(s, ct, "Water Lever Pivot", {0, 0, -0.12f}, Mesh::CreateSphere(0.035f), Color(0.4f, 0.42f, 0.45f));
  // The arm points along the pivot's forward axis: turned by 35 degrees it hangs down towards
  // the panel, by -125 it stands up towards the pilot.
  CockpitPart(s, &pivot->GetTransform(), "Water Lever Arm", {0, 0, 0.11f}, Mesh::CreateBox({0.022f, 0.022f, 0.22f}),
              Color(0.75f, 0.77f, 0.8f));
  CockpitPart(s, &pivot->GetTransform(), "Water Lever Knob", {0, 0, 0.23f}, Mesh::CreateSphere(0.045f),
              Color(0.2f, 0.5f, 1.0f));
  GameObject* camObj = CockpitPart(s, ct, "Cockpit Camera", {0, 0, -1.1f}, nullptr, Color());
  camObj->SetActive(false);
  auto* cam = camObj->AddComponent<Camera>();
  cam->CullingMask = Layers::Mask(CockpitLayerGuard::Layer);
  cam->FieldOfView = 30;
  cam->NearClipPlane = 0.05f;
  cam->FarClipPlane = 5;
  cam->Depth = 5;
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  cam->BackgroundColor = Color(0.05f, 0.06f, 0.09f);
  cockpit->AddComponent<CockpitLayerGuard>()->View = cam;

  // On the display: the touch box the view is drawn into, shown for the water bombers only.
  // Left of the altitude gauge, over the throttle's corner; the water gauge sits below it.
  using namespace HudLayout;
  GameObject* group = &AddWidget(s, hud,
                                 {.name = "Water Lever Group",
                                  .anchor = At(nullptr, {1, 0.5f}, {-(Margin + 240 + Gap + 48), -35}, {96, 150})})
                           ->GetGameObject();
  GameObject* content = s.CreateObject("Water Lever Box", &group->GetTransform());
  Transform* t = &content->GetTransform();
  AddLabel(s, t,
           {.name = "Water Lever Caption",
            .text = "水",
            .size = 20,
            .pos = {0, 62},
            .depth = 6,
            .color = Color(0.6f, 0.8f, 1),
            .outline = 2,
            .outlineColor = HudLayout::Outline});
  GameObject* touch = s.CreateObject("Water Lever", t);
  auto* area = touch->AddComponent<TouchArea>();
  area->Size = {96, 150};
  auto* lever = touch->AddComponent<WaterLever3D>();
  lever->UI3DCamera = cam;
  lever->LeverCollider = travel;
  lever->LeverObject = pivot;
  lever->MoveDistance = 0.15f;
  lever->SetLeverPosition(0, true);
  auto* viewport = touch->AddComponent<CockpitViewport>();
  viewport->View = cam;
  viewport->Box = area;
  auto* only = group->AddComponent<ShowForAircraft>();
  only->Aircraft = {2, 7};
  only->Content = content;
}

}  // namespace

// The in-flight message log, top left of the display under the pause button.
void BuildMessageLog(GameSceneContext& ctx, Transform& hud) {
  using namespace HudLayout;
  auto* messageLog = ctx.Managers->AddComponent<MessageLogManager>();
  messageLog->MessageLogLabel =
      AddLabel(ctx.TheScene, &hud,
               {.name = "Message Log",
                .size = 24,
                .depth = 10,
                .pivot = Widget::Pivot::TopLeft,
                .anchor = {.left = {.rel = 0, .abs = Margin}, .top = {.rel = 1, .abs = -(Margin + Thumb + Gap)}},
                .outline = 2,
                .outlineColor = Outline});
}

// Pauses the flight (the Back action), top left.
void BuildPauseButton(Scene& s, Transform* frame) {
  using namespace HudLayout;
  MenuButton pause = AddButton(s, frame,
                               {.name = "PauseButton",
                                .sprite = "DarkButton2",
                                .depth = 20,
                                .anchor = Corner(nullptr, -1, 1, {Margin, Margin}, {Thumb, Thumb}),
                                .action = BA::Back,
                                .pressedColor = Color(0.7f, 0.75f, 0.8f)});
  AddSprite(s, &pause.Key->GetTransform(),
            {.name = "PauseButton Icon", .sprite = "icon_pause", .size = {48, 48}, .depth = 21});
}

// Open sky: a drag that starts on no control turns the chase camera. It lies under everything.
void BuildCameraDragArea(Scene& s, Transform* frame) {
  Widget* sky = AddWidget(s, frame, {.name = "Camera Drag Area", .depth = -100, .anchor = AnchorDef::Fill()});
  sky->GetGameObject().AddComponent<TouchArea>();
  sky->GetGameObject().AddComponent<DragCameraRotation>();
}

// Where the other parts of the display hang their widgets: the gauges row over the cockpit status
// strip (the water gauge, the cargo read-out, the wiper dial).
GameObject* BuildGaugeSlot(Scene& s, Transform* frame) {
  using namespace HudLayout;
  return &AddWidget(s, frame,
                    {.name = "Gauge Slot",
                     .anchor = At(nullptr, {0.5f, 0}, {ToggleRowCentre, Margin + Thumb + Gap + 8 + 52 + 8 + 28},
                                  {ToggleRowWidth, 56})})
              ->GetGameObject();
}

void BuildIngameScreen(GameSceneContext& ctx, Transform& screen) {
  Scene& scene = ctx.TheScene;
  RegisterHudSprites();
  // The frame is the whole screen; every control hangs on it by anchors.
  Widget* frameWidget =
      AddWidget(scene, &screen, {.name = "HUD", .anchor = AnchorDef::Fill(&ctx.UiRoot->GetGameObject())});
  GameObject& frame = frameWidget->GetGameObject();
  Transform& hud = frame.GetTransform();
  ctx.HudFrame = &frame;
  BuildCameraDragArea(scene, &hud);
  BuildPauseButton(scene, &hud);
  BuildMessageLog(ctx, hud);
  ctx.Joystick = HiddenObject(scene, ctx.UiRoot, "Joystick");
  BuildJoystick(scene, &ctx.Joystick->GetTransform(), &ctx.UiRoot->GetGameObject());
  BuildThrottle(scene, &hud, ctx.Managers->GetComponent<ThrottleStateHandler>());
  BuildButtons(scene, &hud, ctx.Managers->GetComponent<FlightManager>());
  BuildStatusPanels(scene, &hud);
  ctx.HudGauges = BuildGaugeSlot(scene, &hud);
  BuildWaterLever(scene, &hud);
  BuildMissionSystems(scene, *ctx.Managers, &hud);
  GameObject* compass = BuildHudInstruments(scene, frame);
  BuildHudMinimap(ctx, frame);
  // The mission's countdown right of the heading strip.
  BuildHudTimer(scene, frame, HudLayout::At(compass, {1, 0.5f}, {HudLayout::Gap + 65, 0}, {130, 56}));
}

}  // namespace tv
