/*
 * Records a gate's state and gives all its renderers the matching material from the flight
 * manager.
 */
#include "missions/WaypointHandler.h"

#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

namespace tv {

void WaypointHandler::OnCreate() {
  // A renderer assigned beforehand is kept.
  if (!SelfRenderer) SelfRenderer = GetGameObject().GetComponentInChildren<MeshRenderer>(true);
}

void WaypointHandler::SetState(WaypointStates NewState) {
  // Stored before the manager check, so the state changes even when no material can be fetched.
  WaypointState = NewState;
  FlightManager* fm = FlightManager::Instance;
  TV_ERR_FAIL_COND_MSG(!fm, "WaypointHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  std::shared_ptr<Material> look;
  switch (NewState) {
    case WaypointStates::Inactive: look = fm->InactiveWaypointMaterial; break;
    case WaypointStates::Active: look = fm->ActiveWaypointMaterial; break;
    case WaypointStates::Collected: look = fm->CollectedWaypointMaterial; break;
  }
  // A gate may be drawn in several pieces; all of it takes the look.
  if (look)
    for (MeshRenderer* r : GetGameObject().GetComponentsInChildren<MeshRenderer>(true)) r->SetSharedMaterial(look);
}

}  // namespace tv
