/*
 * Keeps the Bullet world in step with the scene. Sync repeats SyncPass, which first rebuilds the
 * topology if it changed (body records, then colliders, compounds and joints) and then copies over
 * settings, velocities and poses. A collider ends up as a child of a body's compound, as a
 * follower object that moves with a body, or as a static object; Unplace undoes each of these.
 * Pose versions stored in the records tell outside changes from poses that the simulation wrote
 * itself. Bullet holds plain pointers to shapes, bodies and constraints, so things leave the world
 * before they are destroyed.
 */
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace tv {

// Gives t's pose in the rotated but unscaled frame of top, with lengths already in world scale,
// since Bullet poses carry no scale. It collects the chain from t up to top and applies it from
// the top down. If top has scale 2, a child at x = 1 with local scale 3 lands at 2, and its own
// child at x = 1 lands at 2 + 6 = 8. When t is top, the pose is the identity and the scale is
// top's.
void RelativePose(const Transform& top, const Transform& t, Vector3& pos, Quaternion& rot, Vector3& scale) {
  std::vector<const Transform*> chain;
  for (const Transform* n = &t; n && n != &top; n = n->Parent()) chain.push_back(n);
  pos = Vector3::Zero();
  rot = Quaternion::Identity();
  scale = top.LossyScale();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* n = *it;
    pos = pos + rot * Vector3::Scale(scale, n->LocalPosition());
    // Normalized at each level so that rounding errors do not build up along deep chains.
    rot = (rot * n->LocalRotation()).Normalized();
    scale = Vector3::Scale(scale, n->LocalScale());
  }
}

// ---------------------------------------------------------------------------------------------
// Placement

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRec& b) {
  if (!b.inWorld) return;
  // Joints hold the body; they are re-added after the rebuild.
  for (auto& [j, jr] : jointRecs)
    if (jr->inWorld && (jr->a == &b || jr->b == &b)) {
      // Only taken out of the world: the constraint and its frames stay in the record until
      // BuildJoint replaces them.
      world.removeConstraint(jr->constraint.get());
      jr->inWorld = false;
    }
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Takes a shape out of wherever it is placed and clears its owner, leaving the built shape itself
// alone. It can be called on a record that has no place yet. Taking out a compound child also
// takes its body out of the world, and RebuildCompounds puts the body back.
void PhysicsWorld::Impl::Unplace(ShapeRec& s) {
  if (s.isChild && s.owner) {
    BodyRec& b = *s.owner;
    RemoveBodyFromWorld(b);
    auto it = std::find(b.children.begin(), b.children.end(), &s);
    if (it != b.children.end()) {
      // Mirror the compound's swap-with-last removal so child indices keep matching.
      size_t idx = static_cast<size_t>(it - b.children.begin());
      b.compound->removeChildShapeByIndex(static_cast<int>(idx));
      b.children[idx] = b.children.back();
      b.children.pop_back();
    }
    // Makes RebuildCompound run even if the wanted list comes out equal to the current one, as it
    // can when a shape was rebuilt in place.
    b.shapeStale = true;
  }
  if (s.owner) {
    auto& f = s.owner->followers;
    f.erase(std::remove(f.begin(), f.end(), &s), f.end());
  }
  if (s.object) {
    // Several colliders can share a transform, so the entry goes only when its last shape does.
    auto on = standaloneOn.find(&s.collider->GetTransform());
    if (on != standaloneOn.end()) {
      std::erase(on->second, &s);
      if (on->second.empty()) standaloneOn.erase(on);
    }
  }
  // The world holds a plain pointer to the object, so it leaves the world before it is destroyed.
  if (s.object && s.inWorld) world.removeCollisionObject(s.object.get());
  s.object.reset();
  s.inWorld = false;
  s.isChild = false;
  s.owner = nullptr;
}

// Clears every pointer that other records hold to this body, so the caller can erase it. Its
// shapes keep their records and are left without a place; PlaceColliders, which runs next, finds
// them a new one.
void PhysicsWorld::Impl::DestroyBody(BodyRec& b) {
  RemoveBodyFromWorld(b);
  for (auto& [rb, other] : bodyRecs)
    if (other->enclosing == &b) other->enclosing = nullptr;
  for (auto& [j, jr] : jointRecs)
    if (jr->a == &b || jr->b == &b) {
      // The constraint refers to the Bullet body and cannot outlive it. The joint's stored frames
      // remain for a later rebuild.
      jr->constraint.reset();
      jr->a = jr->b = nullptr;
    }
  while (!b.children.empty()) Unplace(*b.children.back());
  while (!b.followers.empty()) Unplace(*b.followers.back());
}

// Leaves out the transform's scale, because the shape and its offset were built with it.
btTransform PhysicsWorld::Impl::ColliderWorldPose(const ShapeRec& s) const {
  const Transform& t = s.collider->GetTransform();
  return Pose(t.Position(), t.Rotation()) * s.offset;
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRec& b) {
  if (b.inWorld) return;
  // Bullet chooses the collision group from the static and kinematic flags at this moment, so the
  // flags must be final before the call.
  world.addRigidBody(b.body.get());
  b.inWorld = true;
}

// Makes a record with an empty compound and provisional mass values, outside the world.
// RebuildCompounds then gives it its shapes and settings and adds it.
BodyRec& PhysicsWorld::Impl::CreateBody(Rigidbody* rb) {
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.rb = rb;
  b.tag.Kind = ObjectTag::Body;
  b.tag.body = &b;
  b.compound = std::make_unique<btCompoundShape>(true);
  b.placeholder = std::make_unique<btSphereShape>(0.01f);
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, b.compound.get(), btVector3(1, 1, 1));
  info.m_friction = kDefaultFriction;
  info.m_restitution = 0;
  // Damping stays at zero because PrepareBodies applies drag itself.
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b.tag);
  b.body->setActivationState(DISABLE_DEACTIVATION);
  // Stops Bullet from overwriting the body's gravity with the world's on adding; ApplyGravity sets
  // it for each body.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  const Transform& t = rb->GetTransform();
  // The centre of mass is not known yet, so the body starts at the object's own pose; ComputeMass
  // shifts it later.
  btTransform pose = Pose(t.Position(), t.Rotation());
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setLinearVelocity(Bt(rb->velocity_));
  b.body->setAngularVelocity(Bt(rb->angularVelocity_));
  rb->velocityDirty_ = rb->angularVelocityDirty_ = false;
  // Both poses start equal, so interpolation has no earlier pose to blend from.
  b.prevPos = b.currPos = t.Position();
  b.prevRot = b.currRot = t.Rotation();
  rb->position_ = b.currPos;
  rb->rotation_ = b.currRot;
  b.writtenPoseVersion = rb->syncedPoseVersion_ = t.PoseVersion();
  b.settingsVersion = 0;
  b.kinematic = false;
  bodyRecs[rb] = std::move(rec);
  return b;
}

