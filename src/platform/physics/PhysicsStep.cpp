#include <algorithm>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace tv {

void PhysicsWorld::PhysicsStep(Engine& engine, float dt) {
  Impl& m = *impl_;
  Attach(engine.GetScene());
  Sync();
  m.PrepareBodies(dt);
  for (auto& [j, jr] : m.jointRecs) jr->feedback = btJointFeedback();
  m.world.stepSimulation(dt, 0, dt);
  ++steps_;
  m.RebalanceStaticTree();
  m.ClampFastMotion();
  topologyDirty_ |= m.WritePosesBack();

  m.CollectContacts();
  std::vector<std::pair<Ref<Joint>, float>> breaks = m.FindJointBreaks();
  // Every change is worked out first, then delivered (handlers may change the scene).
  m.PairEvents();
  for (const PairEvent& e : m.events) {
    m.Deliver(e, true);
    m.Deliver(e, false);
  }
  m.DeliverJointBreaks(breaks);
}

// The broadphase moves an object from its moving set to its resting set within two steps of
// its addition (inserting it leaf by leaf); the step after that, the resting set is rebuilt top
// down. Bullet's default finishes groups of 128 leaves bottom up, which is cubic in the group;
// splitting down to 8 keeps a rebuild of a thousand chunks to a fraction of a step.
void PhysicsWorld::Impl::RebalanceStaticTree() {
  if (staticAdded == 0 || ++stepsSinceStaticAdded < 3) return;
  broadphase.m_sets[1].optimizeTopDown(8);
  staticAdded = 0;
}

// Before the step: moves, drag, pending velocity changes.
void PhysicsWorld::Impl::PrepareBodies(float dt) {
  for (Rigidbody* rb : bodies) {
    BodyRec* b = BodyOf(rb);
    if (!b || !b->inWorld) continue;
    btRigidBody& body = *b->body;
    if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
      btTransform obj = ObjectPose(*b);
      if (rb->hasMovePosition_) obj.setOrigin(Bt(rb->movePosition_));
      if (rb->hasMoveRotation_) obj.setRotation(Bt(rb->moveRotation_));
      body.setWorldTransform(obj * b->com);
      // Kinematic bodies get their velocity from the move; dynamic ones are placed.
      if (!b->kinematic) body.setInterpolationWorldTransform(obj * b->com);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      world.updateSingleAabb(&body);
    }
    if (!b->kinematic) {
      btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag_ * dt);
      btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1.0f - rb->angularDrag_ * dt);
      v += Bt(rb->pendingLinearRate_ * dt + rb->pendingLinear_) * body.getLinearFactor();
      w += Bt(rb->pendingAngularRate_ * dt + rb->pendingAngular_) * body.getAngularFactor();
      body.setLinearVelocity(v);
      body.setAngularVelocity(w);
    }
    rb->pendingLinearRate_ = rb->pendingLinear_ = Vector3::Zero();
    rb->pendingAngularRate_ = rb->pendingAngular_ = Vector3::Zero();
    b->preStepLinear = body.getLinearVelocity();
    b->preStepAngular = body.getAngularVelocity();
    b->preStepCentre = body.getWorldTransform().getOrigin();
    b->prevPos = b->currPos;
    b->prevRot = b->currRot;
  }
}

