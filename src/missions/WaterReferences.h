#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Collider;

// On the main map: the colliders covering its water, solid for seaplanes and pass-through
// for every other aircraft (the level manager switches them per mission).
class WaterReferences : public Component {
 public:
  std::vector<Ref<Collider>> WaterColliders;
};

}  // namespace tv
