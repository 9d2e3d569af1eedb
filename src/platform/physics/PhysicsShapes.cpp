/*
 * Turns collider settings into Bullet shapes and gives bodies their mass, gravity and motion
 * limits. BuildShape resets a ShapeRec, picks a builder by collider kind and leaves in the record
 * the shape, its offset from the collider's origin and, for shapes that can join a body, a volume.
 * ComputeMass later shares out the body's mass by those volumes, shifts the compound's children so
 * that the centre of mass is its origin, and hands over to ApplyMassProps. ApplySettings runs
 * ComputeMass and may leave the body outside the world, so its caller has to add it again.
 */
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace tv {

namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Half extents use the scale without its sign, while the centre uses the signed scale, so a
// mirrored object gets a valid box on the mirrored side. Size (2, 1, 1) under scale (1, -2, 1)
// gives half extents (1, 1, 0.5) and volume 4. The 1e-4 floor keeps a flat box from having zero
// thickness.
void BuildBox(ShapeRec& s, const BoxCollider& b, const Vector3& scale) {
  Vector3 he = Vector3::Max(Abs(Vector3::Scale(b.Size(), Abs(scale))) * 0.5f, Vector3::One() * 1e-4f);
  s.shape = std::make_unique<btBoxShape>(Bt(he));
  s.offset.setOrigin(Bt(Vector3::Scale(b.Center(), scale)));
  s.volume = 8 * he.x * he.y * he.z;
}

void BuildSphere(ShapeRec& s, const SphereCollider& sp, const Vector3& scale) {
  Vector3 as = Abs(scale);
  // A sphere cannot stretch, so the largest axis scale sets the radius: 0.5 under scale (1, 3, 2)
  // gives 1.5.
  float r = std::max(std::fabs(sp.Radius()) * std::max({as.x, as.y, as.z}), 1e-4f);
  s.shape = std::make_unique<btSphereShape>(r);
  s.offset.setOrigin(Bt(Vector3::Scale(sp.Center(), scale)));
  s.volume = 4.18879f * r * r * r;
}

void BuildCapsule(ShapeRec& s, const CapsuleCollider& cp, const Vector3& scale) {
  Vector3 as = Abs(scale);
  // Directions 0, 1 and 2 are x, y and z; other values fall back to y.
  int axis = (cp.Direction() >= 0 && cp.Direction() <= 2) ? cp.Direction() : 1;
  float side = axis == 0 ? std::max(as.y, as.z) : axis == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
  float r = std::max(std::fabs(cp.Radius()) * side, 1e-4f);
  float h = std::fabs(cp.Height()) * as[axis];
  // Height includes both round caps, while Bullet wants only the part between them. Radius 0.5 and
  // height 2 leave 1; height 0.8 would give -0.2 and is cut to 0, which makes a sphere.
  float cyl = std::max(0.0f, h - 2 * r);
  if (axis == 0)
    s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
  else if (axis == 2)
    s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  else
    s.shape = std::make_unique<btCapsuleShape>(r, cyl);
  s.offset.setOrigin(Bt(Vector3::Scale(cp.Center(), scale)));
  s.volume = 3.14159265f * r * r * (cyl + 4.0f / 3.0f * r);
}

}  // namespace

bool PhysicsWorld::Impl::BuildShape(ShapeRec& s, bool forBody) {
  Collider& c = *s.collider;
  Vector3 scale = c.GetTransform().LossyScale();
  // Released from user to used: the shape points to the mesh interface, which points into the
  // mesh's arrays.
  s.shape.reset();
  s.meshInterface.reset();
  s.mesh.reset();
  s.field.reset();
  // Scale and version are noted even if the build then fails, so PlaceCollider can tell an
  // unchanged failure from one worth retrying.
  s.scale = scale;
  s.shapeVersion = c.ShapeVersion();
  s.trigger = c.IsTrigger();
  s.convex = true;
  s.staticOnly = false;
  s.hullFallback = false;
  s.offset = btTransform::getIdentity();
  switch (c.Kind()) {
    case Collider::Kinds::Box: BuildBox(s, static_cast<BoxCollider&>(c), scale); break;
    case Collider::Kinds::Sphere: BuildSphere(s, static_cast<SphereCollider&>(c), scale); break;
    case Collider::Kinds::Capsule: BuildCapsule(s, static_cast<CapsuleCollider&>(c), scale); break;
    case Collider::Kinds::Mesh:
      if (!BuildMeshShape(s, forBody, scale)) return false;
      break;
    case Collider::Kinds::Heightfield:
      if (!BuildHeightfieldShape(s, scale)) return false;
      break;
  }
  // Leads from a Bullet shape back to its record, so the record must keep its address while the
  // shape lives.
  s.shape->setUserPointer(&s);
  return true;
}

