#pragma once
#include <cstdint>
#include <vector>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Layers.h"

namespace tv {

// Game-side access to the running engine's PhysicsWorld. Without one, queries find nothing
// and gravity reads as its default.
class Physics {
 public:
  static constexpr float DefaultContactOffset = 0.01f;
  static constexpr uint32_t AllLayers = Layers::All;
  static constexpr float Infinity = 3.0e38f;

  static Vector3 Gravity();
  static void SetGravity(const Vector3& g);

  // A ray that starts inside a collider does not hit that collider.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                      uint32_t layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      uint32_t layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // The segment from start to end.
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask = AllLayers,
                       QueryTriggers triggers = QueryTriggers::Collide);
  static bool Linecast(const Vector3& start, const Vector3& end, uint32_t layerMask = AllLayers,
                       QueryTriggers triggers = QueryTriggers::Collide);
  // Sweeps a sphere; the hit point is where it first touches.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, uint32_t layerMask = AllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
  static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                          QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace tv
