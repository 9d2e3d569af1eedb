/*
 * Puts the lever at zero on activation and shows its value as the lever object's local z position.
 */
#include "flight/Lever_2D.h"

#include "platform/scene/Transform.h"

namespace tv {

void Lever_2D::OnActivate() {
  if (!Instance) Instance = this;
  SetLeverPosition(0);
  IsControlLocked = false;
}

void Lever_2D::SetLeverPosition(float y) {
  CurPos = PercentMovement = {0, y};
  if (GameObject* lever = LeverObject.Get()) lever->GetTransform().SetLocalPosition({0, 0, y});
}

}  // namespace tv
