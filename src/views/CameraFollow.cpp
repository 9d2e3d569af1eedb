#include "views/CameraFollow.h"

#include "platform/render/Camera.h"

namespace tv {

void CameraFollow::OnCreate() { Instance = this; }
void CameraFollow::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraFollow::ResetCamera() {}
void CameraFollow::SetNearClipRange(float Near) {
  if (MainCamera) MainCamera->NearClipPlane = Near;
}
void CameraFollow::SetFarClipRange(float Far) {
  if (MainCamera) MainCamera->FarClipPlane = Far;
}
void CameraFollow::NextCamera() {}

}  // namespace tv
