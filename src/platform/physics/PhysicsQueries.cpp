/*
 * Answers ray casts, sphere sweeps and overlap tests against the Bullet world. Each public query
 * refuses unusable input, syncs pending changes and then filters twice: ProxyPasses on whole
 * objects in the broadphase, and Passes on the single collider once it is known. SphereCast runs
 * two sweeps over one QueryHit; the convex one must come first, because it sets the distance that
 * limits the concave one.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/scene/Layers.h"

namespace tv {

namespace {

bool Passes(const Collider* c, uint32_t mask, bool ignoreTriggers) {
  // Lets the callbacks hand over the result of ColliderOf without a check of their own.
  if (!c) return false;
  if (ignoreTriggers && c->IsTrigger()) return false;
  return (Layers::Mask(c->GetGameObject().Layer()) & mask) != 0;
}

bool ProxyPasses(btBroadphaseProxy* proxy, uint32_t mask, bool ignoreTriggers) {
  auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
  auto* tag = static_cast<ObjectTag*>(obj->getUserPointer());
  // Objects without a tag belong to no collider and are not reported.
  if (!tag) return false;
  // Children can differ in layer and trigger flag, so a body passes here whatever the mask is.
  if (tag->Kind == ObjectTag::Body) return !tag->body->children.empty();  // children are checked one by one
  return Passes(tag->shape->collider, mask, ignoreTriggers);
}

}  // namespace

namespace {
// Where the segment a..b (box space) enters the box of half size h: its fraction and face normal.
bool EnterBox(const btVector3& a, const btVector3& b, const btVector3& h, btScalar& fraction, btVector3& normal) {
  // Cuts the segment against the two planes of each axis, keeping the latest entry and the
  // earliest exit. From (0, 5, 0) to (0, -5, 0) with h = 1, y gives 0.6 and 0.4, swapped to 0.4
  // and 0.6: fraction 0.4, normal (0, 1, 0).
  btScalar enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar d = b[i] - a[i];
    // Parallel to this pair of planes: dividing by d would blow up, and the segment is either
    // between them all along or misses the box.
    if (std::abs(d) < 1e-12f) {
      if (a[i] < -h[i] || a[i] > h[i]) return false;
      continue;
    }
    btScalar t0 = (-h[i] - a[i]) / d, t1 = (h[i] - a[i]) / d;
    btVector3 n(0, 0, 0);
    // The face entered looks against the direction of travel.
    n[i] = d > 0 ? -1 : 1;
    if (t0 > t1) std::swap(t0, t1);
    // A start inside the box leaves enter at 0 and the caller's normal untouched.
    if (t0 > enter) enter = t0, normal = n;
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  fraction = enter;
  return true;
}
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  hit = RaycastHit{};
  Vector3 dir = direction.Normalized();
  // The negated comparison also refuses NaN. One check of the sum covers all three components,
  // since a NaN or infinity in one carries into it.
  if (dir == Vector3::Zero() || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  // Changes are only marked when they happen; without this the query would see the old shapes.
  if (NeedsSync()) Sync();
  Impl& m = *impl_;
  // The default reach of 3e38 would overflow once squared, so the ray is capped. The hit fraction
  // refers to this len and not to maxDistance.
  float len = std::min(maxDistance, kQueryCap);
  btVector3 from = Bt(origin), to = Bt(origin + dir * len);

  struct Callback : btCollisionWorld::RayResultCallback {
    Impl* m;
    btVector3 from, to;
    uint32_t mask;
    bool ignoreTriggers;
    Collider* collider = nullptr;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, ignoreTriggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // Returning the closest fraction unchanged tells Bullet to go on as if this hit had not
      // happened; the other refusals below do the same.
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      // For a compound body Bullet passes the child's index in m_triangleIndex.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = m->ColliderOf(r.m_collisionObject, child);
      if (!Passes(c, mask, ignoreTriggers)) return m_closestHitFraction;
      ShapeRec* s = m->ShapeOf(c);
      if (!s) return m_closestHitFraction;
      btScalar fraction = r.m_hitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // A child's pose is put together from the body's transform with com undone, then rel and
      // offset; a shape of its own uses its object's transform.
      if (s->convex) {
        // A ray that starts inside a collider passes out of it unseen.
        btTransform w = s->isChild ? s->owner->body->getWorldTransform() * s->owner->com.inverse() * s->rel * s->offset
                                   : s->object->getWorldTransform();
        btGjkEpaSolver2::sResults res;
        // A negative distance from the ray's start, taken as a sphere of radius 0, means it lies
        // inside this shape. The closest fraction stays, so things behind can still be hit.
        if (btGjkEpaSolver2::SignedDistance(from, 0, static_cast<btConvexShape*>(s->shape.get()), w, res) < 0)
          return m_closestHitFraction;
        // Bullet's convex ray cast puts the hit on a large box (the sea's slabs) units off its
        // face; a box's own faces give the exact point.
        btVector3 local(0, 1, 0);
        if (auto* box = dynamic_cast<btBoxShape*>(s->shape.get());
            box && EnterBox(w.invXform(from), w.invXform(to), box->getHalfExtentsWithMargin(), fraction, local))
          n = w.getBasis() * local;
        // EnterBox may have changed the fraction, so it is compared with the nearest hit once
        // more.
        if (fraction > m_closestHitFraction) return m_closestHitFraction;
      }
      m_closestHitFraction = fraction;
      m_collisionObject = r.m_collisionObject;
      normal = n;
      collider = c;
      return fraction;
    }
  } cb;
  cb.m = &m;
  cb.from = from;
  cb.to = to;
  cb.mask = layerMask;
  cb.ignoreTriggers = triggers == QueryTriggers::Ignore;
  // Makes meshes and terrain one-sided: triangles met from behind are passed through.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  m.world.rayTest(from, to, cb);
  if (!cb.collider) return false;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->AttachedRigidbody();
  hit.gameObject = &cb.collider->GetGameObject();
  hit.distance = cb.m_closestHitFraction * len;
  // Rebuilt from the distance so that the two agree: fraction 0.25 of a 40 long ray gives 10, and
  // the point lies 10 along dir.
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
  // Tries the face first, then edges and corners. A face hit can return at once, because no edge
  // or corner is touched before the plane is.
  const btVector3 &a = tri[0], &b = tri[1], &c = tri[2];
  btVector3 n0 = (b - a).cross(c - a);
  btScalar len = n0.length();
  // A triangle without area has no normal to work with.
  if (len < 1e-12f) return false;
  n0 /= len;
  btVector3 n = n0;
  btScalar dist = (o - a).dot(n);
  btScalar dn = d.dot(n);
  // Turns n to the side the centre is on, so both faces can be hit. n0 keeps the winding's
  // direction, which inside relies on.
  if (dist < 0) {
    n = -n;
    dist = -dist;
    dn = -dn;
  }
  auto inside = [&](const btVector3& p) {
    // A point of the plane is in the triangle if it lies on the inner side of all three edges.
    return (b - a).cross(p - a).dot(n0) >= 0 && (c - b).cross(p - b).dot(n0) >= 0 && (a - c).cross(p - c).dot(n0) >= 0;
  };
  if (dist <= r && inside(o - n * dist)) return false;  // overlapping at the start
  if (dist > r && dn < 0) {
    // With the centre 5 above the plane, r = 1 and a straight path down, dn is -1 and t = (5 - 1)
    // / 1 = 4.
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
  // Reached when the plane is touched outside the triangle, or already cut beside it; an edge or
  // corner may still be hit. best shrinks with each find, so the earliest wins.
  btScalar best = tMax;
  bool found = false;
  const btVector3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  for (auto& e : edges) {
    btVector3 p0 = *e[0], ev = *e[1] - *e[0], m = o - p0;
    btScalar ee = ev.dot(ev), ed = ev.dot(d), em = ev.dot(m);
    // The centre is r away from the edge's line when A t² + 2 B t + C = 0, with all terms scaled
    // by ee to avoid a division. Edge (0, 0, 0) to (2, 0, 0), o = (1, 5, 0), d = (0, -1, 0) and r
    // = 1 give A = 4, B = -20, C = 96, disc = 16 and t = 4.
    btScalar A = ee - ed * ed, B = ee * m.dot(d) - em * ed, C = ee * (m.dot(m) - r * r) - em * em;
    // The sphere moves along the edge, so the distance to its line never changes; a corner would
    // be met first.
    if (A < 1e-12f) continue;
    btScalar disc = B * B - A * C;
    if (disc < 0) continue;
    // The smaller root is the first touch; the larger one is where the sphere leaves the line
    // again.
    btScalar t = (-B - std::sqrt(disc)) / A;
    if (t < 0 || t >= best) continue;
    // Where on the edge the touch lies, 0 at its start and 1 at its end. Outside that range it is
    // on the line but off the edge, which is left to the corners.
    btScalar sParam = (em + t * ed) / ee;
    if (sParam < 0 || sParam > 1) continue;
    best = t;
    point = p0 + ev * sParam;
    found = true;
  }
  for (const btVector3* v : {&a, &b, &c}) {
    btVector3 m = o - *v;
    // The same equation for a single point, where A is 1. A negative C means the corner is inside
    // the sphere at the start.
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
  // Runs from the touched point to the sphere's centre at that moment, so it faces the sphere.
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
  if (NeedsSync()) Sync();
  Impl& m = *impl_;
  SphereSweep sweep;
  sweep.start = Bt(origin);
  sweep.dir = Bt(dir);
  sweep.radius = radius;
  sweep.length = std::min(maxDistance, kQueryCap);
  sweep.mask = layerMask;
  sweep.ignoreTriggers = triggers == QueryTriggers::Ignore;
  QueryHit found;
  // Sets found.distance even without a hit, to the full sweep length, which the next call takes as
  // its limit.
  m.SweepSphereConvex(sweep, found);
  m.SweepSphereConcave(sweep, found);
  if (!found.collider) return false;
  hit.collider = found.collider;
  hit.rigidbody = found.collider->AttachedRigidbody();
  hit.gameObject = &found.collider->GetGameObject();
  hit.distance = found.distance;
  hit.point = Tv(found.point);
  hit.normal = Tv(found.normal).Normalized();
  return true;
}

// Convex shapes and compound bodies, through the simulation's own sweep.
void PhysicsWorld::Impl::SweepSphereConvex(const SphereSweep& sweep, QueryHit& found) {
  btSphereShape sphere(sweep.radius);
  btTransform from(btQuaternion::getIdentity(), sweep.start), to(btQuaternion::getIdentity(), sweep.End());
  struct Callback : btCollisionWorld::ConvexResultCallback {
    Impl* m;
    uint32_t mask;
    bool ignoreTriggers;
    Collider* collider = nullptr;
    btVector3 normal, point;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // Concave shapes are left to SweepSphereConcave; letting them through would bring back the
      // slow cast.
      return !IsConcave(static_cast<btCollisionObject*>(proxy->m_clientObject)) &&
             ProxyPasses(proxy, mask, ignoreTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = m->ColliderOf(r.m_hitCollisionObject, child);
      // A refused child leaves the closest fraction alone, so it cannot hide a collider behind it.
      if (!Passes(c, mask, ignoreTriggers)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      point = r.m_hitPointLocal;
      collider = c;
      return r.m_hitFraction;
    }
  } cb;
  cb.m = this;
  cb.mask = sweep.mask;
  cb.ignoreTriggers = sweep.ignoreTriggers;
  // The last argument allows no penetration, and both transforms share one rotation, so the sphere
  // only moves.
  world.convexSweepTest(&sphere, from, to, cb, 0);
  found.collider = cb.collider;
  found.distance = cb.collider ? cb.m_closestHitFraction * sweep.length : sweep.length;
  found.point = cb.point;
  found.normal = cb.normal;
}

// Terrain and static meshes: the general convex sweep tests every triangle under the sphere's
// path with an iterative cast, which is slow for wide spheres, so those shapes get an exact
// sphere-against-triangle sweep instead. Keeps `found` unless something is nearer.
void PhysicsWorld::Impl::SweepSphereConcave(const SphereSweep& sweep, QueryHit& found) {
  struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    uint32_t mask;
    bool ignoreTriggers;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (IsConcave(obj) && ProxyPasses(const_cast<btBroadphaseProxy*>(proxy), mask, ignoreTriggers))
        objects.push_back(obj);
      // True keeps the broadphase walking, since all candidates are wanted and not just the first.
      return true;
    }
  } candidates;
  candidates.mask = sweep.mask;
  candidates.ignoreTriggers = sweep.ignoreTriggers;
  const btVector3 r3(sweep.radius, sweep.radius, sweep.radius);
  const btVector3 start = sweep.start, end = sweep.End();
  // The box around both end positions, grown by the radius, holds the whole swept sphere.
  btVector3 aabbMin = start, aabbMax = start;
  aabbMin.setMin(end);
  aabbMax.setMax(end);
  broadphase.aabbTest(aabbMin - r3, aabbMax + r3, candidates);
  for (const btCollisionObject* obj : candidates.objects) {
    struct Triangles : btTriangleCallback {
      btVector3 o, d;
      btScalar r, best;
      bool found = false;
      btVector3 point, normal;
      void processTriangle(btVector3* tri, int, int) override {
        btScalar t;
        btVector3 p, n;
        // best goes in as the limit and is lowered on each hit, so later triangles count only if
        // they are nearer.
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
    // The sweep is moved into the shape's space once, which is cheaper than moving each triangle
    // out. The transform only rotates and shifts, so radius and distances hold in both spaces.
    tris.o = inv * start;
    tris.d = inv.getBasis() * sweep.dir;
    tris.r = sweep.radius;
    // Starting from the nearest hit so far makes this object count only if it beats the convex
    // sweep and earlier objects.
    tris.best = found.distance;
    btVector3 lo = inv * start, hi = lo, e = inv * end;
    lo.setMin(e);
    hi.setMax(e);
    // Only triangles near this box are visited. The margin r3 suits any rotation, as a turned
    // sphere keeps its extent.
    static_cast<const btConcaveShape*>(obj->getCollisionShape())->processAllTriangles(&tris, lo - r3, hi + r3);
    if (!tris.found) continue;
    found.distance = tris.best;
    found.collider = ColliderOf(obj, -1);
    // The point needs rotation and shift, the normal below only the rotation.
    found.point = w * tris.point;
    found.normal = w.getBasis() * tris.normal;
  }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x + center.y + center.z)) return out;
  if (NeedsSync()) Sync();
  Impl& m = *impl_;
  btSphereShape sphere(radius);
  // The probe is never added to the world; contactTest needs just its shape and pose.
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
      // Bullet also reports points that are close but apart; only touching or overlapping ones
      // count.
      if (cp.getDistance() > 0) return 0;
      // The probe may be on either side of the pair, and the child index must come from the other
      // side.
      bool probeIs0 = w0->getCollisionObject() == probe;
      const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = m->ColliderOf(other, probeIs0 ? index1 : index0);
      // A collider can yield several contact points but is listed once.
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
