#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace tv {

namespace {

const Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  if (auto* rec = static_cast<ShapeRec*>(w->getCollisionShape()->getUserPointer())) return rec->collider;
  if (auto* tag = static_cast<ObjectTag*>(w->getCollisionObject()->getUserPointer()); tag && tag->shape)
    return tag->shape->collider;
  return nullptr;
}

// The face normal of a height grid's triangle, pointing up out of the ground; false when the
// wrapper is not one.
bool TerrainFaceNormal(const btCollisionObjectWrapper* w, btVector3& normal) {
  if (w->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
      w->getCollisionObject()->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
    return false;
  static_cast<const btTriangleShape*>(w->getCollisionShape())->calcNormal(normal);
  normal = w->getWorldTransform().getBasis() * normal;
  if (normal.y() < 0) normal = -normal;
  return normal.fuzzyZero() ? false : (normal.normalize(), true);
}

bool IsSphere(const btCollisionObjectWrapper* w) {
  return w->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// A wheel (a sphere) rolling over a height grid meets the shared edges and corners of its flat
// triangles, and the contact there tilts against the motion: a kick at every grid line, worst
// along one. On level ground (runways, fields) the grid is one surface, not separate triangles:
// a sphere's contact takes the face's normal, at the same depth. On a slope a wheel meeting it
// is a blow, and boxes settle on their corner contacts: those keep the simulation's.
constexpr float kLevelGround = 0.97f;  // the face normal's height: within about 14 degrees of level

void SmoothTerrainContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1) {
  btVector3 face;
  if (IsSphere(w0) && TerrainFaceNormal(w1, face)) {
    if (face.y() < kLevelGround) return;
    if (cp.m_normalWorldOnB.dot(face) > 0.99999f) return;
    cp.m_normalWorldOnB = face;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - face * cp.m_distance1;
    cp.m_localPointB = w1->getWorldTransform().invXform(cp.m_positionWorldOnB);
  } else if (IsSphere(w1) && TerrainFaceNormal(w0, face)) {
    if (face.y() < kLevelGround) return;
    // The normal on B points from B towards A, the ground here.
    if (cp.m_normalWorldOnB.dot(-face) > 0.99999f) return;
    cp.m_normalWorldOnB = -face;
    cp.m_positionWorldOnA = cp.m_positionWorldOnB - face * cp.m_distance1;
    cp.m_localPointA = w0->getWorldTransform().invXform(cp.m_positionWorldOnA);
  }
}

// Friction is per collision object in the simulation, but ours is per collider and shared by
// handle, so every new or refreshed contact point reads it from the two colliders.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  cp.m_combinedFriction = Collider::CombinedFriction(ColliderOfWrapper(w0), ColliderOfWrapper(w1));
  cp.m_combinedRestitution = 0;
  SmoothTerrainContact(cp, w0, w1);
  return true;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<ObjectTag*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
  auto* b = static_cast<ObjectTag*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
  if (!a || !b) return false;
  BodyRec* oa = OwnerOf(a);
  BodyRec* ob = OwnerOf(b);
  if (oa && oa == ob) return false;
  if (!oa && !ob) return false;
  // A body nested in another is a part on its way in or out (repair, break): it never
  // collides with the body around it.
  if (oa && ob && (oa->enclosing == ob || ob->enclosing == oa)) return false;
  if ((a->Kind == ObjectTag::Body && a->body->children.empty()) ||
      (b->Kind == ObjectTag::Body && b->body->children.empty()))
    return false;
  if (IsTriggerTag(a) || IsTriggerTag(b)) return true;
  return (oa && !oa->kinematic) || (ob && !ob->kinematic);
}

