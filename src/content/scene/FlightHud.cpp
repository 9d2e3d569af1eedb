#include "content/scene/FlightHud.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/scene/SceneWidgets.h"
#include "flight/ButtonStateHandler.h"
#include "flight/DisplayCurrentButtonState.h"
#include "flight/FlightManager.h"
#include "flight/JoystickButtonAlpha.h"
#include "flight/NotifyThrottleRelease.h"
#include "flight/OnScreenJoystick.h"
#include "flight/ThrottleLeverBarHandler.h"
#include "flight/ThrottleStateHandler.h"
#include "flight/WaterLever3D.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "shell/GameManager.h"
#include "ui/MenuButtonHandler.h"

namespace tv {

namespace {

using BA = MenuButtonHandler::ButtonAction;
using BT = ButtonStateHandler::ButtonType;
using TT = ThrottleStateHandler::ThrottleType;

// ---------------------------------------------------------------------------------------------
// Sprites the head-up display needs beyond the toolkit's own: the toggle button in its two
// states and the engine and gear icons, painted into free cells of the default atlas.

struct Rgba {
  uint8_t r, g, b, a;
};

bool CellIsFree(const Atlas& atlas, int x, int y, int cell) {
  for (const std::string& name : atlas.Names()) {
    const SpriteData* s = atlas.Find(name);
    if (s && s->X < x + cell && x < s->X + s->Width && s->Y < y + cell && y < s->Y + s->Height) return false;
  }
  return true;
}

// Paints a cell with 4x4 supersampling; colour(x, y) gives the colour of a covered point or
// nothing (alpha 0) outside the shape.
void AddPainted(Atlas& atlas, const std::string& name, int border, const std::function<Rgba(float, float)>& colour) {
  if (atlas.Contains(name)) return;
  constexpr int cell = 64;
  Image& img = atlas.GetImage();
  for (int y = 0; y + cell <= img.Height; y += cell)
    for (int x = 0; x + cell <= img.Width; x += cell) {
      if (!CellIsFree(atlas, x, y, cell)) continue;
      for (int py = 0; py < cell; ++py)
        for (int px = 0; px < cell; ++px) {
          int r = 0, g = 0, b = 0, a = 0;
          for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
              Rgba c = colour(px + (sx + 0.5f) / 4, py + (sy + 0.5f) / 4);
              r += c.r * c.a;
              g += c.g * c.a;
              b += c.b * c.a;
              a += c.a;
            }
          uint8_t* p = img.At(x + px, y + py);
          p[0] = static_cast<uint8_t>(a ? r / a : 255);
          p[1] = static_cast<uint8_t>(a ? g / a : 255);
          p[2] = static_cast<uint8_t>(a ? b / a : 255);
          p[3] = static_cast<uint8_t>(a / 16);
        }
      SpriteData s;
      s.Name = name;
      s.X = x;
      s.Y = y;
      s.Width = s.Height = cell;
      s.BorderLeft = s.BorderRight = s.BorderTop = s.BorderBottom = border;
      atlas.Add(s);
      img.Touch();
      return;
    }
  Log::Warning("The sprite atlas has no free cell for \"" + name + "\"; it will not be drawn");
}

float RoundedBoxDistance(float x, float y, float inset, float radius) {
  const float lo = inset + radius, hi = 64 - inset - radius;
  float dx = std::max({lo - x, 0.0f, x - hi}), dy = std::max({lo - y, 0.0f, y - hi});
  return std::sqrt(dx * dx + dy * dy) - radius;  // <= 0 inside
}

void RegisterHudSprites() {
  Atlas& atlas = *Atlas::Default();
  // Released: a raised dark key with a light rim and a shadow along its bottom edge.
  AddPainted(atlas, "DarkButton2", 20, [](float x, float y) -> Rgba {
    if (RoundedBoxDistance(x, y, 1, 14) > 0) return {0, 0, 0, 0};
    if (RoundedBoxDistance(x, y, 4, 11) > 0) return y > 52 ? Rgba{20, 22, 28, 255} : Rgba{120, 128, 140, 255};
    return y > 48 ? Rgba{38, 42, 50, 255} : Rgba{64, 70, 82, 255};
  });
  // Pressed: sunk in, darker, lit from below.
  AddPainted(atlas, "DarkButton2_press", 20, [](float x, float y) -> Rgba {
    if (RoundedBoxDistance(x, y, 1, 14) > 0) return {0, 0, 0, 0};
    if (RoundedBoxDistance(x, y, 4, 11) > 0) return y < 12 ? Rgba{14, 16, 20, 255} : Rgba{90, 150, 110, 255};
    return y < 16 ? Rgba{22, 26, 30, 255} : Rgba{36, 52, 44, 255};
  });
  // A three-bladed propeller round a hub.
  AddPainted(atlas, "icon_engine", 0, [](float x, float y) -> Rgba {
    const float cx = 32, cy = 32, dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
    if (d <= 7) return {255, 255, 255, 255};
    if (d > 29) return {0, 0, 0, 0};
    float a = std::atan2(dy, dx);
    for (int k = 0; k < 3; ++k) {
      float rel = Mathf::Repeat(a - k * 2 * Mathf::Pi / 3 + Mathf::Pi, 2 * Mathf::Pi) - Mathf::Pi;
      if (std::fabs(rel) * d <= 6 + 0.12f * d) return {255, 255, 255, 255};
    }
    return {0, 0, 0, 0};
  });
  // A wheel on its strut, the wheel at the top: the gear tucked up (drawn flipped when down).
  AddPainted(atlas, "icon_gear", 0, [](float x, float y) -> Rgba {
    const float d = std::hypot(x - 32, y - 20);
    bool wheel = d <= 16 && d >= 7;
    bool hub = d <= 3;
    bool strut = std::fabs(x - 32) <= 3.5f && y >= 20 && y <= 58;
    bool foot = std::fabs(y - 56) <= 3 && std::fabs(x - 32) <= 16;
    return (wheel || hub || strut || foot) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
  });
}

// Runs a function each time its object becomes active (the head-up display opening).
class OnShown : public Component {
 public:
  std::function<void()> Run;
  void OnActivate() override {
    if (Run) Run();
  }
};

// Dims a lever while its touch area takes no touches (the side levers of a one-engine aircraft,
// the middle handle of split levers, every lever while they are locked).
class DimWhenUntouchable : public Component {
 public:
  float DimAlpha = 0.3f;
  void Watch(TouchArea* area, Widget* target) {
    area_ = area;
    target_ = target;
    fullAlpha_ = target ? target->Alpha() : 1.0f;
  }
  void OnLateFrame() override {
    const TouchArea* a = area_.Get();
    Widget* w = target_.Get();
    if (a && w) w->SetAlpha((a->Enabled() ? 1.0f : DimAlpha) * fullAlpha_);
  }

