#pragma once
#include <cstdint>

#include "platform/core/Bounds.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace tv {

class PhysicsWorld;
class Rigidbody;

// A collision shape on an object. It belongs to the nearest ancestor Rigidbody (including its
// own object), whose compound it joins, or else to the static world. Its layer is its object's.
class Collider : public Component {
 public:
  enum class Kinds { Box, Sphere, Capsule, Mesh, Heightfield };

  ~Collider() override;
  Kinds Kind() const { return kind_; }

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // Null means the default surface (dynamic friction 0.6).
  const PhysicsMaterialHandle& Material() const { return material_; }
  void SetMaterial(PhysicsMaterialHandle m);
  float Friction() const { return material_ ? material_->DynamicFriction : 0.6f; }
  PhysicsMaterial::Combines FrictionCombine() const {
    return material_ ? material_->FrictionCombine : PhysicsMaterial::Combines::Average;
  }
  // The friction of a contact between two colliders.
  static float CombinedFriction(const Collider* a, const Collider* b);

  // World-space box around the shape, from the current transform.
  Bounds GetBounds() const;
  Vector3 ClosestPointOnBounds(const Vector3& p) const { return GetBounds().ClosestPoint(p); }

  // The body this collider feeds, or null for the static world.
  Rigidbody* AttachedRigidbody() const;

  // Grows whenever a shape parameter changes; the world rebuilds the shape when it moves.
  uint64_t ShapeVersion() const { return shapeVersion_; }

  void OnCreate() final;
  void OnActivate() final;
  void OnDeactivate() final;
  void OnDestroy() final;

 protected:
  explicit Collider(Kinds kind) : kind_(kind) {}
  // A shape parameter changed: the world rebuilds the shape before its next step or query.
  void Changed();
  // The shape's box in the collider's local space (before the object's scale).
  virtual Bounds LocalBounds() const = 0;

 private:
  friend class PhysicsWorld;
  Kinds kind_;
  bool isTrigger_ = false;
  PhysicsMaterialHandle material_;
  uint64_t shapeVersion_ = 1;
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;  // registration order: a stable key for contact pairs
};

}  // namespace tv
