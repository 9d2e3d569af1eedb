/*
 * Keeps the game's side of a simulated body and queues its changes for the physics world. Setters
 * store a value and then either raise a flag, mark the world's settings dirty or write the
 * transform, while forces and torques add up in pending sums. Pose reads choose between the stored
 * pose and the transform, depending on whether the transform has moved on since the last sync.
 * Vector and quaternion inputs pass a finite check before any state changes, so one bad value
 * cannot spread through later sums.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace tv {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Also refuses a quaternion of almost zero length (squared length up to 1e-12), because it has no
// direction to normalise.
bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f;
}
}  // namespace

// Returns from the calling function, so it fits only void methods and has to come before the first
// write to a field.
#define TV_REJECT_NONFINITE(value, what)                                                                  \
  if (!Finite(value)) {                                                                                   \
    Log::Error(std::string("Rigidbody on ") + GetGameObject().Name() + ": ignored a non-finite " + what); \
    return;                                                                                               \
  }

// Covers a body that goes away without OnDestroy; after OnDestroy the pointer is null and nothing
// is unregistered twice.
Rigidbody::~Rigidbody() {
  if (world_) world_->Unregister(this);
}

void Rigidbody::OnCreate() {
  world_ = PhysicsWorld::Find();
  if (world_) world_->Register(this);
}
void Rigidbody::OnActivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Rigidbody::OnDeactivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Rigidbody::OnDestroy() {
  if (world_) world_->Unregister(this);
  world_ = nullptr;
}

// The setters below return early on an unchanged value, so repeating a setting neither raises the
// version nor marks the world dirty.
void Rigidbody::SettingsChanged() {
  ++settingsVersion_;
  if (world_) world_->MarkSettingsDirty();
}

Vector3 Rigidbody::Velocity() const { return velocity_; }
void Rigidbody::SetVelocity(const Vector3& v) {
  TV_REJECT_NONFINITE(v, "velocity");
  velocity_ = v;
  velocityDirty_ = true;
}
Vector3 Rigidbody::AngularVelocity() const { return angularVelocity_; }
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  TV_REJECT_NONFINITE(w, "angular velocity");
  angularVelocity_ = w;
  angularVelocityDirty_ = true;
}

void Rigidbody::SetMass(float m) {
  // Written as !(m > 0) so that NaN is refused too; AddForce divides by the mass, so it must stay
  // above zero.
  if (!(m > 0) || !std::isfinite(m)) {
    Log::Error("Rigidbody on " + GetGameObject().Name() + ": mass must be positive, kept " + std::to_string(mass_));
    return;
  }
  if (m == mass_) return;
  mass_ = m;
  SettingsChanged();
}

Vector3 Rigidbody::CenterOfMass() const { return centerOfMass_; }
void Rigidbody::SetCenterOfMass(const Vector3& local) {
  TV_REJECT_NONFINITE(local, "centre of mass");
  // While the centre is automatic, even an equal value counts as a change, since it turns the
  // automatic mode off.
  if (!autoCenterOfMass_ && local == centerOfMass_) return;
  centerOfMass_ = local;
  autoCenterOfMass_ = false;
  SettingsChanged();
}
void Rigidbody::ResetCenterOfMass() {
  if (autoCenterOfMass_) return;
  // Only the mode changes here; centerOfMass_ keeps its old value until it is written again.
  autoCenterOfMass_ = true;
  SettingsChanged();
}
// The local offset is rotated and moved with the body, but not scaled.
Vector3 Rigidbody::WorldCenterOfMass() const { return Position() + Rotation() * centerOfMass_; }

void Rigidbody::SetUseGravity(bool g) {
  if (g == useGravity_) return;
  useGravity_ = g;
  SettingsChanged();
}
void Rigidbody::SetIsKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  SettingsChanged();
}
void Rigidbody::SetConstraints(uint32_t c) {
  if (c == constraints_) return;
  constraints_ = c;
  SettingsChanged();
}
void Rigidbody::SetCollisionDetection(CollisionDetectionModes m) {
  if (m == collisionDetection_) return;
  collisionDetection_ = m;
  SettingsChanged();
}

// Until the world has taken the body, or after a transform write it has not seen yet, the
// transform is the truth.
bool Rigidbody::TransformIsAhead() const { return GetTransform().PoseVersion() != syncedPoseVersion_; }
Vector3 Rigidbody::Position() const { return TransformIsAhead() ? GetTransform().Position() : position_; }
Quaternion Rigidbody::Rotation() const { return TransformIsAhead() ? GetTransform().Rotation() : rotation_; }

void Rigidbody::SetPosition(const Vector3& p) {
  TV_REJECT_NONFINITE(p, "position");
  // Read before the write below, so a rotation set on the transform but not yet synced is carried
  // along instead of being replaced by the older rotation_.
  Quaternion r = Rotation();
  position_ = p;
  rotation_ = r;
  // A teleport cancels a waiting MovePosition, which would otherwise still be pending after it; a
  // waiting MoveRotation stays.
  hasMovePosition_ = false;
  // The world sees the transform write as a teleport, so queries in this frame see it too.
  GetTransform().SetPositionAndRotation(p, r);
}
void Rigidbody::SetRotation(const Quaternion& q) {
  TV_REJECT_NONFINITE(q, "rotation");
  Vector3 p = Position();
  position_ = p;
  rotation_ = q.Normalized();
  hasMoveRotation_ = false;
  GetTransform().SetPositionAndRotation(p, rotation_);
}
void Rigidbody::MovePosition(const Vector3& p) {
  TV_REJECT_NONFINITE(p, "move position");
  // Stores a target only, so Position() does not change yet, and a second call before the step
  // replaces the first.
  movePosition_ = p;
  hasMovePosition_ = true;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  TV_REJECT_NONFINITE(q, "move rotation");
  moveRotation_ = q.Normalized();
  hasMoveRotation_ = true;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  TV_REJECT_NONFINITE(f, "force");
  // Forces on a kinematic body are dropped, not saved for when it becomes dynamic.
  if (isKinematic_) return;
  // The mass is applied at the time of the call, so a later SetMass does not rescale what is
  // queued. With mass 2, a Force of 10 adds 5 per second, which is 0.1 over a 0.02 s step, while
  // an Impulse of 10 adds 5 at once.
  switch (mode) {
    case ForceMode::Force: pendingLinearRate_ += f / mass_; break;
    case ForceMode::Acceleration: pendingLinearRate_ += f; break;
    case ForceMode::Impulse: pendingLinear_ += f / mass_; break;
    case ForceMode::VelocityChange: pendingLinear_ += f; break;
  }
}
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(Rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  TV_REJECT_NONFINITE(t, "torque");
  if (isKinematic_) return;
  // Turns the torque into the principal axes, divides each part by its moment and turns the result
  // back to world space. A part of 6 on a moment of 3 gives 2; a moment of practically zero gives
  // 0, so the body does not turn about that axis instead of dividing by zero.
  auto inverseInertia = [&](const Vector3& torque) {
    Quaternion r = InertiaWorldRotation();
    Vector3 local = Quaternion::Inverse(r) * torque;
    auto div = [](float a, float b) { return b > 1e-12f ? a / b : 0.0f; };
    return r * Vector3(div(local.x, inertiaTensor_.x), div(local.y, inertiaTensor_.y), div(local.z, inertiaTensor_.z));
  };
  switch (mode) {
    case ForceMode::Force: pendingAngularRate_ += inverseInertia(t); break;
    case ForceMode::Acceleration: pendingAngularRate_ += t; break;
    case ForceMode::Impulse: pendingAngular_ += inverseInertia(t); break;
    case ForceMode::VelocityChange: pendingAngular_ += t; break;
  }
}
void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(Rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode) {
  TV_REJECT_NONFINITE(worldPoint, "force position");
  AddForce(f, mode);
  // The lever arm runs from the centre of mass, so a force through that centre adds no torque.
  AddTorque(Vector3::Cross(worldPoint - WorldCenterOfMass(), f), mode);
}

void Rigidbody::AddExplosionForce(float strength, const Vector3& center, float radius, ForceMode mode) {
  TV_REJECT_NONFINITE(center, "explosion centre");
  // A NaN radius would fail the radius > 0 test below and pass for an explosion without fall-off,
  // so it is stopped here.
  if (!std::isfinite(strength) || !std::isfinite(radius)) {
    Log::Error("Rigidbody on " + GetGameObject().Name() + ": ignored a non-finite explosion");
    return;
  }
  Vector3 d = WorldCenterOfMass() - center;
  float dist = d.Magnitude();
  float scale = 1.0f;
  if (radius > 0) {
    if (dist >= radius) return;
    // Linear fall-off: at distance 2 with radius 8 the scale is 0.75, so a strength of 100 pushes
    // with 75.
    scale = 1.0f - dist / radius;
  }
  Vector3 dir = dist > 1e-5f ? d / dist : Vector3::Up();
  AddForce(dir * (strength * scale), mode);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds the spin's share, the angular velocity crossed with the arm from the centre of mass: a
  // spin of (0, 2, 0) at arm (1, 0, 0) adds (0, 0, -2).
  return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - WorldCenterOfMass());
}

#undef TV_REJECT_NONFINITE

}  // namespace tv
