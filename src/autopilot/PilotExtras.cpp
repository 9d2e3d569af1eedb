#include "autopilot/PilotExtras.h"

#include "autopilot/ErrandPilot.h"
#include "autopilot/MissionPilot.h"
#include "flight/FlightManager.h"

namespace tv::PilotExtras {

bool Fly(MissionPilot& pilot, float /*dt*/) {
  ErrandPilot* special = ErrandPilot::Instance;
  if (!special || !special->Beside(pilot)) return false;
  if (special->HoldsRoute() || special->PickUp(pilot)) return true;
  // Errands are flown between the climb-out and the final, where the route would fly its legs.
  if (pilot.Phase() != MissionPilot::Phases::Enroute) return false;
  Vector3 target;
  float height = 0, throttle = 1;
  if (!special->Errand(target, height, throttle)) return false;
  FlightManager& fm = pilot.Flight();
  if (fm.CurrentHasLandingGear() && fm.IsLandingGearDown && fm.Altitude > 30) pilot.Hands().PressGear();
  pilot.FlyTo(target, height, throttle);
  return true;
}

}  // namespace tv::PilotExtras
