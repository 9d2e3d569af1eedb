#pragma once
#include <limits>

#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class PhysicsWorld;
class Rigidbody;

// A constraint between the Rigidbody on this object and ConnectedBody (or the world when it is
// empty). Its frames are taken from the poses when the world first builds it. When the force
// it carries in a step reaches BreakForce (N), it breaks: OnJointBreak(force) reaches the
// components on this object and the joint is removed.
class Joint : public Component {
 public:
  enum class Kinds { Fixed, Hinge };
  ~Joint() override;
  Kinds Kind() const { return kind_; }

  Ref<Rigidbody> ConnectedBody;
  // In this object's local space.
  Vector3 Anchor;
  float BreakForce = std::numeric_limits<float>::infinity();
  // Whether the two bodies still collide with each other.
  bool EnableCollision = false;

  bool IsBroken() const { return broken_; }
  // The force the joint carried in the last step (N).
  float CurrentForce() const { return currentForce_; }

  void OnCreate() final;
  void OnActivate() final;
  void OnDeactivate() final;
  void OnDestroy() final;

 protected:
  explicit Joint(Kinds kind) : kind_(kind) {}

 private:
  friend class PhysicsWorld;
  Kinds kind_;
  bool broken_ = false;
  float currentForce_ = 0;
  PhysicsWorld* world_ = nullptr;
};

class FixedJoint final : public Joint {
 public:
  FixedJoint() : Joint(Kinds::Fixed) {}
};

// Rotates about Axis (this object's local space) through Anchor; limits in degrees.
class HingeJoint final : public Joint {
 public:
  HingeJoint() : Joint(Kinds::Hinge) {}
  Vector3 Axis = Vector3::Right();
  bool UseLimits = false;
  float MinAngle = 0;
  float MaxAngle = 0;
};

}  // namespace tv