void PhysicsWorld::Impl::RebuildCompound(BodyRec& b, const std::vector<ShapeRec*>& wanted) {
  // The comparison includes order, because a child's index is also its index in the compound.
  bool same = !b.shapeStale && wanted == b.children;
  if (same) return;
  RemoveBodyFromWorld(b);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(wanted.size()));
  const Transform& bt = b.rb->GetTransform();
  for (ShapeRec* s : wanted) {
    Vector3 p, sc;
    Quaternion q;
    RelativePose(bt, s->collider->GetTransform(), p, q, sc);
    s->rel = Pose(p, q);
    s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
    s->owner = &b;
    s->isChild = true;
    // Placed relative to the object's origin for now. The version reset below leads to
    // ComputeMass, which moves the children relative to the centre of mass.
    compound->addChildShape(s->rel * s->offset, s->shape.get());
  }
  // Gives a body without colliders a tiny shape so that its compound is not empty. It is not in
  // b.children, so mass and pose updates pass it by.
  if (wanted.empty()) compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
  b.children = wanted;
  // The body switches to the new compound before the assignment below destroys the old one.
  b.body->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  b.shapeStale = false;
  b.settingsVersion = 0;  // mass properties follow the new shape
}

// A follower is placed from its body's simulated pose and not from its own transform, because an
// interpolated body's transform can show a pose between two steps.
btTransform PhysicsWorld::Impl::StandalonePose(const ShapeRec& s) const {
  if (!s.owner) return ColliderWorldPose(s);
  Vector3 p, sc;
  Quaternion q;
  RelativePose(s.owner->rb->GetTransform(), s.collider->GetTransform(), p, q, sc);
  return ObjectPose(*s.owner) * Pose(p, q) * s.offset;
}

