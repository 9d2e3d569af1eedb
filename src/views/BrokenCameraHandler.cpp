/*
 * Each frame in flight, compares the active level with BrokenLevel and switches the camera's
 * grayscale and noise together; outside a flight both keep their last state.
 */
#include "views/BrokenCameraHandler.h"

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/render/Camera.h"

namespace tv {

void BrokenCameraHandler::OnCreate() { SelfCamera = GetComponent<Camera>(); }

void BrokenCameraHandler::OnFrame() {
  if (!FlightManager::IsIngame()) return;
  Camera* cam = SelfCamera.Get();
  if (!cam) return;
  const bool broken = LevelManager::Instance->ActiveLevelID == BrokenLevel;
  if (cam->GrayscaleEffect != broken) cam->GrayscaleEffect = broken;
  if (cam->NoiseEffect != broken) cam->NoiseEffect = broken;
}

}  // namespace tv