// Poses back to the transforms, parents before nested bodies.
bool PhysicsWorld::Impl::WritePosesBack() {
  std::vector<BodyRec*>& order = writeOrder;
  order.clear();
  for (Rigidbody* rb : bodies)
    if (BodyRec* b = BodyOf(rb); b && b->inWorld) order.push_back(b);
  // Stable by depth (in place: there are few bodies).
  for (size_t i = 1; i < order.size(); ++i)
    for (size_t j = i; j > 0 && order[j]->depth < order[j - 1]->depth; --j) std::swap(order[j], order[j - 1]);
  for (BodyRec* b : order) {
    Rigidbody& rb = *b->rb;
    btTransform obj = ObjectPose(*b);
    Vector3 p = Tv(obj.getOrigin());
    Quaternion q = Tv(obj.getRotation()).Normalized();
    rb.position_ = b->currPos = p;
    rb.rotation_ = b->currRot = q;
    rb.velocity_ = Tv(b->body->getLinearVelocity());
    rb.angularVelocity_ = Tv(b->body->getAngularVelocity());
    Transform& t = rb.GetTransform();
    t.SetPositionAndRotation(p, q);
    b->writtenPoseVersion = rb.syncedPoseVersion_ = t.PoseVersion();
    NoteBodyWritten(*b);
  }
  for (BodyRec* b : order)
    for (ShapeRec* s : b->followers) {
      s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
      UpdateFollower(*s);
    }
  // What else moved with the bodies (static shapes below them), so queries need no sync for it.
  return SyncStandalonePoses();
}

// Continuous bodies: a small sphere swept along the centre's path stops the motion at the first
// thing the body would have passed through; the contact of the next step then resolves it.
void PhysicsWorld::Impl::ClampFastMotion() {
  for (auto* rbPtr : bodies) {
    BodyRec* b = BodyOf(rbPtr);
    if (!b || !b->inWorld || b->kinematic || b->children.empty() ||
        b->rb->collisionDetection_ != Rigidbody::CollisionDetectionModes::Continuous)
      continue;
    btRigidBody& body = *b->body;
    btVector3 from = b->preStepCentre, to = body.getWorldTransform().getOrigin();
    btScalar threshold = body.getCcdMotionThreshold();
    if (threshold <= 0 || (to - from).length2() <= threshold * threshold) continue;
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
      Callback(const btVector3& a, const btVector3& z) : ClosestConvexResultCallback(a, z) {}
      btCollisionObject* me;
      const PairFilter* filter;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* tag = static_cast<ObjectTag*>(obj->getUserPointer());
        if (obj == me || !tag || IsTriggerTag(tag)) return false;
        return filter->needBroadphaseCollision(proxy, me->getBroadphaseHandle());
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < 1e-4f) return m_closestHitFraction;  // already touching: the contact handles it
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
      }
    } cb(from, to);
    cb.me = &body;
    cb.filter = &filter;
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    btTransform a(btQuaternion::getIdentity(), from), z(btQuaternion::getIdentity(), to);
    world.convexSweepTest(&sphere, a, z, cb, 0);
    if (!cb.hasHit()) continue;
    btTransform clamped = body.getWorldTransform();
    clamped.setOrigin(from.lerp(to, cb.m_closestHitFraction));
    body.setWorldTransform(clamped);
    body.setInterpolationWorldTransform(clamped);
    world.updateSingleAabb(&body);
  }
}

// ---- Joints ----------------------------------------------------------------------------

void PhysicsWorld::AfterPhysics(Engine& engine) {
  Impl& m = *impl_;
  Attach(engine.GetScene());
  Sync();
  const TimeState& time = engine.GetTime();
  float fraction = time.FixedDelta > 0 ? static_cast<float>(time.PhysicsAccumulator / time.FixedDelta) : 1.0f;
  topologyDirty_ |= m.WriteInterpolatedPoses(Mathf::Clamp01(fraction));
}

// Interpolated bodies show the pose between the last two steps.
bool PhysicsWorld::Impl::WriteInterpolatedPoses(float fraction) {
  for (Rigidbody* rb : bodies) {
    BodyRec* b = BodyOf(rb);
    if (!b || !b->inWorld || rb->interpolation_ != Rigidbody::Interpolations::Interpolate) continue;
    Transform& t = rb->GetTransform();
    t.SetPositionAndRotation(Vector3::LerpUnclamped(b->prevPos, b->currPos, fraction),
                             Quaternion::Slerp(b->prevRot, b->currRot, fraction));
    b->writtenPoseVersion = rb->syncedPoseVersion_ = t.PoseVersion();
    NoteBodyWritten(*b);
  }
  return SyncStandalonePoses();
}

}  // namespace tv