// Serves static shapes too. Both transforms get the same value, so Bullet sees no motion between
// them, and the bounds are refreshed by hand because sleeping objects are left out of the regular
// update.
void PhysicsWorld::Impl::UpdateFollower(ShapeRec& s) {
  btTransform w = StandalonePose(s);
  s.object->setWorldTransform(w);
  s.object->setInterpolationWorldTransform(w);
  if (s.inWorld) world.updateSingleAabb(s.object.get());
}

// Makes a collision object for a shape that is in no compound: static without a body to follow,
// kinematic with one. The shape must be built and the record unplaced beforehand.
void PhysicsWorld::Impl::PlaceStandalone(ShapeRec& s, BodyRec* follow) {
  s.owner = follow;
  s.isChild = false;
  s.tag.Kind = follow ? ObjectTag::Follower : ObjectTag::Static;
  s.tag.body = follow;
  s.tag.shape = &s;
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setUserPointer(&s.tag);
  s.object->setFriction(kDefaultFriction);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Overlaps are still detected, but they push nothing.
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (follow) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    s.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Asleep, the simulation leaves its bounds alone; they change only when it moves.
    s.object->setActivationState(ISLAND_SLEEPING);
  }
  s.object->setCollisionFlags(flags);
  if (follow) follow->followers.push_back(&s);
  s.seenPoseVersion = s.collider->GetTransform().PoseVersion();
  btTransform w = StandalonePose(s);
  s.object->setWorldTransform(w);
  s.object->setInterpolationWorldTransform(w);
  int group = follow ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
  world.addCollisionObject(s.object.get(), group, btBroadphaseProxy::AllFilter);
  if (!follow) {
    // Starts the count after which RebalanceStaticTree rebuilds the resting set; each further
    // addition starts the wait again.
    ++staticAdded;
    stepsSinceStaticAdded = 0;
  }
  s.inWorld = true;
  // Lets SyncStandalonePoses find the shapes on a moved transform without going through all of
  // them.
  standaloneOn[&s.collider->GetTransform()].push_back(&s);
}

// ---- Continuous collision detection ------------------------------------------------------

void PhysicsWorld::Impl::BuildJoint(JointRec& jr) {
  // Expects the joint to be out of the world. If a body it needs is missing or outside the world,
  // or both ends are the same body, it returns with nothing added; the missing body on the joint's
  // own object is reported once.
  Joint& j = *jr.joint;
  Rigidbody* rbA = j.GetGameObject().GetComponent<Rigidbody>();
  BodyRec* a = rbA ? BodyOf(rbA) : nullptr;
  BodyRec* b = nullptr;
  if (!a || !a->inWorld) {
    if (!jr.warned) Log::Warning("Joint on " + j.GetGameObject().Name() + " has no active Rigidbody on its object");
    jr.warned = true;
    return;
  }
  if (j.ConnectedBody) {
    b = BodyOf(j.ConnectedBody.Get());
    if (!b || !b->inWorld || b == a) return;
  }
  // Rebuilt every time: the frames are kept in object space and the centres of mass may have
  // moved with the compounds.
  jr.constraint.reset();
  // The anchor is captured only on the first build. Later builds reuse the stored frames, so
  // bodies that have drifted apart are not joined at a new spot.
  if (!jr.framesKnown) {
    const Transform& ta = j.GetTransform();
    Vector3 anchorWorld = ta.TransformPoint(j.Anchor);
    Quaternion frameRot = Quaternion::Identity();
    if (j.Kind() == Joint::Kinds::Hinge) {
      Vector3 axis = ta.TransformDirection(static_cast<HingeJoint&>(j).Axis).Normalized();
      if (axis == Vector3::Zero()) axis = ta.Right();
      // The hinge turns about its frame's z axis.
      frameRot = Quaternion::FromToRotation(Vector3::Forward(), axis);
    }
    btTransform frameWorld = Pose(anchorWorld, frameRot);
    jr.frameA = ObjectPose(*a).inverse() * frameWorld;
    // Without a connected body the second frame stays in world space, which suits Bullet's fixed
    // body at the world origin.
    jr.frameB = b ? ObjectPose(*b).inverse() * frameWorld : frameWorld;
    jr.framesKnown = true;
  }
  // Bullet wants frames relative to the centre of mass. With that centre at (0, 1, 0) and no
  // rotation, an anchor at the object's origin becomes (0, -1, 0).
  btTransform inA = a->com.inverse() * jr.frameA;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  btTransform inB = b ? b->com.inverse() * jr.frameB : jr.frameB;
  if (j.Kind() == Joint::Kinds::Hinge) {
    auto& h = static_cast<HingeJoint&>(j);
    auto c = std::make_unique<btHingeConstraint>(*a->body, bodyB, inA, inB);
    if (h.UseLimits) c->setLimit(h.MinAngle * Mathf::Deg2Rad, h.MaxAngle * Mathf::Deg2Rad);
    jr.constraint = std::move(c);
  } else {
    jr.constraint = std::make_unique<btFixedConstraint>(*a->body, bodyB, inA, inB);
  }
  jr.constraint->setJointFeedback(&jr.feedback);
  jr.a = a;
  jr.b = b;
  // Bullet's flag means the opposite: true turns off collisions between the joined bodies.
  world.addConstraint(jr.constraint.get(), !j.EnableCollision);
  jr.inWorld = true;
}

