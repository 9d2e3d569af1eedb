/*
 * Sets up a level's start and runs its waypoint chain: one spawn point is drawn at random, the
 * waypoints become active one at a time in list order, and flying the last one reveals the first
 * goal. Set-up and spawn selection call each other, with HasInit ending the recursion. The
 * starting position and rotation both read the stored spawn point and draw one only when none is
 * set, so the two belong together.
 */
#include "missions/LevelDataHandler.h"

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "missions/WaypointHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "ui/SoundManager.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
using M = MinimapManager;
const Color kActiveMarker(1, 0.5f, 0.5f, 0.9f);
const Color kCollectedMarker(0.5f, 1, 0.5f, 0.7f);

// The waypoint's index in Waypoints serves as its marker ID, so the markers must be created in the
// same order as the list.
void HighlightWaypointMarker(int id, bool active) {
  if (MinimapManager* map = MinimapManager::Instance) {
    map->SetMarkerColor(M::MarkerType::Waypoint, id, active ? kActiveMarker : kCollectedMarker);
    map->SetMarkerAlwaysVisible(M::MarkerType::Waypoint, id, active);
  }
}
}  // namespace

void LevelDataHandler::LevelInit() {
  // Must be set before SelectSpawnPoint, which calls back into LevelInit while the flag is false;
  // set later, the two would call each other without end.
  HasInit = true;
  SelectSpawnPoint();
  for (size_t i = 0; i < Waypoints.size(); ++i)
    if (WaypointHandler* w = Waypoints[i].Get())
      w->SetState(i == 0 ? WaypointHandler::WaypointStates::Active : WaypointHandler::WaypointStates::Inactive);
  HighlightWaypointMarker(0, true);
}

void LevelDataHandler::SelectSpawnPoint() {
  if (!HasInit) LevelInit();
  if (SpawnPoints.empty()) return;
  // The draw is used directly as an index, so it has to stay below the number of spawn points.
  const int index = Random::Shared().Range(0, static_cast<int>(SpawnPoints.size()));
  SelectedSpawnPoint = SpawnPoints[static_cast<size_t>(index)];
  if (LevelManager* lm = LevelManager::Instance) {
    // The spawn index doubles as the airport ID, both for the start and as the last destination.
    lm->LastDestinationAirportID = index;
    lm->SelectedSpawnAirportID = index;
  }
  GameObject* point = SelectedSpawnPoint.Get();
  if (!point) {
    Log::Warning("Level " + GetGameObject().Name() + ": spawn point " + std::to_string(index) + " is missing");
    return;
  }
  if (Transform* parent = point->GetTransform().Parent()) parent->GetGameObject().SetActive(true);
  if (LevelManager* lm = LevelManager::Instance) lm->RefreshFlares();
}

Vector3 LevelDataHandler::GetStartingPosition() {
  if (!SelectedSpawnPoint) SelectSpawnPoint();
  GameObject* point = SelectedSpawnPoint.Get();
  // With no spawn point to use, the level's own root gives the position, and likewise the rotation
  // below.
  if (!point) return GetTransform().Position();
  const Vector3 at = point->GetTransform().Position();
  const uint32_t ground = FlightManager::Instance ? FlightManager::Instance->GroundLayerMask : Physics::AllLayers;
  RaycastHit hit;
  // A point at height 300 over ground at height 40 gives a start at 60. With no ground within the
  // probe distance the point itself is returned. Triggers are ignored, so water in its trigger
  // mode is not taken for ground.
  if (Physics::Raycast(at, Vector3::Down(), hit, StartProbeDistance, ground, QueryTriggers::Ignore))
    return hit.point + Vector3(0, StartLift, 0);
  return at;
}

Quaternion LevelDataHandler::GetStartingRotation() {
  if (!SelectedSpawnPoint) SelectSpawnPoint();
  GameObject* point = SelectedSpawnPoint.Get();
  return point ? point->GetTransform().Rotation() : GetTransform().Rotation();
}

int LevelDataHandler::GetWaypointID(const WaypointHandler& waypoint) const {
  for (size_t i = 0; i < Waypoints.size(); ++i)
    if (Waypoints[i].Get() == &waypoint) return static_cast<int>(i);
  return -1;
}

void LevelDataHandler::WaypointHit(WaypointHandler& waypoint) {
  const int id = GetWaypointID(waypoint);
  ++TotalWaypointsCollected;
  // Only the active waypoint moves the chain on; flying through a collected or a later one changes
  // no state or marker.
  if (waypoint.WaypointState != WaypointHandler::WaypointStates::Active) return;
  const float count = static_cast<float>(Waypoints.size());
  // The share of the chain flown, this waypoint included. For the second of five it is 0.4, which
  // passes 0.5 * 0.4 - 1 = -0.8 to the sound; the last of five passes -0.5.
  const float progress = count > 0 ? Mathf::Clamp01(static_cast<float>(TotalWaypointsCollected) / count) : 1.0f;
  if (SoundManager* sound = SoundManager::Instance)
    sound->PlaySound(SoundManager::SoundList::WaypointCollected, 0.5f * progress - 1, 1, false);
  waypoint.SetState(WaypointHandler::WaypointStates::Collected);
  HighlightWaypointMarker(id, false);
  // With five waypoints, index 2 activates index 3; index 4 gives 5, which is past the end, so the
  // goal step follows.
  const size_t next = static_cast<size_t>(id + 1);
  if (id >= 0 && next < Waypoints.size()) {
    if (WaypointHandler* w = Waypoints[next].Get()) w->SetState(WaypointHandler::WaypointStates::Active);
    HighlightWaypointMarker(static_cast<int>(next), true);
    return;
  }
  // The chain is flown: the first goal appears.
  GameObject* goal = GoalPositions.empty() ? nullptr : GoalPositions.front().Get();
  if (!goal) {
    Log::Warning("Level " + GetGameObject().Name() + ": the last waypoint was flown but the level has no goal");
    return;
  }
  if (Transform* parent = goal->GetTransform().Parent()) parent->GetGameObject().SetActive(true);
  if (LevelManager* lm = LevelManager::Instance) lm->MarkLandingZone(goal->GetTransform().Position(), false);
}

}  // namespace tv
