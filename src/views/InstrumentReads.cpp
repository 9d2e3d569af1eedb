/*
 * Gates the instruments on the level state: both functions return null outside a running mission,
 * and the second reuses the first's test so the two agree.
 */
#include "views/InstrumentReads.h"

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"

namespace tv {

FlightHandler* InstrumentFlight() {
  LevelManager* levels = LevelManager::Instance;
  if (!levels || levels->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame) return nullptr;
  FlightManager* fm = FlightManager::Instance;
  return fm ? fm->CurrentFlightHandler() : nullptr;
}

FlightManager* InstrumentManager() { return InstrumentFlight() ? FlightManager::Instance : nullptr; }

}  // namespace tv
