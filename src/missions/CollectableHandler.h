#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

class Renderer;
class Rigidbody;

// A bonus star or a gold ring floating in the world (an object tagged "Collectable"): it spins
// while seen, sparkles at high quality, and pays out once when flown through.
class CollectableHandler : public Component {
 public:
  enum class CollectableType { Star = 0, Ring = 1 };

  // Index of a placed ring; 0 for everything else.
  int RingID = 0;
  Ref<Rigidbody> StarRigidbody;
  float RotationProgress = 0;
  Ref<Renderer> SelfRenderer;
  Ref<GameObject> Particles;
  CollectableType Type = CollectableType::Star;
  bool IsStartingRing = false;
  // The minimap marker made for this collectable (-1: none); the one its collection disables.
  int MarkerID = -1;

  void OnActivate() override;
  void OnPhysicsStep() override;
  // The aircraft flew through it while the player had control.
  void Collect();

 private:
  void CollectRing();
  void CollectStar();
  void DisableMarker() const;
};

}  // namespace tv