// ---------------------------------------------------------------------------------------------
// Following the scene

void PhysicsWorld::Sync() {
  // A scale change found while following poses needs one more topology pass.
  for (int round = 0; round < 3; ++round) {
    SyncPass();
    // If the third round still leaves the flag set, the rest waits for the next Sync.
    if (!topologyDirty_) break;
  }
}

bool PhysicsWorld::NeedsSync() const {
  const Impl& m = *impl_;
  return topologyDirty_ || settingsDirty_ || !m.scene || m.structureVersion != m.scene->StructureVersion() ||
         m.scene->HasMovedTransforms();
}

void PhysicsWorld::SyncPass() {
  Impl& m = *impl_;
  if (!m.scene) return;
  settingsDirty_ = false;
  for (int pass = 0; pass < 2; ++pass) {
    if (!m.TopologyChanged(topologyDirty_)) break;
    // Cleared before the rebuild, so a mark made during it is kept for the next pass.
    topologyDirty_ = false;
    m.RebuildTopology(gravity_);
  }
  // Settings, velocities and poses written since the last look.
  for (Rigidbody* rb : m.bodies)
    if (BodyRec* b = m.BodyOf(rb)) topologyDirty_ |= m.SyncBody(rb, *b, gravity_);
  // Runs after the bodies, whose followers have already noted their new pose versions and are
  // skipped here.
  topologyDirty_ |= m.SyncStandalonePoses();
}

// The order matters: colliders look up their body among the records, compounds need the collected
// shapes, and joints need bodies that are in the world with their final centre of mass. The
// version is stored first, so a change made during the rebuild still shows up as one.
void PhysicsWorld::Impl::RebuildTopology(const Vector3& gravity) {
  structureVersion = scene->StructureVersion();
  SyncBodyRecords();
  std::unordered_map<BodyRec*, std::vector<ShapeRec*>> wanted;
  PlaceColliders(wanted);
  RebuildCompounds(wanted, gravity);
  RebuildJoints();
}

// One record per live body.
void PhysicsWorld::Impl::SyncBodyRecords() {
  for (Rigidbody* rb : bodies) {
    BodyRec* b = BodyOf(rb);
    bool live = rb->IsActiveAndEnabled();
    if (live && !b) CreateBody(rb);
    if (!live && b) {
      // DestroyBody comes first because shapes, joints and nested bodies still point to the
      // record.
      DestroyBody(*b);
      bodyRecs.erase(rb);
    }
  }
}

// Every collider gets its shape, then its owner: a compound (collected in `wanted`), or a
// standalone object of its own.
void PhysicsWorld::Impl::PlaceColliders(std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted) {
  for (Collider* c : colliders) {
    ShapeRec* s = ShapeOf(c);
    if (c->IsActiveAndEnabled()) {
      PlaceCollider(c, wanted);
    } else if (s) {
      // Lists and Bullet objects point to the record, so it is unplaced before it is erased.
      Unplace(*s);
      shapes.erase(c);
    }
  }
}