bool PhysicsWorld::Impl::BuildMeshShape(ShapeRec& s, bool forBody, const Vector3& scale) {
  auto& mc = static_cast<MeshCollider&>(*s.collider);
  const std::string& name = mc.GetGameObject().Name();
  if (!mc.Mesh() || !mc.Mesh()->IsValid()) {
    Log::Error("MeshCollider on " + name + " has no valid mesh; it collides with nothing");
    return false;
  }
  s.mesh = mc.Mesh();
  bool convex = mc.Convex();
  if (!convex && forBody) {
    Log::Warning("MeshCollider on " + name + " is not convex but belongs to a body; using its convex hull");
    convex = true;
    // PlaceCollider reads this to return to the real triangles once the mesh no longer belongs to
    // a body.
    s.hullFallback = true;
  }
  if (convex) {
    auto hull = std::make_unique<btConvexHullShape>(&s.mesh->Vertices[0].x, static_cast<int>(s.mesh->Vertices.size()),
                                                    static_cast<int>(sizeof(Vector3)));
    hull->setMargin(Physics::DefaultContactOffset);
    hull->setLocalScaling(Bt(scale));
    hull->optimizeConvexHull();
    hull->recalcLocalAabb();
    Bounds lb = s.mesh->LocalBounds();
    Vector3 sz = Vector3::Scale(lb.Size(), Abs(scale));
    // The volume is that of the scaled bounding box, an upper bound for the hull; the floor keeps
    // flat meshes above zero.
    s.volume = std::max(sz.x * sz.y * sz.z, 1e-6f);
    s.shape = std::move(hull);
    return true;
  }
  if (s.mesh->Triangles.empty()) {
    Log::Error("MeshCollider on " + name + " has no triangles; it collides with nothing");
    return false;
  }
  s.convex = false;
  s.staticOnly = true;
  // The array stores pointers and copies nothing, so s.mesh has to keep the vertices and indices
  // in place. 36 indices make 12 triangles.
  s.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(s.mesh->Triangles.size() / 3), const_cast<int*>(s.mesh->Triangles.data()),
      static_cast<int>(3 * sizeof(int32_t)), static_cast<int>(s.mesh->Vertices.size()),
      const_cast<btScalar*>(&s.mesh->Vertices[0].x), static_cast<int>(sizeof(Vector3)));
  // Set before the shape is made, because its bounding tree is built from the scaled vertices.
  s.meshInterface->setScaling(Bt(scale));
  s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshInterface.get(), true);
  return true;
}

