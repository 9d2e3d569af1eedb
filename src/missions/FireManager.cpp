/*
 * Leads the pilot from one burning fire to the next by keeping a red minimap marker and the
 * flight's target position on the nearest fire not yet put out. A fire's index in FireList is its
 * ID; putting one out hides its object, records the ID and picks the next target at once. When the
 * count reaches the size of the list, the marker gives way to a landing zone at the active level's
 * first destination airport. Reset only restores the fires and the counts, so the first marker
 * needs a separate call of SetNextDestination.
 */
#include "missions/FireManager.h"

#include <algorithm>
#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "ui/MessageLogManager.h"
#include "views/MinimapManager.h"

namespace tv {

void FireManager::Reset() {
  // The counter and the list must be cleared together: the counter decides when all fires are out,
  // while the list decides which fires the search for the nearest one skips.
  TotalFiresPutOut = 0;
  FiresPutOut.clear();
  for (auto& fire : FireList)
    if (GameObject* f = fire.Get()) f->SetActive(true);
}

void FireManager::SetNextDestination() {
  MinimapManager* map = MinimapManager::Instance;
  using M = MinimapManager;
  // An empty FireList counts as all out (0 >= 0), so such a level leads straight to the airport.
  if (HasAllFiresBeenPutOut()) {
    LeadToDestination();
    return;
  }
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  Rigidbody* body = fh ? fh->SelfRigidbody.Get() : nullptr;
  // Without a flying aircraft the distances are measured from the world's origin, so a fire is
  // still chosen.
  const Vector3 from = body ? body->Position() : Vector3::Zero();
  int nearest = -1;
  float best = 0;
  for (int id = 0; id < static_cast<int>(FireList.size()); ++id) {
    GameObject* f = FireList[static_cast<size_t>(id)].Get();
    if (!f || std::find(FiresPutOut.begin(), FiresPutOut.end(), id) != FiresPutOut.end()) continue;
    const float d = Vector3::Distance(from, f->GetTransform().Position());
    // Strictly nearer only: of two fires at one distance the lower ID leads.
    if (nearest < 0 || d < best) {
      nearest = id;
      best = d;
    }
  }
  TV_ERR_FAIL_COND_MSG(!map, "FireManager: no MinimapManager for the fire markers");
  // Cleared before the new marker is made, or the marker of the fire just put out would stay on
  // the map beside it.
  map->ClearMarkers(M::MarkerType::Waypoint);
  if (nearest < 0) return;
  const Vector3 at = FireList[static_cast<size_t>(nearest)]->GetTransform().Position();
  // The arrow and the distance read follow the marker (they would point at the world's origin).
  if (fm) fm->CurrentTargetDestination = at;
  map->CreateMarker(M::MarkerType::Waypoint, true, false, true, M::MarkerStates::Hidden, M::MarkerSprites::Waypoint,
                    M::MarkerSprites::DefaultOffScreen, at, {1.75f, 1.75f, 1.75f}, Color(1, 0, 0, 1));
}

void FireManager::LeadToDestination() {
  using M = MinimapManager;
  MinimapManager* map = MinimapManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  if (map) map->ClearMarkers(M::MarkerType::Waypoint);
  // The level ID is checked before it indexes Levels. The old waypoints are already gone by then,
  // so a failure here leaves no marker to a dead fire.
  TV_ERR_FAIL_COND_MSG(!lm || lm->ActiveLevelID < 0 || lm->ActiveLevelID >= static_cast<int>(lm->Levels.size()),
                       "FireManager: no active level for the way home");
  const auto& destinations = lm->Levels[static_cast<size_t>(lm->ActiveLevelID)].DestinationAirport;
  TV_ERR_FAIL_COND_MSG(destinations.empty() || !destinations.front().Obj,
                       "FireManager: level " + std::to_string(lm->ActiveLevelID) + " has no destination airport 0");
  GameObject* airport = destinations.front().Obj.Get();
  const Vector3 at = airport->GetTransform().Position();
  if (map)
    map->CreateMarker(M::MarkerType::LandingZone, true, false, true, M::MarkerStates::Hidden,
                      M::MarkerSprites::LandingZone, M::MarkerSprites::DefaultOffScreen, at, {1.75f, 1.75f, 1.75f},
                      Color(1, 1, 1, 0.8f));
  airport->SetActive(true);
  if (FlightManager* fm = FlightManager::Instance) fm->CurrentTargetDestination = at;
  lm->RefreshFlares();
}

int FireManager::FireID(const GameObject* object) const {
  if (!object) return -1;
  for (size_t i = 0; i < FireList.size(); ++i)
    if (FireList[i].Get() == object) return static_cast<int>(i);
  return -1;
}

void FireManager::FirePutOut(int id) {
  // This also takes in the -1 that FireID returns for an object that is no fire.
  if (id < 0 || id >= static_cast<int>(FireList.size())) return;
  // A fire reported twice counts once. With three fires, a second report of ID 1 would otherwise
  // raise the total to 2 and bring the landing zone one fire too early.
  if (std::find(FiresPutOut.begin(), FiresPutOut.end(), id) != FiresPutOut.end()) return;
  if (GameObject* f = FireList[static_cast<size_t>(id)].Get()) f->SetActive(false);
  ++TotalFiresPutOut;
  FiresPutOut.push_back(id);
  // Must follow the count and the list entry: the search skips listed IDs only, so the fire just
  // put out could otherwise be chosen again.
  SetNextDestination();
  MessageLogManager::Post("火被扑灭!", MessageLogManager::MessageType::Success, true);
}

}  // namespace tv
