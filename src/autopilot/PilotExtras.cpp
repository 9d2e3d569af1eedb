#include "autopilot/PilotExtras.h"

#include "autopilot/MissionPilot.h"

namespace tv::PilotExtras {

// The levels' own tasks are added here; until then the pilot flies every level as a route.
bool Fly(MissionPilot& /*pilot*/, float /*dt*/) { return false; }

}  // namespace tv::PilotExtras