 private:
  Ref<TouchArea> area_;
  Ref<Widget> target_;
  float fullAlpha_ = 1;
};

// Shows its children only while one of the listed aircraft is flown.
class ShowForAircraft : public Component {
 public:
  std::vector<int> Aircraft;
  Ref<GameObject> Content;
  void OnFrame() override {
    const int id = FlightManager::Instance ? FlightManager::Instance->CurrentPlaneId() : -1;
    const bool show = std::find(Aircraft.begin(), Aircraft.end(), id) != Aircraft.end();
    if (GameObject* c = Content.Get(); c && c->ActiveSelf() != show) c->SetActive(show);
  }
};

// Keyboard and game pad shortcuts for the cockpit buttons (the pad's B and Back buttons are the
// Back key); each presses and releases its button's action as a touch would, so held specials
// work from them too.
class HudKeys : public Component {
 public:
  struct Binding {
    KeyCode Key, Pad;  // a keyboard key and a game pad button
    Ref<MenuButtonHandler> Action;
    Ref<ButtonStateHandler> Look;
  };
  std::vector<Binding> Bindings;
  void OnFrame() override {
    for (Binding& b : Bindings) {
      MenuButtonHandler* act = b.Action.Get();
      if (!act || !act->IsActiveAndEnabled()) continue;
      bool down = Input::GetKeyDown(b.Key) || Input::GetKeyDown(b.Pad);
      bool up = Input::GetKeyUp(b.Key) || Input::GetKeyUp(b.Pad);
      if (down) act->OnPress(true);
      if (up) act->OnPress(false);
      if (ButtonStateHandler* look = b.Look.Get(); look && (down || up)) look->UpdateButton();
    }
  }
};

// A key that clicks a button's action.
class ClickKey : public Component {
 public:
  void Set(KeyCode key, KeyCode pad, MenuButtonHandler* action) {
    key_ = key;
    pad_ = pad;
    action_ = action;
  }
  void OnFrame() override {
    if (Input::GetKeyDown(key_) || Input::GetKeyDown(pad_))
      if (MenuButtonHandler* a = action_.Get()) a->OnClick();
  }

