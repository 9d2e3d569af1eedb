/*
 * Turns the state of the flight into the look of a cockpit toggle button. CurrentState takes a
 * snapshot from the FlightManager, LookFor maps it to a look without touching the scene, and
 * UpdateButton applies that look to the widgets and ends with Press. Press works from the offsets
 * that RecordAnchors stored, so these must be recorded before a button can move.
 */
#include "flight/ButtonStateHandler.h"

#include "flight/EngineModel.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

namespace tv {

using BT = ButtonStateHandler::ButtonType;

const char* ButtonStateHandler::SpecialLabel(int id) {
  switch (id) {
    case 0:
    case 11: return "烟雾";
    case 2:
    case 7: return "水";
    case 6:
    case 8: return "刹车";
    case 9: return "丢下";
    default: return "???";
  }
}

ButtonStateHandler::Look ButtonStateHandler::LookFor(ButtonType type, const State& s) {
  Look l;
  switch (type) {
    case BT::Engine:
      l.On = s.EngineStarted;
      l.PressDepth = 11;
      break;
    case BT::LandingGear:
      l.On = s.HasLandingGear && s.LandingGearDown;
      l.Alpha = s.HasLandingGear ? 1.0f : 0.4f;
      l.FlipIcon = l.On;
      l.PressDepth = 11;
      break;
    case BT::DrivingGear:
      // In the air the button counts as on whatever the drive direction, so it reads "F", pressed
      // and dimmed; on the ground it follows DrivingForward.
      l.On = !s.OnGround || s.DrivingForward;
      l.Alpha = s.OnGround ? 1.0f : 0.4f;
      l.LabelText = l.On ? "F" : "R";
      l.PressDepth = 11;
      break;
    case BT::DoubleSpeed:
      l.On = s.DoubleSpeed;
      l.LabelText = l.On ? "X2" : "X1";
      l.PressDepth = 8;
      break;
    case BT::Special:
      l.On = s.HasSpecial && s.SpecialEnabled;
      // The lock dims the button but does not release it: after a cargo drop the special is both
      // enabled and locked, so the button stays pressed at 0.4.
      l.Alpha = (!s.HasSpecial || s.SpecialLocked) ? 0.4f : 1.0f;
      l.LabelText = SpecialLabel(s.PlaneId);
      l.PressDepth = 8;
      break;
  }
  return l;
}

ButtonStateHandler::State ButtonStateHandler::CurrentState() {
  State s;
  const FlightManager* fm = FlightManager::Instance;
  // Without a manager the defaults are returned: all switches off and plane -1, which has no
  // special.
  TV_ERR_FAIL_COND_V_MSG(!fm, s, "ButtonStateHandler: no FlightManager to read the cockpit state from");
  s.EngineStarted = fm->IsEngineStarted;
  s.HasLandingGear = fm->CurrentHasLandingGear();
  s.LandingGearDown = fm->IsLandingGearDown;
  s.OnGround = fm->IsOnGround;
  s.DrivingForward = fm->IsDrivingGearForward;
  s.DoubleSpeed = fm->IsDoubleSpeedActive;
  s.PlaneId = fm->CurrentPlaneId();
  s.HasSpecial = EngineModel::PlaneHasSpecial(s.PlaneId);
  if (const FlightHandler* fh = fm->CurrentFlightHandler()) {
    s.SpecialEnabled = fh->SpecialEnabled;
    s.SpecialLocked = fh->SpecialLocked;
  }
  return s;
}

void ButtonStateHandler::OnCreate() {
  if (!SelfWidget) SelfWidget = GetGameObject().GetComponent<Widget>();
  RecordAnchors();
}

void ButtonStateHandler::RecordAnchors() {
  TopAnchorInit.clear();
  BottomAnchorInit.clear();
  const Widget* icon = IconSprite.Get();
  const Widget* label = IconLabel.Get();
  auto record = [&](const Widget* w) {
    // A missing widget still records 0, which keeps the indices in step with the moved array in
    // Press: the double-speed label stays at index 1 without an icon.
    TopAnchorInit.push_back(w ? w->TopAnchor.Absolute : 0);
    BottomAnchorInit.push_back(w ? w->BottomAnchor.Absolute : 0);
  };
  switch (Type) {
    case BT::Engine:
    case BT::LandingGear: record(icon); break;
    case BT::DoubleSpeed:
      record(icon);
      record(label);
      break;
    case BT::DrivingGear:
    case BT::Special: record(label); break;
  }
}

void ButtonStateHandler::Press(int depth) {
  Widget* moved[2] = {nullptr, nullptr};
  switch (Type) {
    case BT::Engine:
    case BT::LandingGear: moved[0] = IconSprite.Get(); break;
    case BT::DoubleSpeed:
      moved[0] = IconSprite.Get();
      moved[1] = IconLabel.Get();
      break;
    case BT::DrivingGear:
    case BT::Special: moved[0] = IconLabel.Get(); break;
  }
  // The size checks make a press before RecordAnchors do nothing.
  for (size_t i = 0; i < 2 && i < TopAnchorInit.size() && i < BottomAnchorInit.size(); ++i) {
    Widget* w = moved[i];
    if (!w) continue;
    // The offset is taken from the recorded value, not the current one, so repeated refreshes do
    // not add up: a top of 20 at depth 11 gives 9 each time, and depth 0 restores 20.
    w->TopAnchor.Absolute = TopAnchorInit[i] - depth;
    w->BottomAnchor.Absolute = BottomAnchorInit[i] - depth;
    if (w->IsAnchored()) w->UpdateAnchors();
  }
}

void ButtonStateHandler::UpdateAll(Scene& scene) {
  for (ButtonStateHandler* b : scene.FindComponents<ButtonStateHandler>()) b->UpdateButton();
}

void ButtonStateHandler::UpdateButton() {
  const Look look = LookFor(Type, CurrentState());
  if (Sprite* bg = BackgroundSprite.Get()) bg->SetSpriteName(look.On ? "DarkButton2_press" : "DarkButton2");
  if (Widget* self = SelfWidget.Get()) self->SetAlpha(look.Alpha);
  if (Label* label = IconLabel.Get(); label && !look.LabelText.empty()) label->SetText(look.LabelText);
  if (Type == BT::LandingGear)
    if (Sprite* icon = IconSprite.Get())
      icon->SetFlip(look.FlipIcon ? Sprite::Flip::Vertically : Sprite::Flip::Nothing);
  Press(look.On ? look.PressDepth : 0);
}

}  // namespace tv
