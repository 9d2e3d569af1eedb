#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace tv {

namespace {

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Tv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Tv(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q), Bt(p)); }
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

constexpr float kQueryCap = 1.0e6f;       // longest ray or sweep handed to the simulation
constexpr float kDefaultFriction = 0.6f;  // read only when a contact cannot name its colliders

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records: what the simulation holds for each component.

struct ShapeRec;
struct BodyRec;

// Stored as every collision object's user pointer.
struct ObjectTag {
  enum Kinds { Body, Static, Follower } Kind = Static;
  BodyRec* body = nullptr;    // Body: the body; Follower: the body it follows
  ShapeRec* shape = nullptr;  // Static and Follower: the single collider
};

struct ShapeRec {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::shared_ptr<const CollisionMesh> mesh;
  std::shared_ptr<const HeightfieldData> field;
  btTransform offset = btTransform::getIdentity();  // shape frame in the collider object's frame
  uint64_t shapeVersion = 0;
  Vector3 scale = Vector3::One();
  bool trigger = false;
  bool convex = true;
  bool staticOnly = false;    // heightfields and triangle meshes never join a compound
  bool hullFallback = false;  // a triangle mesh standing in as its hull on a body
  bool failed = false;        // the collider's data could not make a shape
  float volume = 1;

  // Placement.
  BodyRec* owner = nullptr;  // compound owner, or the body a follower follows
  bool isChild = false;
  std::unique_ptr<btCollisionObject> object;  // static objects and followers
  ObjectTag tag;
  bool inWorld = false;
  uint64_t seenPoseVersion = 0;
  btTransform rel = btTransform::getIdentity();  // collider object frame in the body object frame
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // stands in for a body without colliders
  std::unique_ptr<btRigidBody> body;
  std::vector<ShapeRec*> children;  // in compound order
  std::vector<ShapeRec*> followers;
  btTransform com = btTransform::getIdentity();  // principal frame in the object frame
  ObjectTag tag;
  bool inWorld = false;
  bool kinematic = false;
  bool shapeStale = true;
  uint64_t settingsVersion = 0;
  uint64_t writtenPoseVersion = 0;
  int depth = 0;
  BodyRec* enclosing = nullptr;  // the nearest body above this one in the tree
  Vector3 prevPos, currPos;
  Quaternion prevRot, currRot;
  btVector3 preStepLinear{0, 0, 0}, preStepAngular{0, 0, 0};
  btVector3 preStepCentre{0, 0, 0};
};

struct JointRec {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  bool framesKnown = false;
  btTransform frameA, frameB;  // joint frame in A's object frame and in B's (or the world)
  bool inWorld = false;
  bool warned = false;
};

namespace {

const Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  if (auto* rec = static_cast<ShapeRec*>(w->getCollisionShape()->getUserPointer())) return rec->collider;
  if (auto* tag = static_cast<ObjectTag*>(w->getCollisionObject()->getUserPointer()); tag && tag->shape)
    return tag->shape->collider;
  return nullptr;
}

// Friction is per collision object in the simulation, but ours is per collider and shared by
// handle, so every new or refreshed contact point reads it from the two colliders.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  cp.m_combinedFriction = Collider::CombinedFriction(ColliderOfWrapper(w0), ColliderOfWrapper(w1));
  cp.m_combinedRestitution = 0;
  return true;
}

BodyRec* OwnerOf(const ObjectTag* t) { return t->Kind == ObjectTag::Static ? nullptr : t->body; }
bool IsTriggerTag(const ObjectTag* t) { return t->shape && t->shape->trigger; }

// Everything collides, except: parts of one body, static with static, and solid pairs in which
// neither side is dynamic (so kinematic against static raises nothing). Triggers need a body
// on one side; a kinematic one counts.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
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
};

// Pose of `t` in the unscaled frame of its ancestor `top`, from local values only, so the
// simulation's own writes to `top` never disturb it.
void RelativePose(const Transform& top, const Transform& t, Vector3& pos, Quaternion& rot, Vector3& scale) {
  std::vector<const Transform*> chain;
  for (const Transform* n = &t; n && n != &top; n = n->Parent()) chain.push_back(n);
  pos = Vector3::Zero();
  rot = Quaternion::Identity();
  scale = top.LossyScale();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* n = *it;
    pos = pos + rot * Vector3::Scale(scale, n->LocalPosition());
    rot = (rot * n->LocalRotation()).Normalized();
    scale = Vector3::Scale(scale, n->LocalScale());
  }
}

}  // namespace

struct PairKey {
  uint64_t lo, hi;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

struct PairNow {
  Collider* lo = nullptr;
  Collider* hi = nullptr;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // seen from lo
  Vector3 impulse;                     // received by lo
  Vector3 relativeVelocity;            // hi minus lo
};

struct PairPrev {
  Ref<Collider> lo, hi;
  bool trigger = false;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  Scene* scene = nullptr;
  uint64_t structureVersion = 0;
  uint64_t nextSerial = 1;

  // Registration order keeps every pass, and so the simulation, deterministic.
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<Joint*> joints;
  std::unordered_map<Collider*, std::unique_ptr<ShapeRec>> shapes;
  std::unordered_map<Rigidbody*, std::unique_ptr<BodyRec>> bodyRecs;
  std::unordered_map<Joint*, std::unique_ptr<JointRec>> jointRecs;
  std::map<PairKey, PairPrev> pairs;
  // Every placed shape in collider order, refreshed by each topology pass (so valid whenever
  // no pass is pending) for the cheap per-query checks.
  std::vector<ShapeRec*> placed;

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getSolverInfo().m_splitImpulse = true;
    gContactAddedCallback = &OnContactAdded;
  }

