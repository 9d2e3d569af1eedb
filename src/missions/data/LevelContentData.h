#pragma once
#include <vector>

#include "platform/core/Vector3.h"

namespace tv {

// What one level places in the world besides the airports, in world coordinates: its own start
// points, the waypoint gates, the collectables (the bonus star first), its own goals and the
// timer. Headings are yaw in degrees (0 = +z, 90 = +x).
struct LevelContentData {
  struct Point {
    Vector3 Position;
    float Heading = 0;
  };
  struct Gate {
    Vector3 Position;
    float Heading = 0;
    float Radius = 150;
  };
  struct Goal {
    Vector3 Position;
    float Heading = 0;
    // A goal with a landing zone is reached by stopping inside the box; without one, only the
    // mission's own logic can reach it.
    bool HasLandingZone = false;
    Vector3 ZoneSize;
  };

  std::vector<Point> SpawnPoints;
  std::vector<Gate> Waypoints;
  std::vector<Vector3> Collectables;
  std::vector<Goal> GoalPositions;
  bool IsLevelTimed = false;
  float TotalLevelTime = 120;
};

}  // namespace tv