// Finds the nearest live body on the collider's object or above it, rebuilds the shape if it is
// out of date, and then chooses the place. Solid shapes are collected for the body's compound,
// triggers under a body become followers, and the rest become static.
void PhysicsWorld::Impl::PlaceCollider(Collider* c, std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted) {
  ShapeRec* s = ShapeOf(c);
  BodyRec* owner = nullptr;
  for (const Transform* t = &c->GetTransform(); t && !owner; t = t->Parent())
    for (Rigidbody* rb : t->GetGameObject().GetComponents<Rigidbody>())
      if (BodyRec* b = BodyOf(rb)) {
        owner = b;
        break;
      }
  if (!s) {
    auto rec = std::make_unique<ShapeRec>();
    rec->collider = c;
    s = rec.get();
    shapes[c] = std::move(rec);
  }
  Vector3 scale = c->GetTransform().LossyScale();
  bool forBody = owner && !c->IsTrigger();
  // Besides a new version or scale, a mesh is rebuilt when its role changes: triangles become a
  // hull on joining a body, and a fallback hull becomes triangles again on leaving it.
  bool stale = s->shapeVersion != c->ShapeVersion() || s->scale != scale ||
               (forBody && s->staticOnly && c->Kind() == Collider::Kinds::Mesh) || (!forBody && s->hullFallback);
  if (!s->shape && s->failed && !stale) return;  // reported once; waits for a change
  if (!s->shape || stale) {
    // BuildShape destroys the old shape, so nothing may still be using it.
    Unplace(*s);
    s->failed = !BuildShape(*s, forBody);
    if (s->failed) {
      s->shape.reset();
      return;
    }
  }
  if (s->staticOnly) owner = nullptr;  // terrain stays put even under a body
  bool child = owner && !s->trigger;
  if (child) {
    if (!(s->isChild && s->owner == owner)) {
      if (s->owner != owner || !s->isChild) Unplace(*s);
    }
    wanted[owner].push_back(s);
  } else if (s->isChild || s->owner != owner || !s->object) {
    Unplace(*s);
    PlaceStandalone(*s, owner);
  }
}

// Compounds in body order, then back into the world.
void PhysicsWorld::Impl::RebuildCompounds(std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted,
                                          const Vector3& gravity) {
  for (Rigidbody* rb : bodies) {
    BodyRec* b = BodyOf(rb);
    if (!b) continue;
    // A body without colliders gets an empty list here, which leads to the placeholder shape.
    RebuildCompound(*b, wanted[b]);
    int depth = 0;
    BodyRec* enclosing = nullptr;
    for (const Transform* t = rb->GetTransform().Parent(); t; t = t->Parent()) {
      // Counts the transforms above the body: 0 for a root object, 2 for a grandchild.
      // WritePosesBack uses it to write outer bodies first.
      ++depth;
      if (!enclosing)
        for (Rigidbody* up : t->GetGameObject().GetComponents<Rigidbody>())
          if ((enclosing = BodyOf(up))) break;
    }
    b->depth = depth;
    if (enclosing != b->enclosing) {
      // Pairs were filtered with the old nesting; re-entering the broadphase refilters them.
      RemoveBodyFromWorld(*b);
      b->enclosing = enclosing;
    }
  }
  // A second loop, so that each body's nesting is settled before the first one enters the
  // broadphase and is filtered.
  for (Rigidbody* rb : bodies)
    if (BodyRec* b = BodyOf(rb)) {
      if (b->settingsVersion != rb->settingsVersion_) ApplySettings(*b, gravity);
      AddBodyToWorld(*b);
    }
}

void PhysicsWorld::Impl::RebuildJoints() {
  for (Joint* j : joints) {
    auto& jr = jointRecs[j];
    if (!jr) {
      jr = std::make_unique<JointRec>();
      jr->joint = j;
    }
    // Each joint is rebuilt on every pass. Inactive and broken ones stay out of the world but keep
    // their records and frames.
    if (jr->inWorld) {
      world.removeConstraint(jr->constraint.get());
      jr->inWorld = false;
    }
    if (j->IsActiveAndEnabled() && !j->broken_) BuildJoint(*jr);
  }
}

