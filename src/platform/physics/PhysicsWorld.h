#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace tv {

class Collider;
class Joint;
class Rigidbody;
class Scene;

// The simulation: one per engine, added like any system. It follows the scene: colliders join
// the compound of the nearest ancestor body or the static world, tree and activation changes
// are noticed through the scene's structure version, teleports through pose versions.
class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The running engine's world, or null (components then keep their settings as plain data).
  static PhysicsWorld* Find();

  Vector3 Gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               uint32_t layerMask, QueryTriggers triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance, uint32_t layerMask, QueryTriggers triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                       QueryTriggers triggers);

  // Brings the simulation up to date with the scene (done before every step and query).
  void Sync();

  // Counts for tests and diagnostics.
  int BodyCount() const;
  int StaticColliderCount() const;
  // Shapes in the body's compound (triggers on a body are separate followers, not counted).
  int CompoundShapeCount(const Rigidbody& rb) const;
  int64_t StepCount() const { return steps_; }

  void PhysicsStep(Engine& engine, float dt) override;
  void AfterPhysics(Engine& engine) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  struct Impl;

  void Attach(Scene& scene);
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void Register(Joint* j);
  void Unregister(Joint* j);
  void MarkTopologyDirty() { topologyDirty_ = true; }
  void SyncPass();

  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  bool topologyDirty_ = true;
  int64_t steps_ = 0;
};

}  // namespace tv