bool PhysicsWorld::Impl::BuildHeightfieldShape(ShapeRec& s, const Vector3& scale) {
  auto& hc = static_cast<HeightfieldCollider&>(*s.collider);
  if (!hc.Data() || !hc.Data()->IsValid()) {
    Log::Error("HeightfieldCollider on " + hc.GetGameObject().Name() +
               " has no valid height grid; it collides with nothing");
    return false;
  }
  // Bullet reads the heights from this grid in place, so the record holds on to it along with the
  // shape.
  s.field = hc.Data();
  const HeightfieldData& d = *s.field;
  float mn = d.MinHeight(), mx = d.MaxHeight();
  if (mx - mn < 1e-3f) mx = mn + 1e-3f;
  auto hf = std::make_unique<btHeightfieldTerrainShape>(d.Width, d.Depth, d.Heights.data(), mn, mx, 1, false);
  // Our grids are wound so that their faces point up.
  hf->setFlipTriangleWinding(true);
  // Bullet spaces grid points one unit apart, so the cell size goes into the x and z scale only.
  hf->setLocalScaling(btVector3(d.CellSize * scale.x, scale.y, d.CellSize * scale.z));
  // The simulation centres the grid on its box; ours starts at the local origin.
  Vector3 centre(d.CellSize * (d.Width - 1) * 0.5f, (mn + mx) * 0.5f, d.CellSize * (d.Depth - 1) * 0.5f);
  // Width 5 with cell size 2 spans 4 cells, or 8 units, so the centre's x is 4; heights from 0 to
  // 10 put its y at 5.
  s.offset.setOrigin(Bt(Vector3::Scale(centre, scale)));
  s.convex = false;
  s.staticOnly = true;
  s.shape = std::move(hf);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Mass and settings

void PhysicsWorld::Impl::ComputeMass(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  btVector3 inertia(1, 1, 1);
  btTransform principal = btTransform::getIdentity();
  if (!b.children.empty()) {
    btCompoundShape tmp(false, static_cast<int>(b.children.size()));
    std::vector<btScalar> masses;
    float totalVolume = 0;
    // Each shape gets mass by its share of the volume: with mass 10, volumes 1 and 4 get 2 and 8.
    // The floor avoids a division by zero.
    for (ShapeRec* s : b.children) totalVolume += std::max(s->volume, 1e-9f);
    for (ShapeRec* s : b.children) {
      tmp.addChildShape(s->rel * s->offset, s->shape.get());
      masses.push_back(rb.mass_ * std::max(s->volume, 1e-9f) / totalVolume);
    }
    tmp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // The negated test also catches NaN, which fails every comparison.
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 1e-9f) || !std::isfinite(inertia[i])) inertia[i] = 1e-9f;
  } else {
    // Without shapes the body turns like a solid cube of side 1, whose inertia is mass / 6.
    inertia = btVector3(1, 1, 1) * (rb.mass_ / 6.0f);
  }
  if (rb.autoCenterOfMass_)
    rb.centerOfMass_ = Tv(principal.getOrigin());
  else
    principal.setOrigin(Bt(rb.centerOfMass_));
  rb.inertiaTensor_ = Tv(inertia);
  rb.inertiaRotation_ = Tv(principal.getRotation());

  // Read before b.com changes. The body is then placed at this pose times the new centre, so a
  // shifted centre of mass does not move the object.
  btTransform objectPose = ObjectPose(b);
  b.com = principal;
  for (size_t i = 0; i < b.children.size(); ++i)
    b.compound->updateChildTransform(static_cast<int>(i), b.com.inverse() * b.children[i]->rel * b.children[i]->offset,
                                     false);
  b.compound->recalculateLocalAabb();
  btTransform w = objectPose * b.com;
  b.body->setWorldTransform(w);
  b.body->setInterpolationWorldTransform(w);
  ApplyMassProps(b);
}

void PhysicsWorld::Impl::ApplyMassProps(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (b.kinematic) {
    b.body->setMassProps(0, btVector3(0, 0, 0));
    // A zero mass marks the body static; it must stay kinematic so the world moves it.
    b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    b.body->setMassProps(rb.mass_, Bt(rb.inertiaTensor_));
  }
  // Derives the world-space inertia from the body's current rotation, so ComputeMass sets the
  // world transform first.
  b.body->updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplyGravity(BodyRec& b, const Vector3& g) {
  bool on = b.rb->useGravity_ && !b.kinematic;
  // Bullet turns this acceleration into a force with the body's current mass, so the mass has to
  // be set before.
  b.body->setGravity(on ? Bt(g) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::ApplySettings(BodyRec& b, const Vector3& gravity) {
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
  // A factor of 0 cancels motion along a frozen axis; PrepareBodies multiplies pending velocity
  // changes by the same factors.
  b.body->setLinearFactor(btVector3(c & Rigidbody::FreezePositionX ? 0 : 1, c & Rigidbody::FreezePositionY ? 0 : 1,
                                    c & Rigidbody::FreezePositionZ ? 0 : 1));
  b.body->setAngularFactor(btVector3(c & Rigidbody::FreezeRotationX ? 0 : 1, c & Rigidbody::FreezeRotationY ? 0 : 1,
                                     c & Rigidbody::FreezeRotationZ ? 0 : 1));
  if (rb.collisionDetection_ == Rigidbody::CollisionDetectionModes::Continuous && !b.children.empty()) {
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    float smallest = std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.01f);
    // Half extents (0.5, 1, 2) give a threshold of 0.25 and a swept radius of 0.2. ClampFastMotion
    // skips a body whose threshold is 0.
    b.body->setCcdMotionThreshold(smallest * 0.5f);
    b.body->setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    b.body->setCcdMotionThreshold(0);
    b.body->setCcdSweptSphereRadius(0);
  }
  ApplyGravity(b, gravity);
  b.settingsVersion = rb.settingsVersion_;
}

}  // namespace tv
