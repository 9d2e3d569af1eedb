/*
 * Each frame of a mission it places the minimap's camera over the aircraft, copies the heading and
 * sets the view size from the map manager's zoom. MinimapManager reads this camera's yaw to turn
 * its icon offsets, so picture and icons share one heading.
 */
#include "views/MinimapCamera.h"

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "views/MinimapManager.h"

namespace tv {

void MinimapCamera::OnCreate() {
  if (!Instance) Instance = this;
  if (!SelfCamera) SelfCamera = GetGameObject().GetComponent<Camera>();
}

void MinimapCamera::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MinimapCamera::OnFrame() {
  LevelManager* levels = LevelManager::Instance;
  if (!levels || levels->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame) return;
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  if (!fh) return;  // no aircraft in flight: the map keeps its last picture
  Rigidbody* body = fh->SelfRigidbody.Get();
  const Transform& aircraft = body ? body->GetGameObject().GetTransform() : fh->GetGameObject().GetTransform();
  const Vector3 p = aircraft.Position();
  Transform& self = GetTransform();
  self.SetPosition({p.x, Height, p.z});
  // Only the yaw is taken over; pitch and roll stay the camera's own, so a banking aircraft does
  // not tilt the map.
  if (DoRotate) {
    const Vector3 own = self.EulerAngles();
    self.SetEulerAngles({own.x, aircraft.EulerAngles().y, own.z});
  }
  // A zoom of 0.5 gives a size of 50, and 5 gives 500.
  if (Camera* cam = SelfCamera.Get())
    if (MinimapManager* map = MinimapManager::Instance) cam->OrthographicSize = map->ZoomLevel * 100;
}

}  // namespace tv
