#pragma once
#include <cstdint>

#include "platform/core/Quaternion.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace tv {

class PhysicsWorld;

// A simulated body. Every collider below it (down to the next body) joins its compound shape.
// The pose of the body is Position()/Rotation(); the transform shows the same pose, or with
// interpolation the pose between the last two steps.
class Rigidbody final : public Component {
 public:
  enum class Interpolations { None, Interpolate };
  enum class CollisionDetectionModes { Discrete, Continuous };
  // Frozen axes are world axes.
  enum Constraints : uint32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };

  Rigidbody() = default;
  ~Rigidbody() override;

  // World-space velocities (m/s, rad/s).
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& w);

  // Applied by us before each step: v ← v · max(0, 1 − c·dt).
  float Drag() const { return drag_; }
  void SetDrag(float d) { drag_ = d; }
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d) { angularDrag_ = d; }

  float Mass() const { return mass_; }
  void SetMass(float m);

  // Centre of mass in the object's local space. Setting it fixes it; ResetCenterOfMass lets it
  // follow the colliders again (uniform density).
  Vector3 CenterOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  bool AutomaticCenterOfMass() const { return autoCenterOfMass_; }
  Vector3 WorldCenterOfMass() const;

  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  // Kinematic bodies ignore forces and gravity and move only by MovePosition/MoveRotation or
  // teleports; switching keeps the pose (and zeroes nothing).
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);

  uint32_t GetConstraints() const { return constraints_; }
  void SetConstraints(uint32_t c);

  Interpolations Interpolation() const { return interpolation_; }
  void SetInterpolation(Interpolations i) { interpolation_ = i; }
  CollisionDetectionModes CollisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionModes m);

  // The body's own pose (not interpolated). Setting it teleports the body and its transform at
  // once, keeping the velocities.
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  // Moves a kinematic body during the next step, so what it pushes sees its velocity.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  // Velocity changes land at the next step (see ForceMode).
  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // Direction from `center` to the centre of mass, magnitude strength·(1 − d/radius), nothing
  // at or beyond the radius (a radius ≤ 0 means no fall-off). A body at the centre is pushed up.
  void AddExplosionForce(float strength, const Vector3& center, float radius, ForceMode mode = ForceMode::Force);

  // Velocity of a world point moving with the body.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  // Bodies never sleep: the game drives them every step.
  bool IsSleeping() const { return false; }

  void OnCreate() final;
  void OnActivate() final;
  void OnDeactivate() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();
  bool TransformIsAhead() const;
  Quaternion InertiaWorldRotation() const { return rotation_ * inertiaRotation_; }

  // The world mirrors the simulated state here after every step, and reads the marked
  // changes before the next one.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  bool velocityDirty_ = false;
  bool angularVelocityDirty_ = false;
  Vector3 position_;
  Quaternion rotation_;
  uint64_t syncedPoseVersion_ = 0;  // the transform's pose version the world last matched

  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float mass_ = 1;
  Vector3 centerOfMass_;
  bool autoCenterOfMass_ = true;
  // Principal moments and axes (object space), filled by the world.
  Vector3 inertiaTensor_ = Vector3::One();
  Quaternion inertiaRotation_;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  uint32_t constraints_ = None;
  Interpolations interpolation_ = Interpolations::None;
  CollisionDetectionModes collisionDetection_ = CollisionDetectionModes::Discrete;
  uint64_t settingsVersion_ = 1;

  // Velocity changes waiting for the next step: per second (times the step) and at once.
  Vector3 pendingLinearRate_, pendingLinear_;
  Vector3 pendingAngularRate_, pendingAngular_;
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vector3 movePosition_;
  Quaternion moveRotation_;

  PhysicsWorld* world_ = nullptr;
};

}  // namespace tv
