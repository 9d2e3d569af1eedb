#include "app/MissionRunExtras.h"

#include "app/MissionRun.h"

namespace tv::MissionRunExtras {

// The levels' own pilots, taps and lines are added here.
bool ReadPilot(const std::string& /*item*/, PlannedFlight& /*flight*/, std::string& /*refused*/) { return false; }

void Frame(const PlannedFlight& /*flight*/, const Hands& /*hands*/) {}

void Report(const std::function<void(const std::string&, const std::string&)>& /*line*/) {}

}  // namespace tv::MissionRunExtras
