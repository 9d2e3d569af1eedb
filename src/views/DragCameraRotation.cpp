#include "views/DragCameraRotation.h"

#include "views/CameraFollow.h"

namespace tv {

void DragCameraRotation::OnPointerDrag(Vector2 deltaPixels, const PointerInfo& /*p*/) {
  // The scene's chase camera unless one was given (the display is built before the cameras).
  CameraFollow* follow = PrimaryCameraFollow ? PrimaryCameraFollow.Get() : CameraFollow::Instance;
  if (follow) follow->UserRotationAngleInput(deltaPixels.x, deltaPixels.y);
}

}  // namespace tv
