#pragma once
#include <vector>

#include "platform/core/Vector3.h"

namespace tv {

// The special missions' own scene content (content/specials.json): where the city burns on the
// fire-fighting level, the size of the cargo drop's ground target.
struct SpecialsData {
  // Fires on the ground of the city (x, z); each burns at the ground found there.
  std::vector<Vector2> FirePoints;
  float FireRadius = 60;
  float DropTargetRadius = 300;
};

// The ring hunt's candidate positions (content/rings.json, written by --author-rings).
struct RingsData {
  std::vector<Vector3> Positions;
};

}  // namespace tv
