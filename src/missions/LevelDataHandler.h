#pragma once
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"

namespace tv {

class CollectableHandler;
class WaypointHandler;

// The objective data of one level, on the root of the level's content: where the aircraft may
// start, the waypoint chain, the collectables, the goals and the timer.
class LevelDataHandler : public Component {
 public:
  // Each point's parent is the object that is switched on when the point is chosen.
  std::vector<Ref<GameObject>> SpawnPoints;
  std::vector<Ref<WaypointHandler>> Waypoints;
  std::vector<Ref<CollectableHandler>> Collectables;
  // Each goal sits under its own parent, inactive until the goal is the current one.
  std::vector<Ref<GameObject>> GoalPositions;
  Ref<GameObject> SelectedSpawnPoint;
  bool IsLevelTimed = false;
  float TotalLevelTime = 120;
  int TotalWaypointsCollected = 0;
  bool HasInit = false;

  void LevelInit();
  void SelectSpawnPoint();
  Vector3 GetStartingPosition();
  Quaternion GetStartingRotation();
  void WaypointHit(WaypointHandler& Waypoint);
  int GetWaypointID(const WaypointHandler& Waypoint) const;
  bool HasCollectedAllWaypoints() const { return TotalWaypointsCollected >= static_cast<int>(Waypoints.size()); }

  // A start point finds the ground at most this far below it; the aircraft is handed over this
  // high above that ground, so that its placement rays start above the ground even from the
  // wheels of the big aircraft (which then settle it on them).
  static constexpr float StartProbeDistance = 1000;
  static constexpr float StartLift = 20;
};

}  // namespace tv
