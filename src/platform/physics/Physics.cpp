/*
 * Static front to the current PhysicsWorld, which is looked up anew in each call and not cached,
 * so it may come and go between calls. The overloads without a hit argument fill a local one and
 * drop it. Linecast turns its segment into a ray, so line queries end in the same Raycast.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace tv {

Vector3 Physics::Gravity() {
  PhysicsWorld* w = PhysicsWorld::Find();
  return w ? w->Gravity() : Vector3(0, -9.81f, 0);
}
void Physics::SetGravity(const Vector3& g) {
  // Without a world the value is dropped, and Gravity goes on returning its default.
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->SetGravity(g);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
  // Cleared here as well, because without a world nothing further down would do it and the caller
  // would keep an old hit.
  hit = RaycastHit{};
  PhysicsWorld* w = PhysicsWorld::Find();
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggers triggers) {
  Vector3 d = end - start;
  float len = d.Magnitude();
  hit = RaycastHit{};
  // A segment this short has no usable direction, and a zero length would make the division below
  // yield NaN.
  if (len <= 1e-6f) return false;
  // From (0, 0, 0) to (0, 0, 4) this casts along (0, 0, 1) with a reach of 4, so nothing beyond
  // end counts.
  return Raycast(start, d / len, hit, len, layerMask, triggers);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, triggers);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  hit = RaycastHit{};
  PhysicsWorld* w = PhysicsWorld::Find();
  return w && w->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::Find();
  return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}
bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  // Costs as much as OverlapSphere, since the full list is gathered before it is tested.
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace tv
