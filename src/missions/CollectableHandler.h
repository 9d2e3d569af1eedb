#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

// A bonus star or a gold ring floating in the world (an object tagged "Collectable").
class CollectableHandler : public Component {
 public:
  enum class CollectableType { Star = 0, Ring = 1 };

  int RingID = 0;
  CollectableType Type = CollectableType::Star;
  bool IsStartingRing = false;
  float RotationProgress = 0;

  // The aircraft flew through it while the player had control.
  void Collect();
};

}  // namespace tv
