#pragma once
// The simulation's side of PhysicsWorld, shared by the physics module's own files only: the
// records it keeps per component and the Impl that owns the Bullet world. Placement and the
// scene sync live in PhysicsSync.cpp, shapes and mass in PhysicsShapes.cpp, the step in
// PhysicsStep.cpp, contact and joint events in PhysicsEvents.cpp, queries in PhysicsQueries.cpp.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Ref.h"

namespace tv {

struct CollisionMesh;
struct HeightfieldData;

inline btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 Tv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion Tv(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q), Bt(p)); }
inline bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

constexpr float kQueryCap = 1.0e6f;       // longest ray or sweep handed to the simulation
constexpr float kDefaultFriction = 0.6f;  // read only when a contact cannot name its colliders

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

inline BodyRec* OwnerOf(const ObjectTag* t) { return t->Kind == ObjectTag::Static ? nullptr : t->body; }
inline bool IsTriggerTag(const ObjectTag* t) { return t->shape && t->shape->trigger; }

// Everything collides, except: parts of one body, static with static, and solid pairs in which
// neither side is dynamic (so kinematic against static raises nothing). Triggers need a body
// on one side; a kinematic one counts.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Pose of `t` in the unscaled frame of its ancestor `top`, from local values only, so the
// simulation's own writes to `top` never disturb it.
void RelativePose(const Transform& top, const Transform& t, Vector3& pos, Quaternion& rot, Vector3& scale);

struct PairKey {
  uint64_t lo = 0, hi = 0;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const PairKey&) const = default;
};

// A pair in contact in this step. Kept between steps for the storage of its contact list.
struct PairNow {
  PairKey key;
  Collider* lo = nullptr;
  Collider* hi = nullptr;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // seen from lo
  Vector3 impulse;                     // received by lo
  Vector3 relativeVelocity;            // hi minus lo
};

struct PairPrev {
  PairKey key;
  Ref<Collider> lo, hi;
  bool trigger = false;
};

// A sphere cast: from start along the unit direction dir for length units.
struct SphereSweep {
  btVector3 start, dir;
  float radius = 0, length = 0;
  uint32_t mask = 0;
  bool ignoreTriggers = false;
  btVector3 End() const { return start + dir * length; }
};

// The nearest hit so far of a query.
struct QueryHit {
  Collider* collider = nullptr;
  float distance = 0;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
};

// A contact or trigger change of one collider pair, worked out before any is delivered.
struct PairEvent {
  enum Kinds { Enter, Stay, Exit } kind;
  bool trigger;
  Ref<Collider> lo, hi;
  const PairNow* data;  // null for an exit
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
  // The pairs in contact after the last step, by key.
  std::vector<PairPrev> pairs;
  // One step's contacts and events; their storage is reused from step to step.
  std::vector<PairNow> now;
  size_t nowCount = 0;
  std::vector<PairPrev> nextPairs;
  std::vector<PairEvent> events;
  std::vector<Ref<Component>> receivers;
  Collision delivered;
  std::vector<BodyRec*> writeOrder;
  // Watched transforms that moved since the last sync (kept for its storage).
  std::vector<Transform*> moved;
  // Static objects added since the broadphase's tree was last rebuilt, and the steps since the
  // last of them: Bullet files them into its tree one by one, which deepens it (rays and
  // overlaps then pay for every chunk), so once they have settled the tree is rebuilt whole.
  int staticAdded = 0;
  int stepsSinceStaticAdded = 0;
  void RebalanceStaticTree();
  // The standalone objects (static shapes and followers) on each transform.
  std::unordered_map<const Transform*, std::vector<ShapeRec*>> standaloneOn;

  Impl();

  ShapeRec* ShapeOf(Collider* c) {
    auto it = shapes.find(c);
    return it == shapes.end() ? nullptr : it->second.get();
  }
  BodyRec* BodyOf(Rigidbody* rb) {
    auto it = bodyRecs.find(rb);
    return it == bodyRecs.end() ? nullptr : it->second.get();
  }
  Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
  btTransform ObjectPose(const BodyRec& b) const { return b.body->getWorldTransform() * b.com.inverse(); }

  // Placement (PhysicsSync.cpp).
  void RemoveBodyFromWorld(BodyRec& b);
  void Unplace(ShapeRec& s);
  void DestroyBody(BodyRec& b);
  btTransform ColliderWorldPose(const ShapeRec& s) const;
  void AddBodyToWorld(BodyRec& b);
  BodyRec& CreateBody(Rigidbody* rb);
  // Replaces the compound's children with `wanted` (in this order) when they differ.
  void RebuildCompound(BodyRec& b, const std::vector<ShapeRec*>& wanted);
  btTransform StandalonePose(const ShapeRec& s) const;
  void UpdateFollower(ShapeRec& s);
  void PlaceStandalone(ShapeRec& s, BodyRec* follow);
  void BuildJoint(JointRec& jr);

  // The scene sync (PhysicsSync.cpp). A topology pass rebuilds records, compounds and joints;
  // the pose pass then follows settings, velocities and transform writes.
  bool TopologyChanged(bool topologyDirty) const {
    return topologyDirty || structureVersion != scene->StructureVersion();
  }
  void RebuildTopology(const Vector3& gravity);
  void SyncBodyRecords();
  void PlaceColliders(std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted);
  void PlaceCollider(Collider* c, std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted);
  void RebuildCompounds(std::unordered_map<BodyRec*, std::vector<ShapeRec*>>& wanted, const Vector3& gravity);
  void RebuildJoints();
  // Each returns true when a scale change needs another topology pass.
  bool SyncBody(Rigidbody* rb, BodyRec& b, const Vector3& gravity);
  bool SyncChildPoses(BodyRec& b, bool& rescaled);
  bool SyncStandalonePoses();
  // After the world wrote a body's pose: its parts kept their places on it.
  void NoteBodyWritten(BodyRec& b);

  // Shapes and mass (PhysicsShapes.cpp).
  bool BuildShape(ShapeRec& s, bool forBody);
  bool BuildMeshShape(ShapeRec& s, bool forBody, const Vector3& scale);
  bool BuildHeightfieldShape(ShapeRec& s, const Vector3& scale);
  void ComputeMass(BodyRec& b);
  void ApplyMassProps(BodyRec& b);
  void ApplyGravity(BodyRec& b, const Vector3& g);
  void ApplySettings(BodyRec& b, const Vector3& gravity);

  // The step (PhysicsStep.cpp).
  void PrepareBodies(float dt);
  // Returns true when a scale change needs another topology pass.
  bool WritePosesBack();
  bool WriteInterpolatedPoses(float fraction);
  // The simulation's own swept test skips compound shapes, and every body here is a compound.
  void ClampFastMotion();

  // Sphere casts (PhysicsQueries.cpp).
  void SweepSphereConvex(const SphereSweep& sweep, QueryHit& found);
  void SweepSphereConcave(const SphereSweep& sweep, QueryHit& found);

  // Events (PhysicsEvents.cpp).
  // This step's pairs in `now` (the first nowCount), sorted by key.
  void CollectContacts();
  PairNow& NowPair(const PairKey& key);
  std::vector<std::pair<Ref<Joint>, float>> FindJointBreaks();
  // Enter, stay and exit against the last step's pairs, into `events`; `pairs` becomes this step's.
  void PairEvents();
  void Deliver(const PairEvent& e, bool loSide);
  void FillCollision(const PairEvent& e, Collider* other, bool loSide, Collision& col) const;
  void DeliverJointBreaks(const std::vector<std::pair<Ref<Joint>, float>>& breaks);
};

}  // namespace tv
