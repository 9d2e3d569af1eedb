/*
 * The physics step records which fire lies below, and the frame step uses that record while the
 * spray is on to start delayed tasks that put the fire out.
 */
#include "missions/WaterSprayHandler.h"

#include "flight/FlightManager.h"
#include "missions/FireManager.h"
#include "missions/WaterSprayerManager.h"
#include "platform/loop/Time.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"

namespace tv {

void WaterSprayHandler::OnPhysicsStep() {
  if (!FlightManager::IsIngame()) return;
  RaycastHit hit;
  if (!Physics::SphereCast(GetTransform().Position(), SprayRadius, Vector3::Down(), hit, MaxFireRaycastDist,
                           AllowsLayers, QueryTriggers::Collide)) {
    // Both fields are cleared together, so a fire passed earlier cannot be put out once nothing is
    // hit.
    IsAboveFire = false;
    ActiveFireID = -1;
    return;
  }
  IsAboveFire = true;
  if (FireManager* fires = FireManager::Instance) {
    const int id = fires->FireID(hit.gameObject);
    if (id >= 0) ActiveFireID = id;
  }
}

void WaterSprayHandler::OnFrame() {
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  FlightManager* fm = FlightManager::Instance;
  if (!water || !fm || !water->IsSpraying || !IsAboveFire || ActiveFireID < 0) return;
  // The water takes longer to come down from higher up.
  StartTask(ConfirmFire(ActiveFireID, fm->Altitude / 10 * Time::DeltaTime()));
}

// The id is a copy taken at the start, so flying on to another fire during the wait does not
// change the target. FireManager is looked up after the wait because it may be gone by then.
Task WaterSprayHandler::ConfirmFire(int id, double delay) {
  co_await WaitSeconds(delay);
  if (FireManager* fires = FireManager::Instance) fires->FirePutOut(id);
}

}  // namespace tv
