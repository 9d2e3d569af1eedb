/*
 * Ties a collider to the physics world and answers questions about its bounds, friction and body.
 * Creation registers it and destruction removes it; changes in between only mark the topology
 * dirty. The link is world_, which stays null if no world exists at creation, and the collider
 * then works without one.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace tv {

// OnDestroy clears world_, so this unregisters only a collider that is deleted without passing
// through it.
Collider::~Collider() {
  if (world_) world_->Unregister(this);
}

void Collider::OnCreate() {
  world_ = PhysicsWorld::Find();
  if (world_) world_->Register(this);
}
void Collider::OnActivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Collider::OnDeactivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Collider::OnDestroy() {
  if (world_) world_->Unregister(this);
  world_ = nullptr;
}

void Collider::Changed() {
  ++shapeVersion_;
  if (world_) world_->MarkTopologyDirty();
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again must not cost a rebuild.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Changed();
}

// Changed is not called, since the shape stays the same and Friction reads the handle when asked.
void Collider::SetMaterial(PhysicsMaterialHandle m) { material_ = std::move(m); }

Bounds Collider::GetBounds() const { return LocalBounds().Transformed(GetTransform().LocalToWorldMatrix()); }

float Collider::CombinedFriction(const Collider* a, const Collider* b) {
  float fa = a ? a->Friction() : 0.6f, fb = b ? b->Friction() : 0.6f;
  auto ca = a ? a->FrictionCombine() : PhysicsMaterial::Combines::Average;
  auto cb = b ? b->FrictionCombine() : PhysicsMaterial::Combines::Average;
  // The larger enum value wins: Average against Maximum with 0.6 and 0.2 gives 0.6, not 0.4.
  switch (std::max(ca, cb)) {
    case PhysicsMaterial::Combines::Minimum: return std::min(fa, fb);
    case PhysicsMaterial::Combines::Multiply: return fa * fb;
    case PhysicsMaterial::Combines::Maximum: return std::max(fa, fb);
    case PhysicsMaterial::Combines::Average: break;
  }
  return 0.5f * (fa + fb);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetGameObject().GetComponentInParent<Rigidbody>(); }

}  // namespace tv
