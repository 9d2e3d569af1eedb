/*
 * Keeps the wiper mode and passes it on to two places: the dial's angle and the wiper manager's
 * speed and interval. Both updates read CurMode, so the mode must change before they run.
 */
#include "world/SetWindscreenWipers.h"

#include "platform/scene/Transform.h"
#include "ui/SoundManager.h"
#include "world/WindscreenWiperManager.h"

namespace tv {

void SetWindscreenWipers::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SetWindscreenWipers::ToggleWindscreenWipers() {
  CurMode = CurMode <= 0 ? CurMode + 1 : 0;
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundList::Switch, 1, 1, false);
  UpdateKnobPos(-1);
  UpdateWiperSpeed();
}

// A negative ForceSetMode keeps CurMode and only redraws the dial. A forced mode reaches the
// blades once UpdateWiperSpeed is called too.
void SetWindscreenWipers::UpdateKnobPos(int ForceSetMode) {
  if (ForceSetMode >= 0) CurMode = ForceSetMode;
  if (GameObject* dial = WiperDial.Get())
    dial->GetTransform().SetLocalEulerAngles({0, 0, static_cast<float>(CurMode) * 90});
}

void SetWindscreenWipers::UpdateWiperSpeed() {
  // Off keeps the speed, so a wipe under way still comes back to rest.
  if (WindscreenWiperManager* wipers = WindscreenWiperManager::Instance)
    wipers->SetWiperSpeed(CurMode == 0 || CurMode == 1 ? 1.5f : 0, CurMode == 1 ? 3 : 0);
}

void SetWindscreenWipers::OnDeactivate() {
  CurMode = 0;
  UpdateKnobPos(-1);
  UpdateWiperSpeed();
}

}  // namespace tv
