/*
 * Shows one cockpit switch as a word on a coloured plate. While a flight is running, OnFrame calls
 * Refresh, which gathers a State from the managers, lets Read turn it into text and tone, and
 * writes both to the widgets. Read depends on nothing but its arguments.
 */
#include "flight/DisplayCurrentButtonState.h"

#include "flight/FlightManager.h"
#include "missions/JeepDropManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "world/WindscreenWiperManager.h"

namespace tv {

using DT = DisplayCurrentButtonState::ButtonType;

DisplayCurrentButtonState::Reading DisplayCurrentButtonState::Read(ButtonType type, const State& s) {
  switch (type) {
    case DT::Engine: return s.EngineStarted ? Reading{"ON", Tone::On} : Reading{"OFF", Tone::Off};
    case DT::Wipers: return s.WipersRunning ? Reading{"ON", Tone::On} : Reading{"OFF", Tone::Off};
    case DT::Radio: return s.RadioChatter ? Reading{"ON", Tone::On} : Reading{"OFF", Tone::Off};
    case DT::CargoDoor: return s.DoorLocked ? Reading{"CLOSED", Tone::Off} : Reading{"OPEN", Tone::On};
    case DT::DrivingGear:
      // The drive direction has no meaning in the air, so ground contact is tested first.
      if (!s.OnGround) return {"IN FLIGHT", Tone::Off};
      return s.DrivingForward ? Reading{"FORWARD", Tone::On} : Reading{"REVERSE", Tone::Other};
    case DT::LandingGear: return s.LandingGearDown ? Reading{"LOWERED", Tone::On} : Reading{"RAISED", Tone::Off};
    case DT::CargoDrop:
      // The order sets the priority: an empty hold wins over a drop in progress, and both win over
      // a closed door. With no cargo left and the door locked the panel reads "EMPTY", not "OPEN
      // CARGO DOOR".
      if (s.HasCargoInfo && s.TotalCargo <= 0) return {"EMPTY", Tone::Off};
      if (s.HasCargoInfo && s.Dropping) return {"WAIT", Tone::Off};
      if (s.DoorLocked) return {"OPEN\nCARGO DOOR", Tone::Off};
      return {"DROP\nCARGO", Tone::On};
  }
  return {"", Tone::Off};
}

// Each manager may be absent; its fields then keep their defaults, so a scene without wipers reads
// "OFF".
DisplayCurrentButtonState::State DisplayCurrentButtonState::CurrentState() {
  State s;
  if (const FlightManager* fm = FlightManager::Instance) {
    s.EngineStarted = fm->IsEngineStarted;
    s.DoorLocked = fm->IsDoorLocked;
    s.OnGround = fm->IsOnGround;
    s.DrivingForward = fm->IsDrivingGearForward;
    s.LandingGearDown = fm->IsLandingGearDown;
  }
  if (const JeepDropManager* jeep = JeepDropManager::Instance) {
    s.HasCargoInfo = true;
    s.TotalCargo = jeep->TotalCargo;
    s.Dropping = jeep->IsJeepDropping;
  }
  if (const WindscreenWiperManager* wipers = WindscreenWiperManager::Instance)
    s.WipersRunning = wipers->RotationInterval > 0;
  if (const SaveDataManager* sdm = SaveDataManager::Instance) s.RadioChatter = sdm->PlayerSettings.RadioChatterEnabled;
  return s;
}

void DisplayCurrentButtonState::Refresh() {
  const Reading r = Read(SelectedButtonType, CurrentState());
  if (Label* l = OnOffLabel.Get()) l->SetText(r.Text);
  if (Sprite* bg = OnOffBG.Get()) {
    const Color& c = r.Colour == Tone::On ? OnColor : r.Colour == Tone::Off ? OffColor : OtherColor;
    bg->SetColor(c);
  }
}

void DisplayCurrentButtonState::OnFrame() {
  if (FlightManager::IsIngame()) Refresh();
}

}  // namespace tv