  ShapeRec* ShapeOf(Collider* c) {
    auto it = shapes.find(c);
    return it == shapes.end() ? nullptr : it->second.get();
  }
  BodyRec* BodyOf(Rigidbody* rb) {
    auto it = bodyRecs.find(rb);
    return it == bodyRecs.end() ? nullptr : it->second.get();
  }

  Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const {
    auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    if (!tag) return nullptr;
    if (tag->Kind != ObjectTag::Body) return tag->shape ? tag->shape->collider : nullptr;
    const auto& ch = tag->body->children;
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < ch.size())
      return ch[static_cast<size_t>(childIndex)]->collider;
    return ch.size() == 1 ? ch[0]->collider : nullptr;
  }

  // ---- Placement -------------------------------------------------------------------------

  void RemoveBodyFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    // Joints hold the body; they are re-added after the rebuild.
    for (auto& [j, jr] : jointRecs)
      if (jr->inWorld && (jr->a == &b || jr->b == &b)) {
        world.removeConstraint(jr->constraint.get());
        jr->inWorld = false;
      }
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void Unplace(ShapeRec& s) {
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
      b.shapeStale = true;
    }
    if (s.owner) {
      auto& f = s.owner->followers;
      f.erase(std::remove(f.begin(), f.end(), &s), f.end());
    }
    if (s.object && s.inWorld) world.removeCollisionObject(s.object.get());
    s.object.reset();
    s.inWorld = false;
    s.isChild = false;
    s.owner = nullptr;
  }

  void DestroyBody(BodyRec& b) {
    RemoveBodyFromWorld(b);
    for (auto& [rb, other] : bodyRecs)
      if (other->enclosing == &b) other->enclosing = nullptr;
    for (auto& [j, jr] : jointRecs)
      if (jr->a == &b || jr->b == &b) {
        jr->constraint.reset();
        jr->a = jr->b = nullptr;
      }
    while (!b.children.empty()) Unplace(*b.children.back());
    while (!b.followers.empty()) Unplace(*b.followers.back());
  }

  // ---- Shapes ----------------------------------------------------------------------------

  bool BuildShape(ShapeRec& s, bool forBody) {
    Collider& c = *s.collider;
    Vector3 scale = c.GetTransform().LossyScale();
    Vector3 as = Abs(scale);
    s.shape.reset();
    s.meshInterface.reset();
    s.mesh.reset();
    s.field.reset();
    s.scale = scale;
    s.shapeVersion = c.ShapeVersion();
    s.trigger = c.IsTrigger();
    s.convex = true;
    s.staticOnly = false;
    s.hullFallback = false;
    s.offset = btTransform::getIdentity();
    const std::string& name = c.GetGameObject().Name();
    switch (c.Kind()) {
      case Collider::Kinds::Box: {
        auto& b = static_cast<BoxCollider&>(c);
        Vector3 he = Vector3::Max(Abs(Vector3::Scale(b.Size(), as)) * 0.5f, Vector3::One() * 1e-4f);
        s.shape = std::make_unique<btBoxShape>(Bt(he));
        s.offset.setOrigin(Bt(Vector3::Scale(b.Center(), scale)));
        s.volume = 8 * he.x * he.y * he.z;
        break;
      }
      case Collider::Kinds::Sphere: {
        auto& sp = static_cast<SphereCollider&>(c);
        float r = std::max(std::fabs(sp.Radius()) * std::max({as.x, as.y, as.z}), 1e-4f);
        s.shape = std::make_unique<btSphereShape>(r);
        s.offset.setOrigin(Bt(Vector3::Scale(sp.Center(), scale)));
        s.volume = 4.18879f * r * r * r;
        break;
      }
      case Collider::Kinds::Capsule: {
        auto& cp = static_cast<CapsuleCollider&>(c);
        int axis = (cp.Direction() >= 0 && cp.Direction() <= 2) ? cp.Direction() : 1;
        float side = axis == 0 ? std::max(as.y, as.z) : axis == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
        float r = std::max(std::fabs(cp.Radius()) * side, 1e-4f);
        float h = std::fabs(cp.Height()) * as[axis];
        float cyl = std::max(0.0f, h - 2 * r);
        if (axis == 0)
          s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2)
          s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
          s.shape = std::make_unique<btCapsuleShape>(r, cyl);
        s.offset.setOrigin(Bt(Vector3::Scale(cp.Center(), scale)));
        s.volume = 3.14159265f * r * r * (cyl + 4.0f / 3.0f * r);
        break;
      }
      case Collider::Kinds::Mesh: {
        auto& mc = static_cast<MeshCollider&>(c);
        if (!mc.Mesh() || !mc.Mesh()->IsValid()) {
          Log::Error("MeshCollider on " + name + " has no valid mesh; it collides with nothing");
          return false;
        }
        s.mesh = mc.Mesh();
        bool convex = mc.Convex();
        if (!convex && forBody) {
          Log::Warning("MeshCollider on " + name + " is not convex but belongs to a body; using its convex hull");
          convex = true;
          s.hullFallback = true;
        }
        if (convex) {
          auto hull = std::make_unique<btConvexHullShape>(
              &s.mesh->Vertices[0].x, static_cast<int>(s.mesh->Vertices.size()), static_cast<int>(sizeof(Vector3)));
          hull->setMargin(Physics::DefaultContactOffset);
          hull->setLocalScaling(Bt(scale));
          hull->optimizeConvexHull();
          hull->recalcLocalAabb();
          Bounds lb = s.mesh->LocalBounds();
          Vector3 sz = Vector3::Scale(lb.Size(), as);
          s.volume = std::max(sz.x * sz.y * sz.z, 1e-6f);
          s.shape = std::move(hull);
        } else {
          if (s.mesh->Triangles.empty()) {
            Log::Error("MeshCollider on " + name + " has no triangles; it collides with nothing");
            return false;
          }
          s.convex = false;
          s.staticOnly = true;
          s.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
              static_cast<int>(s.mesh->Triangles.size() / 3), const_cast<int*>(s.mesh->Triangles.data()),
              static_cast<int>(3 * sizeof(int32_t)), static_cast<int>(s.mesh->Vertices.size()),
              const_cast<btScalar*>(&s.mesh->Vertices[0].x), static_cast<int>(sizeof(Vector3)));
          s.meshInterface->setScaling(Bt(scale));
          s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshInterface.get(), true);
        }
        break;
      }
      case Collider::Kinds::Heightfield: {
        auto& hc = static_cast<HeightfieldCollider&>(c);
        if (!hc.Data() || !hc.Data()->IsValid()) {
          Log::Error("HeightfieldCollider on " + name + " has no valid height grid; it collides with nothing");
          return false;
        }
        s.field = hc.Data();
        const HeightfieldData& d = *s.field;
        float mn = d.MinHeight(), mx = d.MaxHeight();
        if (mx - mn < 1e-3f) mx = mn + 1e-3f;
        auto hf = std::make_unique<btHeightfieldTerrainShape>(d.Width, d.Depth, d.Heights.data(), mn, mx, 1, false);
        // Our grids are wound so that their faces point up.
        hf->setFlipTriangleWinding(true);
        hf->setLocalScaling(btVector3(d.CellSize * scale.x, scale.y, d.CellSize * scale.z));
        // The simulation centres the grid on its box; ours starts at the local origin.
        Vector3 centre(d.CellSize * (d.Width - 1) * 0.5f, (mn + mx) * 0.5f, d.CellSize * (d.Depth - 1) * 0.5f);
        s.offset.setOrigin(Bt(Vector3::Scale(centre, scale)));
        s.convex = false;
        s.staticOnly = true;
        s.shape = std::move(hf);
        break;
      }
    }
    s.shape->setUserPointer(&s);
    return true;
  }

  btTransform ColliderWorldPose(const ShapeRec& s) const {
    const Transform& t = s.collider->GetTransform();
    return Pose(t.Position(), t.Rotation()) * s.offset;
  }

  // ---- Bodies ----------------------------------------------------------------------------

  btTransform ObjectPose(const BodyRec& b) const { return b.body->getWorldTransform() * b.com.inverse(); }

  void ComputeMass(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btVector3 inertia(1, 1, 1);
    btTransform principal = btTransform::getIdentity();
    if (!b.children.empty()) {
      btCompoundShape tmp(false, static_cast<int>(b.children.size()));
      std::vector<btScalar> masses;
      float totalVolume = 0;
      for (ShapeRec* s : b.children) totalVolume += std::max(s->volume, 1e-9f);
      for (ShapeRec* s : b.children) {
        tmp.addChildShape(s->rel * s->offset, s->shape.get());
        masses.push_back(rb.mass_ * std::max(s->volume, 1e-9f) / totalVolume);
      }
      tmp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      for (int i = 0; i < 3; ++i)
        if (!(inertia[i] > 1e-9f) || !std::isfinite(inertia[i])) inertia[i] = 1e-9f;
    } else {
      inertia = btVector3(1, 1, 1) * (rb.mass_ / 6.0f);
    }
    if (rb.autoCenterOfMass_)
      rb.centerOfMass_ = Tv(principal.getOrigin());
    else
      principal.setOrigin(Bt(rb.centerOfMass_));
    rb.inertiaTensor_ = Tv(inertia);
    rb.inertiaRotation_ = Tv(principal.getRotation());

    btTransform objectPose = ObjectPose(b);
    b.com = principal;
    for (size_t i = 0; i < b.children.size(); ++i)
      b.compound->updateChildTransform(static_cast<int>(i),
                                       b.com.inverse() * b.children[i]->rel * b.children[i]->offset, false);
    b.compound->recalculateLocalAabb();
    btTransform w = objectPose * b.com;
    b.body->setWorldTransform(w);
    b.body->setInterpolationWorldTransform(w);
    ApplyMassProps(b);
  }

  void ApplyMassProps(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    if (b.kinematic) {
      b.body->setMassProps(0, btVector3(0, 0, 0));
      // A zero mass marks the body static; it must stay kinematic so the world moves it.
      b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      b.body->setMassProps(rb.mass_, Bt(rb.inertiaTensor_));
    }
    b.body->updateInertiaTensor();
  }

  void ApplyGravity(BodyRec& b, const Vector3& g) {
    bool on = b.rb->useGravity_ && !b.kinematic;
    b.body->setGravity(on ? Bt(g) : btVector3(0, 0, 0));
  }

  void ApplySettings(BodyRec& b, const Vector3& gravity) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic_ != b.kinematic) {
      // The pair filter depends on it, so the body re-enters the broadphase.
      RemoveBodyFromWorld(b);
      b.kinematic = rb.isKinematic_;
      int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      b.body->setCollisionFlags(flags);
      b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
      if (!b.kinematic) {
        b.body->setLinearVelocity(Bt(rb.velocity_));
        b.body->setAngularVelocity(Bt(rb.angularVelocity_));
      }
    }
    ComputeMass(b);
    uint32_t c = rb.constraints_;
    b.body->setLinearFactor(btVector3(c & Rigidbody::FreezePositionX ? 0 : 1, c & Rigidbody::FreezePositionY ? 0 : 1,
                                      c & Rigidbody::FreezePositionZ ? 0 : 1));
    b.body->setAngularFactor(btVector3(c & Rigidbody::FreezeRotationX ? 0 : 1, c & Rigidbody::FreezeRotationY ? 0 : 1,
                                       c & Rigidbody::FreezeRotationZ ? 0 : 1));
    if (rb.collisionDetection_ == Rigidbody::CollisionDetectionModes::Continuous && !b.children.empty()) {
      btVector3 mn, mx;
      b.compound->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = (mx - mn) * 0.5f;
      float smallest = std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.01f);
      b.body->setCcdMotionThreshold(smallest * 0.5f);
      b.body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
      b.body->setCcdMotionThreshold(0);
      b.body->setCcdSweptSphereRadius(0);
    }
    ApplyGravity(b, gravity);
    b.settingsVersion = rb.settingsVersion_;
  }

  void AddBodyToWorld(BodyRec& b) {
    if (b.inWorld) return;
    world.addRigidBody(b.body.get());
    b.inWorld = true;
  }

  BodyRec& CreateBody(Rigidbody* rb) {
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
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const Transform& t = rb->GetTransform();
    btTransform pose = Pose(t.Position(), t.Rotation());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setLinearVelocity(Bt(rb->velocity_));
    b.body->setAngularVelocity(Bt(rb->angularVelocity_));
    rb->velocityDirty_ = rb->angularVelocityDirty_ = false;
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

  // Replaces the compound's children with `wanted` (in this order) when they differ.
  void RebuildCompound(BodyRec& b, const std::vector<ShapeRec*>& wanted) {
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
      compound->addChildShape(s->rel * s->offset, s->shape.get());
    }
    if (wanted.empty()) compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    b.children = wanted;
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    b.shapeStale = false;
    b.settingsVersion = 0;  // mass properties follow the new shape
  }

  // Followers ride on the body pose, not on the (possibly interpolated) transform.
  btTransform StandalonePose(const ShapeRec& s) const {
    if (!s.owner) return ColliderWorldPose(s);
    Vector3 p, sc;
    Quaternion q;
    RelativePose(s.owner->rb->GetTransform(), s.collider->GetTransform(), p, q, sc);
    return ObjectPose(*s.owner) * Pose(p, q) * s.offset;
  }

  void UpdateFollower(ShapeRec& s) {
    btTransform w = StandalonePose(s);
    s.object->setWorldTransform(w);
    s.object->setInterpolationWorldTransform(w);
    if (s.inWorld) world.updateSingleAabb(s.object.get());
  }

  void PlaceStandalone(ShapeRec& s, BodyRec* follow) {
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
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (follow) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      s.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    s.object->setCollisionFlags(flags);
    if (follow) follow->followers.push_back(&s);
    s.seenPoseVersion = s.collider->GetTransform().PoseVersion();
    btTransform w = StandalonePose(s);
    s.object->setWorldTransform(w);
    s.object->setInterpolationWorldTransform(w);
    int group = follow ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
    world.addCollisionObject(s.object.get(), group, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
  }

  // ---- Continuous collision detection ------------------------------------------------------

  // The simulation's own swept test skips compound shapes, and every body here is a compound,
  // so continuous bodies get the same treatment after the step: a small sphere swept along the
  // centre's path stops the motion at the first thing the body would have passed through; the
  // contact of the next step then resolves it.
  void ClampFastMotion() {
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

  void BuildJoint(JointRec& jr) {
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
      jr.frameB = b ? ObjectPose(*b).inverse() * frameWorld : frameWorld;
      jr.framesKnown = true;
    }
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
    world.addConstraint(jr.constraint.get(), !j.EnableCollision);
    jr.inWorld = true;
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->world.setGravity(Bt(gravity_)); }

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (Collider* c : m.colliders) c->world_ = nullptr;
  for (Rigidbody* rb : m.bodies) rb->world_ = nullptr;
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
  topologyDirty_ = true;
}
void PhysicsWorld::Unregister(Collider* c) {
  Impl& m = *impl_;
  auto it = std::find(m.colliders.begin(), m.colliders.end(), c);
  if (it == m.colliders.end()) return;
  m.colliders.erase(it);
  if (ShapeRec* s = m.ShapeOf(c)) m.Unplace(*s);
  m.shapes.erase(c);
  c->world_ = nullptr;
  topologyDirty_ = true;
}
void PhysicsWorld::Register(Rigidbody* rb) {
  Attach(rb->GetScene());
  impl_->bodies.push_back(rb);
  topologyDirty_ = true;
}
void PhysicsWorld::Unregister(Rigidbody* rb) {
  Impl& m = *impl_;
  auto it = std::find(m.bodies.begin(), m.bodies.end(), rb);
  if (it == m.bodies.end()) return;
  m.bodies.erase(it);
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

// ---------------------------------------------------------------------------------------------
// Following the scene

void PhysicsWorld::Sync() {
  // A scale change found while following poses needs one more topology pass.
  for (int round = 0; round < 3; ++round) {
    SyncPass();
    if (!topologyDirty_) break;
  }
}

void PhysicsWorld::SyncPass() {
  Impl& m = *impl_;
  if (!m.scene) return;
  for (int pass = 0; pass < 2; ++pass) {
    bool rebuild = topologyDirty_ || m.structureVersion != m.scene->StructureVersion();
    if (!rebuild)
      for (ShapeRec* s : m.placed)
        if (s->shapeVersion != s->collider->ShapeVersion()) {
          rebuild = true;
          break;
        }
    if (!rebuild) break;
    topologyDirty_ = false;
    m.structureVersion = m.scene->StructureVersion();

    // Bodies: one record per live body.
    for (Rigidbody* rb : m.bodies) {
      BodyRec* b = m.BodyOf(rb);
      bool live = rb->IsActiveAndEnabled();
      if (live && !b) m.CreateBody(rb);
      if (!live && b) {
        m.DestroyBody(*b);
        m.bodyRecs.erase(rb);
      }
    }
    // Colliders: their shape, then their owner.
    std::unordered_map<BodyRec*, std::vector<ShapeRec*>> wanted;
    for (Collider* c : m.colliders) {
      ShapeRec* s = m.ShapeOf(c);
      if (!c->IsActiveAndEnabled()) {
        if (s) {
          m.Unplace(*s);
          m.shapes.erase(c);
        }
        continue;
      }
      BodyRec* owner = nullptr;
      for (const Transform* t = &c->GetTransform(); t && !owner; t = t->Parent())
        for (Rigidbody* rb : t->GetGameObject().GetComponents<Rigidbody>())
          if (BodyRec* b = m.BodyOf(rb)) {
            owner = b;
            break;
          }
      if (!s) {
        auto rec = std::make_unique<ShapeRec>();
        rec->collider = c;
        s = rec.get();
        m.shapes[c] = std::move(rec);
      }
      Vector3 scale = c->GetTransform().LossyScale();
      bool forBody = owner && !c->IsTrigger();
      bool stale = s->shapeVersion != c->ShapeVersion() || s->scale != scale ||
                   (forBody && s->staticOnly && c->Kind() == Collider::Kinds::Mesh) || (!forBody && s->hullFallback);
      if (!s->shape && s->failed && !stale) continue;  // reported once; waits for a change
      if (!s->shape || stale) {
        m.Unplace(*s);
        s->failed = !m.BuildShape(*s, forBody);
        if (s->failed) {
          s->shape.reset();
          continue;
        }
      }
      if (s->staticOnly) owner = nullptr;  // terrain stays put even under a body
      bool child = owner && !s->trigger;
      if (child) {
        if (!(s->isChild && s->owner == owner)) {
          if (s->owner != owner || !s->isChild) m.Unplace(*s);
        }
        wanted[owner].push_back(s);
      } else {
        if (s->isChild || s->owner != owner || !s->object) {
          m.Unplace(*s);
          m.PlaceStandalone(*s, owner);
        }
      }
    }
    // Compounds in body order, then back into the world.
    for (Rigidbody* rb : m.bodies) {
      BodyRec* b = m.BodyOf(rb);
      if (!b) continue;
      m.RebuildCompound(*b, wanted[b]);
      int depth = 0;
      BodyRec* enclosing = nullptr;
      for (const Transform* t = rb->GetTransform().Parent(); t; t = t->Parent()) {
        ++depth;
        if (!enclosing)
          for (Rigidbody* up : t->GetGameObject().GetComponents<Rigidbody>())
            if ((enclosing = m.BodyOf(up))) break;
      }
      b->depth = depth;
      if (enclosing != b->enclosing) {
        // Pairs were filtered with the old nesting; re-entering the broadphase refilters them.
        m.RemoveBodyFromWorld(*b);
        b->enclosing = enclosing;
      }
    }
    for (Rigidbody* rb : m.bodies)
      if (BodyRec* b = m.BodyOf(rb)) {
        if (b->settingsVersion != rb->settingsVersion_) m.ApplySettings(*b, gravity_);
        m.AddBodyToWorld(*b);
      }
    // Joints.
    for (Joint* j : m.joints) {
      auto& jr = m.jointRecs[j];
      if (!jr) {
        jr = std::make_unique<JointRec>();
        jr->joint = j;
      }
      if (jr->inWorld) {
        m.world.removeConstraint(jr->constraint.get());
        jr->inWorld = false;
      }
      if (j->IsActiveAndEnabled() && !j->broken_) m.BuildJoint(*jr);
    }
    m.placed.clear();
    for (Collider* c : m.colliders)
      if (ShapeRec* s = m.ShapeOf(c)) m.placed.push_back(s);
  }

  // Settings, velocities and poses written since the last look.
  for (Rigidbody* rb : m.bodies) {
    BodyRec* b = m.BodyOf(rb);
    if (!b) continue;
    if (b->settingsVersion != rb->settingsVersion_) {
      bool wasIn = b->inWorld;
      m.ApplySettings(*b, gravity_);
      if (wasIn && !b->inWorld) {
        m.AddBodyToWorld(*b);
        for (auto& [j, jr] : m.jointRecs)
          if (!jr->inWorld && (jr->a == b || jr->b == b) && j->IsActiveAndEnabled() && !j->broken_) m.BuildJoint(*jr);
      }
    }
    if (rb->velocityDirty_) b->body->setLinearVelocity(Bt(rb->velocity_));
    if (rb->angularVelocityDirty_) b->body->setAngularVelocity(Bt(rb->angularVelocity_));
    rb->velocityDirty_ = rb->angularVelocityDirty_ = false;

    const Transform& t = rb->GetTransform();
    bool moved = false;
    if (t.PoseVersion() != b->writtenPoseVersion) {
      // A teleport: the body takes the transform's pose and keeps its velocities.
      Vector3 p = t.Position();
      Quaternion q = t.Rotation();
      btTransform w = Pose(p, q) * b->com;
      b->body->setWorldTransform(w);
      b->body->setInterpolationWorldTransform(w);
      b->prevPos = b->currPos = p;
      b->prevRot = b->currRot = q;
      rb->position_ = p;
      rb->rotation_ = q;
      b->writtenPoseVersion = rb->syncedPoseVersion_ = t.PoseVersion();
      moved = true;
    }
    bool childMoved = false;
    for (size_t i = 0; i < b->children.size(); ++i) {
      ShapeRec* s = b->children[i];
      uint64_t v = s->collider->GetTransform().PoseVersion();
      if (v == s->seenPoseVersion) continue;
      s->seenPoseVersion = v;
      Vector3 p, sc;
      Quaternion q;
      RelativePose(t, s->collider->GetTransform(), p, q, sc);
      if (s->collider->GetTransform().LossyScale() != s->scale) {
        topologyDirty_ = true;
        continue;
      }
      btTransform rel = Pose(p, q);
      if (SamePose(rel, s->rel)) continue;
      s->rel = rel;
      b->compound->updateChildTransform(static_cast<int>(i), b->com.inverse() * rel * s->offset, false);
      childMoved = true;
    }
    if (childMoved) {
      b->compound->recalculateLocalAabb();
      if (rb->autoCenterOfMass_) m.ComputeMass(*b);
    }
    if ((moved || childMoved) && b->inWorld) m.world.updateSingleAabb(b->body.get());
    if (moved)
      for (ShapeRec* s : b->followers) {
        s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
        m.UpdateFollower(*s);
      }
  }
  for (ShapeRec* s : m.placed) {
    if (!s->object) continue;
    Collider* c = s->collider;
    uint64_t v = c->GetTransform().PoseVersion();
    if (v == s->seenPoseVersion) continue;
    s->seenPoseVersion = v;
    if (c->GetTransform().LossyScale() != s->scale) topologyDirty_ = true;
    m.UpdateFollower(*s);
  }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::PhysicsStep(Engine& engine, float dt) {
  Impl& m = *impl_;
  Attach(engine.GetScene());
  Sync();

  // Before the step: moves, drag, pending velocity changes.
  for (Rigidbody* rb : m.bodies) {
    BodyRec* b = m.BodyOf(rb);
    if (!b || !b->inWorld) continue;
    btRigidBody& body = *b->body;
    if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
      btTransform obj = m.ObjectPose(*b);
      if (rb->hasMovePosition_) obj.setOrigin(Bt(rb->movePosition_));
      if (rb->hasMoveRotation_) obj.setRotation(Bt(rb->moveRotation_));
      body.setWorldTransform(obj * b->com);
      // Kinematic bodies get their velocity from the move; dynamic ones are placed.
      if (!b->kinematic) body.setInterpolationWorldTransform(obj * b->com);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      m.world.updateSingleAabb(&body);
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
  for (auto& [j, jr] : m.jointRecs) jr->feedback = btJointFeedback();

  m.world.stepSimulation(dt, 0, dt);
  ++steps_;
  m.ClampFastMotion();

  // Poses back to the transforms, parents before nested bodies.
  std::vector<BodyRec*> order;
  for (Rigidbody* rb : m.bodies)
    if (BodyRec* b = m.BodyOf(rb); b && b->inWorld) order.push_back(b);
  std::stable_sort(order.begin(), order.end(), [](BodyRec* a, BodyRec* b) { return a->depth < b->depth; });
  for (BodyRec* b : order) {
    Rigidbody& rb = *b->rb;
    btTransform obj = m.ObjectPose(*b);
    Vector3 p = Tv(obj.getOrigin());
    Quaternion q = Tv(obj.getRotation()).Normalized();
    rb.position_ = b->currPos = p;
    rb.rotation_ = b->currRot = q;
    rb.velocity_ = Tv(b->body->getLinearVelocity());
    rb.angularVelocity_ = Tv(b->body->getAngularVelocity());
    Transform& t = rb.GetTransform();
    t.SetPositionAndRotation(p, q);
    b->writtenPoseVersion = rb.syncedPoseVersion_ = t.PoseVersion();
  }
  for (BodyRec* b : order)
    for (ShapeRec* s : b->followers) {
      s->seenPoseVersion = s->collider->GetTransform().PoseVersion();
      m.UpdateFollower(*s);
    }

  // Contacts per collider pair.
  std::map<PairKey, PairNow> now;
  auto bodyVelocityAt = [](const ObjectTag* tag, const btVector3& point) {
    BodyRec* b = OwnerOf(tag);
    if (!b) return btVector3(0, 0, 0);
    return b->preStepLinear + b->preStepAngular.cross(point - b->body->getCenterOfMassPosition());
  };
  int manifolds = m.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = pm->getBody0();
    const btCollisionObject* o1 = pm->getBody1();
    auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
    auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
    if (!t0 || !t1) continue;
    for (int k = 0; k < pm->getNumContacts(); ++k) {
      const btManifoldPoint& pt = pm->getContactPoint(k);
      Collider* c0 = m.ColliderOf(o0, pt.m_index0);
      Collider* c1 = m.ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      ShapeRec* s0 = m.ShapeOf(c0);
      ShapeRec* s1 = m.ShapeOf(c1);
      if (!s0 || !s1) continue;
      bool trigger = s0->trigger || s1->trigger;
      if (pt.getDistance() > (trigger ? 0.0f : Physics::DefaultContactOffset)) continue;
      bool flip = c1->serial_ < c0->serial_;
      PairKey key{flip ? c1->serial_ : c0->serial_, flip ? c0->serial_ : c1->serial_};
      PairNow& pn = now[key];
      // normalOnB points from object 1 towards object 0.
      btVector3 normalTo0 = pt.m_normalWorldOnB;
      btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      Vector3 nLo = Tv(flip ? -normalTo0 : normalTo0);
      if (pn.contacts.empty()) {
        pn.lo = flip ? c1 : c0;
        pn.hi = flip ? c0 : c1;
        pn.trigger = trigger;
        btVector3 vLo = bodyVelocityAt(flip ? t1 : t0, point);
        btVector3 vHi = bodyVelocityAt(flip ? t0 : t1, point);
        pn.relativeVelocity = Tv(vHi - vLo);
      }
      pn.contacts.push_back({Tv(point), nLo, pn.lo, pn.hi, pt.getDistance()});
      pn.impulse += nLo * pt.getAppliedImpulse();
    }
  }

  // Joint forces: what the joint carried in this step.
  std::vector<std::pair<Ref<Joint>, float>> breaks;
  for (Joint* j : m.joints) {
    auto it = m.jointRecs.find(j);
    if (it == m.jointRecs.end() || !it->second->inWorld) continue;
    JointRec& jr = *it->second;
    float force = Tv(jr.feedback.m_appliedForceBodyA).Magnitude();
    j->currentForce_ = force;
    if (force >= j->BreakForce) {
      m.world.removeConstraint(jr.constraint.get());
      jr.inWorld = false;
      jr.constraint.reset();
      j->broken_ = true;
      breaks.emplace_back(j, force);
    }
  }

  // Events: work out every change first, then deliver (handlers may change the scene).
  struct Event {
    enum Kinds { Enter, Stay, Exit } kind;
    bool trigger;
    Ref<Collider> lo, hi;
    PairNow data;
  };
  std::vector<Event> events;
  std::map<PairKey, PairPrev> next;
  auto live = [&](const Ref<Collider>& c) { return c && c->IsActiveAndEnabled() && m.ShapeOf(c.Get()); };
  for (auto& [key, pn] : now) {
    auto prev = m.pairs.find(key);
    bool known = prev != m.pairs.end();
    if (known && prev->second.trigger != pn.trigger) {
      if (live(prev->second.lo) && live(prev->second.hi))
        events.push_back({Event::Exit, prev->second.trigger, prev->second.lo, prev->second.hi, {}});
      known = false;
    }
    events.push_back({known ? Event::Stay : Event::Enter, pn.trigger, pn.lo, pn.hi, pn});
    next[key] = {pn.lo, pn.hi, pn.trigger};
  }
  for (auto& [key, pp] : m.pairs)
    if (!now.count(key) && live(pp.lo) && live(pp.hi)) events.push_back({Event::Exit, pp.trigger, pp.lo, pp.hi, {}});
  m.pairs = std::move(next);

  auto receivers = [&](Collider* c) {
    std::vector<Ref<Component>> out;
    auto add = [&](GameObject& o) {
      for (auto& comp : o.Components()) out.emplace_back(comp.get());
    };
    add(c->GetGameObject());
    if (Rigidbody* rb = c->AttachedRigidbody(); rb && &rb->GetGameObject() != &c->GetGameObject())
      add(rb->GetGameObject());
    return out;
  };
  auto deliver = [&](const Event& e, bool loSide) {
    Collider* self = loSide ? e.lo.Get() : e.hi.Get();
    Collider* other = loSide ? e.hi.Get() : e.lo.Get();
    if (!self || !other) return;
    Collision col;
    if (!e.trigger) {
      col.collider = other;
      col.gameObject = &other->GetGameObject();
      col.rigidbody = other->AttachedRigidbody();
      col.contacts = e.data.contacts;
      col.impulse = e.data.impulse;
      col.relativeVelocity = e.data.relativeVelocity;
      if (!loSide) {
        for (ContactPoint& cp : col.contacts) {
          cp.normal = -cp.normal;
          std::swap(cp.thisCollider, cp.otherCollider);
        }
        col.impulse = -col.impulse;
        col.relativeVelocity = -col.relativeVelocity;
      }
    }
    for (const Ref<Component>& r : receivers(self)) {
      Component* comp = r.Get();
      if (!comp || !comp->IsActiveAndEnabled()) continue;
      // The other side may be gone by now (a handler destroyed it at once).
      if (!(loSide ? e.hi : e.lo)) return;
      static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                        {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
      Scene::RunHook(comp, names[e.trigger ? 1 : 0][e.kind], [&] {
        if (e.trigger) {
          if (e.kind == Event::Enter)
            comp->OnTriggerEnter(*other);
          else if (e.kind == Event::Stay)
            comp->OnTriggerStay(*other);
          else
            comp->OnTriggerExit(*other);
        } else {
          if (e.kind == Event::Enter)
            comp->OnCollisionEnter(col);
          else if (e.kind == Event::Stay)
            comp->OnCollisionStay(col);
          else
            comp->OnCollisionExit(col);
        }
      });
    }
  };
  for (const Event& e : events) {
    deliver(e, true);
    deliver(e, false);
  }

  for (auto& broken : breaks) {
    const Ref<Joint>& ref = broken.first;
    float force = broken.second;
    Joint* j = ref.Get();
    if (!j) continue;
    std::vector<Ref<Component>> comps;
    for (auto& comp : j->GetGameObject().Components()) comps.emplace_back(comp.get());
    for (const Ref<Component>& r : comps)
      if (Component* comp = r.Get(); comp && comp->IsActiveAndEnabled())
        Scene::RunHook(comp, "OnJointBreak", [&] { comp->OnJointBreak(force); });
    if (Joint* still = ref.Get()) still->GetScene().Destroy(still);
  }
}

void PhysicsWorld::AfterPhysics(Engine& engine) {
  Impl& m = *impl_;
  Attach(engine.GetScene());
  Sync();
  const TimeState& time = engine.GetTime();
  float fraction = time.FixedDelta > 0 ? static_cast<float>(time.PhysicsAccumulator / time.FixedDelta) : 1.0f;
  fraction = Mathf::Clamp01(fraction);
  for (Rigidbody* rb : m.bodies) {
    BodyRec* b = m.BodyOf(rb);
    if (!b || !b->inWorld || rb->interpolation_ != Rigidbody::Interpolations::Interpolate) continue;
    Transform& t = rb->GetTransform();
    t.SetPositionAndRotation(Vector3::LerpUnclamped(b->prevPos, b->currPos, fraction),
                             Quaternion::Slerp(b->prevRot, b->currRot, fraction));
    b->writtenPoseVersion = rb->syncedPoseVersion_ = t.PoseVersion();
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

bool Passes(const Collider* c, uint32_t mask, bool ignoreTriggers) {
  if (!c) return false;
  if (ignoreTriggers && c->IsTrigger()) return false;
  return (Layers::Mask(c->GetGameObject().Layer()) & mask) != 0;
}

bool ProxyPasses(btBroadphaseProxy* proxy, uint32_t mask, bool ignoreTriggers) {
  auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
  auto* tag = static_cast<ObjectTag*>(obj->getUserPointer());
  if (!tag) return false;
  if (tag->Kind == ObjectTag::Body) return !tag->body->children.empty();  // children are checked one by one
  return Passes(tag->shape->collider, mask, ignoreTriggers);
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  hit = RaycastHit{};
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::Zero() || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  Sync();
  Impl& m = *impl_;
  float len = std::min(maxDistance, kQueryCap);
  btVector3 from = Bt(origin), to = Bt(origin + dir * len);

  struct Callback : btCollisionWorld::RayResultCallback {
    Impl* m;
    btVector3 from;
    uint32_t mask;
    bool ignoreTriggers;
    Collider* collider = nullptr;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, ignoreTriggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = m->ColliderOf(r.m_collisionObject, child);
      if (!Passes(c, mask, ignoreTriggers)) return m_closestHitFraction;
      ShapeRec* s = m->ShapeOf(c);
      if (!s) return m_closestHitFraction;
      if (s->convex) {
        // A ray that starts inside a collider passes out of it unseen.
        btTransform w = s->isChild ? s->owner->body->getWorldTransform() * s->owner->com.inverse() * s->rel * s->offset
                                   : s->object->getWorldTransform();
        btGjkEpaSolver2::sResults res;
        if (btGjkEpaSolver2::SignedDistance(from, 0, static_cast<btConvexShape*>(s->shape.get()), w, res) < 0)
          return m_closestHitFraction;
      }
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      collider = c;
      return r.m_hitFraction;
    }
  } cb;
  cb.m = &m;
  cb.from = from;
  cb.mask = layerMask;
  cb.ignoreTriggers = triggers == QueryTriggers::Ignore;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  m.world.rayTest(from, to, cb);
  if (!cb.collider) return false;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->AttachedRigidbody();
  hit.gameObject = &cb.collider->GetGameObject();
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = origin + dir * hit.distance;
  hit.normal = Tv(cb.normal).Normalized();
  return true;
}

namespace {

// First touch of a sphere (centre o + d·t, |d| = 1, radius r) with triangle abc for t in
// [0, tMax]. Triangles the sphere already overlaps at the start are skipped, like any other
// collider a sphere cast starts in.
bool SweepSphereTriangle(const btVector3& o, const btVector3& d, btScalar r, const btVector3* tri, btScalar tMax,
                         btScalar& tHit, btVector3& point, btVector3& normal) {
  const btVector3 &a = tri[0], &b = tri[1], &c = tri[2];
  btVector3 n0 = (b - a).cross(c - a);
  btScalar len = n0.length();
  if (len < 1e-12f) return false;
  n0 /= len;
  btVector3 n = n0;
  btScalar dist = (o - a).dot(n);
  btScalar dn = d.dot(n);
  if (dist < 0) {
    n = -n;
    dist = -dist;
    dn = -dn;
  }
  auto inside = [&](const btVector3& p) {
    return (b - a).cross(p - a).dot(n0) >= 0 && (c - b).cross(p - b).dot(n0) >= 0 && (a - c).cross(p - c).dot(n0) >= 0;
  };
  if (dist <= r && inside(o - n * dist)) return false;  // overlapping at the start
  if (dist > r && dn < 0) {
    btScalar t = (dist - r) / -dn;
    if (t > tMax) return false;  // the plane is out of reach, so is everything on it
    btVector3 p = o + d * t - n * r;
    if (inside(p)) {
      tHit = t;
      point = p;
      normal = n;
      return true;
    }
  } else if (dist > r) {
    return false;  // moving away from (or along) the plane
  }
  btScalar best = tMax;
  bool found = false;
  const btVector3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  for (auto& e : edges) {
    btVector3 p0 = *e[0], ev = *e[1] - *e[0], m = o - p0;
    btScalar ee = ev.dot(ev), ed = ev.dot(d), em = ev.dot(m);
    btScalar A = ee - ed * ed, B = ee * m.dot(d) - em * ed, C = ee * (m.dot(m) - r * r) - em * em;
    if (A < 1e-12f) continue;
    btScalar disc = B * B - A * C;
    if (disc < 0) continue;
    btScalar t = (-B - std::sqrt(disc)) / A;
    if (t < 0 || t >= best) continue;
    btScalar sParam = (em + t * ed) / ee;
    if (sParam < 0 || sParam > 1) continue;
    best = t;
    point = p0 + ev * sParam;
    found = true;
  }
  for (const btVector3* v : {&a, &b, &c}) {
    btVector3 m = o - *v;
    btScalar B = m.dot(d), C = m.dot(m) - r * r;
    btScalar disc = B * B - C;
    if (C < 0 || disc < 0) continue;
    btScalar t = -B - std::sqrt(disc);
    if (t < 0 || t >= best) continue;
    best = t;
    point = *v;
    found = true;
  }
  if (!found) return false;
  tHit = best;
  normal = (o + d * best - point).normalized();
  return true;
}

bool IsConcave(const btCollisionObject* obj) { return obj->getCollisionShape()->isConcave(); }

}  // namespace

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  hit = RaycastHit{};
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::Zero() || !(maxDistance > 0) || !(radius > 0) || !std::isfinite(radius)) return false;
  Sync();
  Impl& m = *impl_;
  float len = std::min(maxDistance, kQueryCap);
  btSphereShape sphere(radius);
  btTransform from = Pose(origin, Quaternion::Identity()), to = Pose(origin + dir * len, Quaternion::Identity());

  struct Callback : btCollisionWorld::ConvexResultCallback {
    Impl* m;
    uint32_t mask;
    bool ignoreTriggers;
    Collider* collider = nullptr;
    btVector3 normal, point;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return !IsConcave(static_cast<btCollisionObject*>(proxy->m_clientObject)) &&
             ProxyPasses(proxy, mask, ignoreTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = m->ColliderOf(r.m_hitCollisionObject, child);
      if (!Passes(c, mask, ignoreTriggers)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      point = r.m_hitPointLocal;
      collider = c;
      return r.m_hitFraction;
    }
  } cb;
  cb.m = &m;
  cb.mask = layerMask;
  cb.ignoreTriggers = triggers == QueryTriggers::Ignore;
  m.world.convexSweepTest(&sphere, from, to, cb, 0);
  float best = cb.collider ? cb.m_closestHitFraction * len : len;

  // Terrain and static meshes: the general convex sweep tests every triangle under the
  // sphere's path with an iterative cast, which is slow for wide spheres, so those shapes get
  // an exact sphere-against-triangle sweep instead.
  struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    uint32_t mask;
    bool ignoreTriggers;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (IsConcave(obj) && ProxyPasses(const_cast<btBroadphaseProxy*>(proxy), mask, ignoreTriggers))
        objects.push_back(obj);
      return true;
    }
  } candidates;
  candidates.mask = layerMask;
  candidates.ignoreTriggers = cb.ignoreTriggers;
  btVector3 r3(radius, radius, radius);
  btVector3 start = from.getOrigin(), end = to.getOrigin();
  btVector3 aabbMin = start, aabbMax = start;
  aabbMin.setMin(end);
  aabbMax.setMax(end);
  m.broadphase.aabbTest(aabbMin - r3, aabbMax + r3, candidates);
  btVector3 dirBt = Bt(dir);
  for (const btCollisionObject* obj : candidates.objects) {
    struct Triangles : btTriangleCallback {
      btVector3 o, d;
      btScalar r, best;
      bool found = false;
      btVector3 point, normal;
      void processTriangle(btVector3* tri, int, int) override {
        btScalar t;
        btVector3 p, n;
        if (SweepSphereTriangle(o, d, r, tri, best, t, p, n) && t < best) {
          best = t;
          point = p;
          normal = n;
          found = true;
        }
      }
    } tris;
    const btTransform& w = obj->getWorldTransform();
    btTransform inv = w.inverse();
    tris.o = inv * start;
    tris.d = inv.getBasis() * dirBt;
    tris.r = radius;
    tris.best = best;
    btVector3 lo = inv * start, hi = lo, e = inv * end;
    lo.setMin(e);
    hi.setMax(e);
    static_cast<const btConcaveShape*>(obj->getCollisionShape())->processAllTriangles(&tris, lo - r3, hi + r3);
    if (!tris.found) continue;
    best = tris.best;
    cb.collider = m.ColliderOf(obj, -1);
    cb.point = w * tris.point;
    cb.normal = w.getBasis() * tris.normal;
  }
  if (!cb.collider) return false;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->AttachedRigidbody();
  hit.gameObject = &cb.collider->GetGameObject();
  hit.distance = best;
  hit.point = Tv(cb.point);
  hit.normal = Tv(cb.normal).Normalized();
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x + center.y + center.z)) return out;
  Sync();
  Impl& m = *impl_;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(Pose(center, Quaternion::Identity()));

  struct Callback : btCollisionWorld::ContactResultCallback {
    Impl* m;
    const btCollisionObject* probe;
    uint32_t mask;
    bool ignoreTriggers;
    std::vector<Collider*>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, ignoreTriggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0) return 0;
      bool probeIs0 = w0->getCollisionObject() == probe;
      const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = m->ColliderOf(other, probeIs0 ? index1 : index0);
      if (Passes(c, mask, ignoreTriggers) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return 0;
    }
  } cb;
  cb.m = &m;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.ignoreTriggers = triggers == QueryTriggers::Ignore;
  cb.out = &out;
  m.world.contactTest(&probe, cb);
  return out;
}

}  // namespace tv
