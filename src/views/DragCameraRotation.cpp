#include "views/DragCameraRotation.h"

#include "views/CameraFollow.h"

namespace tv {

void DragCameraRotation::OnPointerDrag(Vector2 deltaPixels, const PointerInfo& /*p*/) {
  if (CameraFollow* follow = PrimaryCameraFollow.Get()) follow->UserRotationAngleInput(deltaPixels.x, deltaPixels.y);
}

}  // namespace tv
