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
//
// Each step: moves, drag and pending velocity changes, one simulation step, poses back to the
// transforms, then contact and trigger events per collider pair (enter, stay every step, exit),
// then joint breaks. Events reach the components on the collider's object and on its body's
// object, once each. Everything collides except parts of one body, static with static, and
// solid pairs without a dynamic side (kinematic against static raises nothing); a trigger needs
// a body on one side, kinematic counts. A collider that is deactivated or destroyed leaves its
// pairs without an exit. Solid contacts count within the default contact offset, triggers only
// when overlapping. After the steps, interpolated bodies' transforms show the pose between the
// last two steps.
class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The running engine's world, or null (components then keep their settings as plain data).
  static PhysicsWorld* Find();

  Vector3 Gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
               QueryTriggers triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                  uint32_t layerMask, QueryTriggers triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggers triggers);

  // Brings the simulation up to date with the scene: before every step, and before a query
  // when a watched transform moved or the scene's structure, a shape or a body's settings
  // changed since the last time.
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
  void MarkSettingsDirty() { settingsDirty_ = true; }
  bool NeedsSync() const;
  void SyncPass();

  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  bool topologyDirty_ = true;
  bool settingsDirty_ = true;
  int64_t steps_ = 0;
};

}  // namespace tv