 private:
  KeyCode key_ = KeyCode::None, pad_ = KeyCode::None;
  Ref<MenuButtonHandler> action_;
};

// ---------------------------------------------------------------------------------------------

const Color kKey(0.92f, 0.94f, 1.0f);
const Color kPlate(0.04f, 0.06f, 0.1f, 0.7f);

// The stick lives under the game manager's joystick object, which is shown only in the joystick
// control modes.
void BuildJoystick(Scene& s, Transform* holder) {
  GameObject* pad = s.CreateObject("Joystick Pad", holder);
  pad->GetTransform().SetLocalPosition({-470, -195, 0});
  Sprite* bg = AddSprite(s, &pad->GetTransform(), "Joystick Background", "circle", {300, 300}, {}, 2,
                         Color(0.1f, 0.13f, 0.2f, 0.55f));
  Sprite* knob =
      AddSprite(s, &bg->GetTransform(), "Joystick Knob", "button", {180, 113}, {}, 3, Color(0.85f, 0.88f, 0.95f, 0.9f));
  // Arrows round the rim, and a grip on the knob.
  for (int k = 0; k < 4; ++k) {
    const float a = k * 90.0f;
    Sprite* arrow = AddSprite(s, &bg->GetTransform(), "Joystick Arrow", "arrow", {34, 34},
                              {118 * std::cos(a * Mathf::Deg2Rad), 118 * std::sin(a * Mathf::Deg2Rad), 0}, 2,
                              Color(0.85f, 0.9f, 1, 0.5f));
    arrow->GetTransform().SetLocalEulerAngles({0, 0, a});
  }
  AddSprite(s, &knob->GetTransform(), "Joystick Grip", "circle", {64, 64}, {}, 4, Color(0.3f, 0.34f, 0.42f));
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

Lever BuildLever(Scene& s, Transform* frame, const std::string& name, TT type, int depth, Color handleTint,
                 bool withBar) {
  Lever l;
  // The middle lever shows only its handle; its track is a bare (undrawn) widget, since a faint
  // one would fade the handle with it.
  l.Track = withBar ? AddSprite(s, frame, name, "panel", {50, 360}, {}, depth, Color(0.2f, 0.24f, 0.32f, 0.9f))
                    : AddWidget<Widget>(s, frame, name, {50, 360}, {}, depth);
  GameObject* o = &l.Track->GetGameObject();
  if (withBar) {
    auto* centre = AddSprite(s, &l.Track->GetTransform(), name + " Centre", "white", {30, 2}, {}, depth + 1,
                             Color(1, 1, 1, 0.35f));
    centre->SetAnchor(o, 0.2f, 0, 0.5f, -1, 0.8f, 0, 0.5f, 1);
    Sprite* bar = AddSprite(s, &l.Track->GetTransform(), name + " Bar", "white", {14, 10}, {}, depth + 1,
                            Color(0.35f, 0.8f, 0.45f, 0.85f));
    bar->SetAnchor(o, 0.5f, -7, 0.5f, 0, 0.5f, 7, 0.5f, 0);
    l.Bar = bar->GetGameObject().AddComponent<ThrottleLeverBarHandler>();
  }
  l.Handle = AddSprite(s, &l.Track->GetTransform(), name + " Handle", "button", {50, 44}, {}, depth + 2, handleTint);
  o->AddComponent<TouchArea>();  // the lever's own, named now (creation hooks may run later)
  l.Slider = o->AddComponent<ScrollBar>();
  l.Slider->Direction = ProgressBar::FillDirection::TopToBottom;  // 0 at the bottom
  l.Slider->Foreground = l.Handle;
  l.Slider->SetBarSize(0.12f);
  l.Slider->SetValueWithoutNotify(0);
  if (l.Bar) l.Bar->ThrottleBar = l.Handle;
  o->AddComponent<NotifyThrottleRelease>()->ThrottleType = type;
  return l;
}

void BuildThrottle(Scene& s, Transform* hud) {
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  if (!levers) levers = s.FindComponent<ThrottleStateHandler>(true);
  if (!levers) return;
  Sprite* frame = AddSprite(s, hud, "Throttle Frame", "panel", {170, 400}, {530, -110, 0}, 2, kPlate);
  GameObject* f = &frame->GetGameObject();
  AddLabel(s, &frame->GetTransform(), "Throttle Caption", "油门", 22, {0, 218, 0}, 3, Color(0.8f, 0.85f, 0.95f));
  // The middle handle is laid out against the left part of the frame: relative 1.85 of it is
  // the whole frame (one engine), 0.5 .. 1.333 runs from lever centre to lever centre.
  auto* scale = AddWidget<Widget>(s, &frame->GetTransform(), "Throttle Scale", {10, 10}, {}, 0);
  scale->SetAnchor(f, 0, 10, 0, 20, 1 / 1.85f, -5, 1, -20);
  scale->SetEnabled(false);  // measures only

  Lever left = BuildLever(s, &frame->GetTransform(), "Left Throttle", TT::Left, 4, Color(0.9f, 0.92f, 1.0f), true);
  left.Track->SetAnchor(f, 0, 10, 0, 20, 0.5f, -5, 1, -20);
  Lever right = BuildLever(s, &frame->GetTransform(), "Right Throttle", TT::Right, 4, Color(0.9f, 0.92f, 1.0f), true);
  right.Track->SetAnchor(f, 0.5f, -10, 0, 20, 1, -10, 1, -20);
  Lever middle =
      BuildLever(s, &frame->GetTransform(), "Middle Throttle", TT::Middle, 8, Color(1.0f, 0.7f, 0.25f), false);
  middle.Track->SetAnchor(&scale->GetGameObject(), 0.5f, 0, 0, 0, 1.333f, 0, 1, 0);

  levers->LeftThrottle = left.Slider;
  levers->RightThrottle = right.Slider;
  levers->MiddleThrottle = middle.Slider;
  levers->LeftThrottleLeverWidget = left.Track;
  levers->RightThrottleLeverWidget = right.Track;
  levers->MiddleThrottleWidget = middle.Track;
  levers->LeftThrottleCollider = left.Track->GetGameObject().GetComponent<TouchArea>();
  levers->RightThrottleCollider = right.Track->GetGameObject().GetComponent<TouchArea>();
  levers->MiddleThrottleCollider = middle.Track->GetGameObject().GetComponent<TouchArea>();
  levers->LeftLeverBar = left.Bar;
  levers->RightLeverBar = right.Bar;
  levers->RecordColliderStates();
  levers->BindSliders();
  for (const Lever* l : {&left, &right, &middle}) {
    l->Track->GetGameObject().AddComponent<DimWhenUntouchable>()->Watch(
        l->Track->GetGameObject().GetComponent<TouchArea>(), l->Track);
  }
  Ref<ThrottleStateHandler> handler(levers);
  f->AddComponent<OnShown>()->Run = [handler] {
    if (ThrottleStateHandler* h = handler.Get()) h->PrepareLevers();
  };
}

struct HudButton {
  MenuButtonHandler* Action = nullptr;
  ButtonStateHandler* Look = nullptr;
};

// A cockpit toggle: the key, an icon and/or a label anchored to it (so the press can push them
// down), the action and its look.
HudButton BuildToggle(Scene& s, Transform* parent, const std::string& name, Vector3 pos, BA action, BT type,
                      const char* icon, const char* text, const char* caption) {
  Sprite* key = AddSprite(s, parent, name, "DarkButton2", {104, 92}, pos, 4);
  GameObject* k = &key->GetGameObject();
  Sprite* iconSprite = nullptr;
  Label* label = nullptr;
  const bool both = icon && text;
  if (icon) {
    iconSprite = AddSprite(s, &key->GetTransform(), name + " Icon", icon, {44, 44}, {}, 5, kKey);
    if (both)
      iconSprite->SetAnchor(k, 0.5f, -36, 1, -46, 0.5f, -4, 1, -14);
    else
      iconSprite->SetAnchor(k, 0.5f, -22, 1, -58, 0.5f, 22, 1, -14);
  }
  if (text) {
    label = AddLabel(s, &key->GetTransform(), name + " Label", text, 28, {}, 5, kKey);
    label->SetOverflow(Label::Overflow::ShrinkContent);
    label->SetAlignment(Label::Alignment::Center);
    if (both)
      label->SetAnchor(k, 0.5f, -4, 1, -48, 0.5f, 44, 1, -12);
    else
      label->SetAnchor(k, 0, 8, 1, -56, 1, -8, 1, -16);
  }
  AddLabel(s, &key->GetTransform(), name + " Caption", caption, 16, {0, -32, 0}, 5, Color(0.7f, 0.75f, 0.85f));
  k->AddComponent<TouchArea>();
  HudButton b;
  b.Action = k->AddComponent<MenuButtonHandler>();
  b.Action->CurrentButtonAction = action;
  b.Look = k->AddComponent<ButtonStateHandler>();
  b.Look->Type = type;
  b.Look->SelfWidget = key;
  b.Look->BackgroundSprite = key;
  b.Look->IconSprite = iconSprite;
  b.Look->IconLabel = label;
  b.Look->RecordAnchors();
  auto* button = k->AddComponent<Button>();
  button->TintColors = false;
  Ref<MenuButtonHandler> act(b.Action);
  Ref<ButtonStateHandler> look(b.Look);
  button->OnPress.Add([act, look](bool down) {
    if (MenuButtonHandler* a = act.Get()) a->OnPress(down);
    if (ButtonStateHandler* l = look.Get()) l->UpdateButton();
  });
  return b;
}

void BuildButtons(Scene& s, Transform* hud) {
  GameObject* row = s.CreateObject("Cockpit Buttons", hud);
  row->GetTransform().SetLocalPosition({20, -300, 0});
  Transform* t = &row->GetTransform();
  AddSprite(s, t, "Cockpit Buttons Plate", "panel", {620, 116}, {0, 2, 0}, 2, kPlate);
  struct Def {
    const char* Name;
    BA Action;
    BT Type;
    const char* Icon;
    const char* Text;
    const char* Caption;
    KeyCode Key, Pad;
  };
  const Def defs[] = {
      {"Engine Button", BA::EngineToggle, BT::Engine, "icon_engine", nullptr, "引擎 E", KeyCode::E, KeyCode::GamepadA},
      {"Gear Button", BA::LandingGearToggle, BT::LandingGear, "icon_gear", nullptr, "起落架 G", KeyCode::G,
       KeyCode::GamepadY},
      {"Drive Button", BA::ReverseToggle, BT::DrivingGear, nullptr, "F", "方向 R", KeyCode::R, KeyCode::None},
      {"Double Speed Button", BA::ToggleDoubleSpeed, BT::DoubleSpeed, "arrow", "X1", "加速 F", KeyCode::F,
       KeyCode::None},
      {"Special Button", BA::ToggleSpecial, BT::Special, nullptr, "???", "特殊 空格", KeyCode::Space,
       KeyCode::GamepadX},
  };
  auto* keys = row->AddComponent<HudKeys>();
  FlightManager* fm = s.FindComponent<FlightManager>(true);
  float x = -240;
  for (const Def& d : defs) {
    HudButton b = BuildToggle(s, t, d.Name, {x, 10, 0}, d.Action, d.Type, d.Icon, d.Text, d.Caption);
    keys->Bindings.push_back({d.Key, d.Pad, b.Action, b.Look});
    // The flight makes the special button act on release too for aircraft that hold it.
    if (fm && d.Action == BA::ToggleSpecial) fm->SpecialButtonHandler = b.Action;
    x += 120;
  }

  // The camera: the next viewpoint of the aircraft.
  Sprite* cam = AddSprite(s, hud, "Camera Button", "DarkButton2", {92, 80}, {570, 215, 0}, 4);
  AddSprite(s, &cam->GetTransform(), "Camera Icon", "circle", {30, 30}, {0, 12, 0}, 5, kKey);
  AddLabel(s, &cam->GetTransform(), "Camera Caption", "视角 V", 16, {0, -22, 0}, 5, Color(0.7f, 0.75f, 0.85f));
  GameObject* c = &cam->GetGameObject();
  c->AddComponent<TouchArea>();
  auto* camAction = c->AddComponent<MenuButtonHandler>();
  camAction->CurrentButtonAction = BA::NextCamera;
  camAction->RequireClickAction = true;
  Ref<MenuButtonHandler> camRef(camAction);
  auto* camButton = c->AddComponent<Button>();
  camButton->PressedColor = Color(0.7f, 0.75f, 0.8f);
  camButton->OnClick.Add([camRef] {
    if (MenuButtonHandler* a = camRef.Get()) a->OnClick();
  });
  // The camera acts on a click, so its key runs the action the way a click would.
  c->AddComponent<ClickKey>()->Set(KeyCode::V, KeyCode::GamepadStart, camAction);
}

void BuildStatusPanels(Scene& s, Transform* hud) {
  using DT = DisplayCurrentButtonState::ButtonType;
  // A row along the top of the screen, captions above their plates.
  GameObject* row = s.CreateObject("Status Panels", hud);
  row->GetTransform().SetLocalPosition({-390, 292, 0});
  auto panel = [&](Transform* parent, const char* name, const char* caption, DT type, float x) {
    AddLabel(s, parent, std::string(name) + " Caption", caption, 16, {x, 32, 0}, 4, Color(0.85f, 0.9f, 1));
    Sprite* plate = AddSprite(s, parent, name, "panel", {120, 40}, {x, 0, 0}, 3);
    Label* text = AddLabel(s, &plate->GetTransform(), std::string(name) + " Text", "", 16, {}, 4);
    text->SetAlignment(Label::Alignment::Center);
    auto* d = plate->GetGameObject().AddComponent<DisplayCurrentButtonState>();
    d->SelectedButtonType = type;
    d->OnOffBG = plate;
    d->OnOffLabel = text;
    d->Refresh();
  };
  Transform* t = &row->GetTransform();
  AddSprite(s, t, "Status Plate", "panel", {520, 84}, {195, 12, 0}, 2, kPlate);
  panel(t, "Engine State", "引擎", DT::Engine, 0);
  panel(t, "Gear State", "起落架", DT::LandingGear, 130);
  panel(t, "Drive State", "方向", DT::DrivingGear, 260);
  panel(t, "Radio State", "无线电", DT::Radio, 390);
  // The cargo panels matter only on the freighter.
  GameObject* cargo = s.CreateObject("Cargo Panels", t);
  AddSprite(s, &cargo->GetTransform(), "Cargo Plate", "panel", {260, 84}, {585, 12, 0}, 2, kPlate);
  panel(&cargo->GetTransform(), "Cargo Door State", "舱门", DT::CargoDoor, 520);
  panel(&cargo->GetTransform(), "Cargo Drop State", "货物", DT::CargoDrop, 650);
  auto* only = row->AddComponent<ShowForAircraft>();
  only->Aircraft = {9};
  only->Content = cargo;
}

// The cockpit lever's view: a small scene of its own, drawn by its own camera into the screen
// rectangle of a touch box on the display. The lever is measured through that camera.
constexpr int kCockpitLayer = 5;  // "UI": no world camera draws it
const Vector3 kCockpitPlace(0, -5000, 0);

// Keeps every camera but the cockpit's own from drawing the cockpit (once the scene is whole).
class CockpitLayerGuard : public Component {
 public:
  Ref<Camera> View;
  void OnFirstFrame() override {
    for (Camera* other : GetScene().FindComponents<Camera>(true))
      if (other != View.Get()) other->CullingMask &= ~Layers::Mask(kCockpitLayer);
  }
};

// Places its camera's viewport over the touch box on its object, and shows the camera only
// while the box is shown.
class CockpitViewport : public Component {
 public:
  Ref<Camera> View;
  Ref<TouchArea> Box;
  void OnActivate() override { Show(true); }
  void OnDeactivate() override { Show(false); }
  void OnLateFrame() override {
    Camera* cam = View.Get();
    const TouchArea* area = Box.Get();
    // The display's root does not change under a built scene: look it up once, not every frame.
    if (!root_) root_ = UiRoot::Of(GetTransform());
    const UiRoot* root = root_.Get();
    if (!cam || !area || !root || root->WindowWidth() <= 0 || root->WindowHeight() <= 0) return;
    auto c = area->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
    Vector2 bl = root->WorldToScreen(c[0]), tr = root->WorldToScreen(c[2]);
    const float w = static_cast<float>(root->WindowWidth()), h = static_cast<float>(root->WindowHeight());
    cam->Rect = {bl.x / w, 1 - bl.y / h, (tr.x - bl.x) / w, (bl.y - tr.y) / h};
  }

 private:
  void Show(bool on) {
    if (Camera* cam = View.Get()) cam->GetGameObject().SetActive(on);
  }
  Ref<UiRoot> root_;
};

GameObject* CockpitPart(Scene& s, Transform* parent, const char* name, Vector3 pos, std::shared_ptr<Mesh> mesh,
                        const Color& colour) {
  GameObject* o = s.CreateObject(name, parent);
  o->SetLayer(kCockpitLayer);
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
  cockpit->SetLayer(kCockpitLayer);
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
  cam->CullingMask = Layers::Mask(kCockpitLayer);
  cam->FieldOfView = 30;
  cam->NearClipPlane = 0.05f;
  cam->FarClipPlane = 5;
  cam->Depth = 5;
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  cam->BackgroundColor = Color(0.05f, 0.06f, 0.09f);
  cockpit->AddComponent<CockpitLayerGuard>()->View = cam;

  // On the display: the touch box the view is drawn into, shown for the water bombers only.
  GameObject* group = s.CreateObject("Water Lever Group", hud);
  group->GetTransform().SetLocalPosition({380, -150, 0});
  GameObject* content = s.CreateObject("Water Lever Box", &group->GetTransform());
  Transform* t = &content->GetTransform();
  AddLabel(s, t, "Water Lever Caption", "水", 22, {0, 110, 0}, 3, Color(0.6f, 0.8f, 1));
  GameObject* touch = s.CreateObject("Water Lever", t);
  auto* area = touch->AddComponent<TouchArea>();
  area->Size = {96, 190};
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

void BuildFlightHud(Scene& scene, Transform* hud, Transform* uiRoot, Transform* joystick) {
  if (!hud || !uiRoot) return;
  RegisterHudSprites();
  BuildJoystick(scene, joystick);
  BuildThrottle(scene, hud);
  BuildButtons(scene, hud);
  BuildStatusPanels(scene, hud);
  BuildWaterLever(scene, hud);
}

}  // namespace tv