bool PhysicsWorld::Impl::SyncBody(Rigidbody* rb, BodyRec& b, const Vector3& gravity) {
  if (b.settingsVersion != rb->settingsVersion_) {
    bool wasIn = b.inWorld;
    ApplySettings(b, gravity);
    // A kinematic change took the body and its joints out of the world. No topology pass need
    // follow, so both are put back here.
    if (wasIn && !b.inWorld) {
      AddBodyToWorld(b);
      for (auto& [j, jr] : jointRecs)
        if (!jr->inWorld && (jr->a == &b || jr->b == &b) && j->IsActiveAndEnabled() && !j->broken_) BuildJoint(*jr);
    }
  }
  if (rb->velocityDirty_) b.body->setLinearVelocity(Bt(rb->velocity_));
  if (rb->angularVelocityDirty_) b.body->setAngularVelocity(Bt(rb->angularVelocity_));
  rb->velocityDirty_ = rb->angularVelocityDirty_ = false;

  const Transform& t = rb->GetTransform();
  bool moved = false;
  // Poses written by the simulation store their version here, so a difference means that something
  // else moved the transform.
  if (t.PoseVersion() != b.writtenPoseVersion) {
    // A teleport: the body takes the transform's pose and keeps its velocities.
    Vector3 p = t.Position();
    Quaternion q = t.Rotation();
    btTransform w = Pose(p, q) * b.com;
    b.body->setWorldTransform(w);
    b.body->setInterpolationWorldTransform(w);
    // The previous pose jumps as well, or interpolation would show the body sliding to its new
    // place.
    b.prevPos = b.currPos = p;
    b.prevRot = b.currRot = q;
    rb->position_ = p;
    rb->rotation_ = q;
    b.writtenPoseVersion = rb->syncedPoseVersion_ = t.PoseVersion();
    moved = true;
  }
  bool rescaled = false;
  bool childMoved = SyncChildPoses(b, rescaled);
  if (childMoved) {
    b.compound->recalculateLocalAabb();
    // With a fixed centre of mass, the mass values stay as they were when a part moves.
    if (rb->autoCenterOfMass_) ComputeMass(b);
  }
  if ((moved || childMoved) && b.inWorld) world.updateSingleAabb(b.body.get());
  if (moved)
    for (ShapeRec* s : b.followers) {
      s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
      UpdateFollower(*s);
    }
  // Tells SyncPass to ask for another topology pass, since a new scale needs a new shape.
  return rescaled;
}

// Parts moved inside the body; returns whether any did. A rescaled part waits for a topology pass.
bool PhysicsWorld::Impl::SyncChildPoses(BodyRec& b, bool& rescaled) {
  const Transform& t = b.rb->GetTransform();
  bool childMoved = false;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ShapeRec* s = b.children[i];
    uint64_t v = s->collider->GetTransform().PoseVersion();
    if (v == s->seenPoseVersion) continue;
    s->seenPoseVersion = v;
    Vector3 p, sc;
    Quaternion q;
    RelativePose(t, s->collider->GetTransform(), p, q, sc);
    if (s->collider->GetTransform().LossyScale() != s->scale) {
      rescaled = true;
      continue;
    }
    btTransform rel = Pose(p, q);
    // Moving the whole body also changes its children's pose versions, though their place inside
    // it is the same; such children stop here.
    if (SamePose(rel, s->rel)) continue;
    s->rel = rel;
    b.compound->updateChildTransform(static_cast<int>(i), b.com.inverse() * rel * s->offset, false);
    childMoved = true;
  }
  return childMoved;
}

// Standalone shapes (static ones and followers) on the watched transforms that moved.
bool PhysicsWorld::Impl::SyncStandalonePoses() {
  bool rescaled = false;
  scene->TakeMovedTransforms(moved);
  for (Transform* t : moved) {
    auto on = standaloneOn.find(t);
    if (on == standaloneOn.end()) continue;
    for (ShapeRec* s : on->second) {
      uint64_t v = t->PoseVersion();
      if (v == s->seenPoseVersion) continue;
      s->seenPoseVersion = v;
      // The pose is still updated below with the old shape; the new scale takes effect in the next
      // topology pass.
      if (t->LossyScale() != s->scale) rescaled = true;
      UpdateFollower(*s);
    }
  }
  return rescaled;
}

// Writing a body's pose changes its children's versions too. Noting them here spares
// SyncChildPoses the work, but it would also hide a real move inside the body, so the poses must
// have been synced before the write.
void PhysicsWorld::Impl::NoteBodyWritten(BodyRec& b) {
  for (ShapeRec* s : b.children) s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
}

}  // namespace tv
