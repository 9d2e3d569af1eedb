/*
 * Keeps a joint registered with the physics world from creation to destruction. OnDestroy clears
 * world_, so the destructor does not unregister it a second time.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"

namespace tv {

Joint::~Joint() {
  if (world_) world_->Unregister(this);
}
void Joint::OnCreate() {
  world_ = PhysicsWorld::Find();
  if (world_) world_->Register(this);
}
void Joint::OnActivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Joint::OnDeactivate() {
  if (world_) world_->MarkTopologyDirty();
}
void Joint::OnDestroy() {
  if (world_) world_->Unregister(this);
  world_ = nullptr;
}

}  // namespace tv