PhysicsWorld::Impl::Impl() {
  // Static objects sleep and get their bounds only when they move (UpdateFollower).
  world.setForceUpdateAllAabbs(false);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.getSolverInfo().m_splitImpulse = true;
  gContactAddedCallback = &OnContactAdded;
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* obj, int childIndex) const {
  auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
  if (!tag) return nullptr;
  if (tag->Kind != ObjectTag::Body) return tag->shape ? tag->shape->collider : nullptr;
  const auto& ch = tag->body->children;
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < ch.size())
    return ch[static_cast<size_t>(childIndex)]->collider;
  return ch.size() == 1 ? ch[0]->collider : nullptr;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->world.setGravity(Bt(gravity_)); }

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (Collider* c : m.colliders) {
    c->world_ = nullptr;
    c->GetTransform().Unwatch();
  }
  for (Rigidbody* rb : m.bodies) {
    rb->world_ = nullptr;
    rb->GetTransform().Unwatch();
  }
  for (Joint* j : m.joints) j->world_ = nullptr;
  for (auto& [j, jr] : m.jointRecs)
    if (jr->inWorld) m.world.removeConstraint(jr->constraint.get());
  m.jointRecs.clear();
  for (Rigidbody* rb : m.bodies)
    if (BodyRec* b = m.BodyOf(rb)) m.DestroyBody(*b);
  for (Collider* c : m.colliders)
    if (ShapeRec* s = m.ShapeOf(c)) m.Unplace(*s);
  m.bodyRecs.clear();
  m.shapes.clear();
}

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::Attach(Scene& scene) {
  if (impl_->scene == &scene) return;
  impl_->scene = &scene;
  topologyDirty_ = true;
  // Components created before this world joined the engine take part too.
  for (Collider* c : scene.FindComponents<Collider>(true))
    if (!c->world_ && c->IsCreated() && !c->IsBeingDestroyed()) {
      c->world_ = this;
      Register(c);
    }
  for (Rigidbody* rb : scene.FindComponents<Rigidbody>(true))
    if (!rb->world_ && rb->IsCreated() && !rb->IsBeingDestroyed()) {
      rb->world_ = this;
      Register(rb);
    }
  for (Joint* j : scene.FindComponents<Joint>(true))
    if (!j->world_ && j->IsCreated() && !j->IsBeingDestroyed()) {
      j->world_ = this;
      Register(j);
    }
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::Error("Physics: ignored a non-finite gravity");
    return;
  }
  if (g == gravity_) return;
  gravity_ = g;
  impl_->world.setGravity(Bt(g));
  for (Rigidbody* rb : impl_->bodies)
    if (BodyRec* b = impl_->BodyOf(rb)) impl_->ApplyGravity(*b, g);
}

void PhysicsWorld::Register(Collider* c) {
  Attach(c->GetScene());
  c->serial_ = impl_->nextSerial++;
  impl_->colliders.push_back(c);
  c->GetTransform().Watch();
  topologyDirty_ = true;
}
void PhysicsWorld::Unregister(Collider* c) {
  Impl& m = *impl_;
  auto it = std::find(m.colliders.begin(), m.colliders.end(), c);
  if (it == m.colliders.end()) return;
  m.colliders.erase(it);
  c->GetTransform().Unwatch();
  if (ShapeRec* s = m.ShapeOf(c)) m.Unplace(*s);
  m.shapes.erase(c);
  c->world_ = nullptr;
  topologyDirty_ = true;
}
void PhysicsWorld::Register(Rigidbody* rb) {
  Attach(rb->GetScene());
  impl_->bodies.push_back(rb);
  rb->GetTransform().Watch();
  topologyDirty_ = true;
}
void PhysicsWorld::Unregister(Rigidbody* rb) {
  Impl& m = *impl_;
  auto it = std::find(m.bodies.begin(), m.bodies.end(), rb);
  if (it == m.bodies.end()) return;
  m.bodies.erase(it);
  rb->GetTransform().Unwatch();
  if (BodyRec* b = m.BodyOf(rb)) m.DestroyBody(*b);
  m.bodyRecs.erase(rb);
  rb->world_ = nullptr;
  topologyDirty_ = true;
}
void PhysicsWorld::Register(Joint* j) {
  Attach(j->GetScene());
  impl_->joints.push_back(j);
  topologyDirty_ = true;
}
void PhysicsWorld::Unregister(Joint* j) {
  Impl& m = *impl_;
  auto it = std::find(m.joints.begin(), m.joints.end(), j);
  if (it == m.joints.end()) return;
  m.joints.erase(it);
  if (auto jt = m.jointRecs.find(j); jt != m.jointRecs.end()) {
    if (jt->second->inWorld) m.world.removeConstraint(jt->second->constraint.get());
    m.jointRecs.erase(jt);
  }
  j->world_ = nullptr;
}

int PhysicsWorld::BodyCount() const {
  int n = 0;
  for (auto& [rb, b] : impl_->bodyRecs) n += b->inWorld ? 1 : 0;
  return n;
}
int PhysicsWorld::StaticColliderCount() const {
  int n = 0;
  for (auto& [c, s] : impl_->shapes) n += (s->inWorld && !s->owner) ? 1 : 0;
  return n;
}
int PhysicsWorld::CompoundShapeCount(const Rigidbody& rb) const {
  auto it = impl_->bodyRecs.find(const_cast<Rigidbody*>(&rb));
  return it == impl_->bodyRecs.end() ? 0 : static_cast<int>(it->second->children.size());
}

}  // namespace tv
