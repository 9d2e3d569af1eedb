/*
 * Turns a step's contact points and joint forces into calls on components. CollectContacts groups
 * the points by collider pair in now, PairEvents compares that list with pairs from the step
 * before and queues Enter, Stay and Exit, and Deliver tells one side of a pair, with FillCollision
 * turning the data to its view. Queued events point into now, so they must be delivered before
 * contacts are collected again. Handlers may destroy objects, so lists hold Refs that are checked
 * again before each call.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace tv {

namespace {

// The components on the collider's object and on its body's object, once each.
void Receivers(Collider* c, std::vector<Ref<Component>>& out) {
  out.clear();
  // The list is a snapshot, so a handler that adds or removes components cannot disturb the walk
  // over it.
  auto add = [&](GameObject& o) {
    for (auto& comp : o.Components()) out.emplace_back(comp.get());
  };
  add(c->GetGameObject());
  // The body often sits on the collider's own object; without the address test its components
  // would be told twice.
  if (Rigidbody* rb = c->AttachedRigidbody(); rb && &rb->GetGameObject() != &c->GetGameObject())
    add(rb->GetGameObject());
}

void CallPairHook(Component* comp, const PairEvent& e, Collider& other, const Collision& col) {
  if (e.trigger) {
    if (e.kind == PairEvent::Enter)
      comp->OnTriggerEnter(other);
    else if (e.kind == PairEvent::Stay)
      comp->OnTriggerStay(other);
    else
      comp->OnTriggerExit(other);
  } else {
    if (e.kind == PairEvent::Enter)
      comp->OnCollisionEnter(col);
    else if (e.kind == PairEvent::Stay)
      comp->OnCollisionStay(col);
    else
      comp->OnCollisionExit(col);
  }
}

}  // namespace

// Contacts per collider pair.
void PhysicsWorld::Impl::CollectContacts() {
  // Entries are reused and not erased, so only the first nowCount of now are valid.
  nowCount = 0;
  // Velocity of the body at a point, v + w x r, from the values before the step, as the solver's
  // impulses have already altered the current ones. Spin (0, 2, 0) at an offset of (3, 0, 0) adds
  // (0, 0, -6). An object without a body counts as still.
  auto bodyVelocityAt = [](const ObjectTag* tag, const btVector3& point) {
    BodyRec* b = OwnerOf(tag);
    if (!b) return btVector3(0, 0, 0);
    return b->preStepLinear + b->preStepAngular.cross(point - b->body->getCenterOfMassPosition());
  };
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = pm->getBody0();
    const btCollisionObject* o1 = pm->getBody1();
    auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
    auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
    if (!t0 || !t1) continue;
    for (int k = 0; k < pm->getNumContacts(); ++k) {
      const btManifoldPoint& pt = pm->getContactPoint(k);
      // The collider is looked up per point, because one manifold of a compound body can hold
      // points of several children and so feed several pairs.
      Collider* c0 = ColliderOf(o0, pt.m_index0);
      Collider* c1 = ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      ShapeRec* s0 = ShapeOf(c0);
      ShapeRec* s1 = ShapeOf(c1);
      if (!s0 || !s1) continue;
      bool trigger = s0->trigger || s1->trigger;
      // Bullet also keeps points that are still apart, with a positive distance. Triggers need
      // real touch, while solid pairs count up to 0.01 apart, so a resting contact with a tiny gap
      // does not end.
      if (pt.getDistance() > (trigger ? 0.0f : Physics::DefaultContactOffset)) continue;
      // The lower serial goes first whichever order Bullet used: serials 7 and 4 give flip = true
      // and the key {4, 7}, so the pair is found again next step.
      bool flip = c1->serial_ < c0->serial_;
      PairNow& pn = NowPair({flip ? c1->serial_ : c0->serial_, flip ? c0->serial_ : c1->serial_});
      // normalOnB points from object 1 towards object 0.
      btVector3 normalTo0 = pt.m_normalWorldOnB;
      btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      // Always points towards lo, as the impulse sum below and FillCollision expect.
      Vector3 nLo = Tv(flip ? -normalTo0 : normalTo0);
      // The first accepted point sets what holds for the whole pair; later points only add a
      // contact and their impulse. This must come before the push_back, which reads lo and hi.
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
  // FindPair searches by halving, so the list must be in key order. It also makes the order of
  // events follow the serials and not Bullet's manifolds.
  std::sort(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(nowCount),
            [](const PairNow& a, const PairNow& b) { return a.key < b.key; });
}

// The pair's entry in this step's list, started empty the first time (a step has few pairs).
PairNow& PhysicsWorld::Impl::NowPair(const PairKey& key) {
  for (size_t i = 0; i < nowCount; ++i)
    if (now[i].key == key) return now[i];
  // Growing may move the entries, so a PairNow reference holds only until the next call. Clearing
  // contacts below keeps their storage for reuse.
  if (nowCount == now.size()) now.emplace_back();
  PairNow& pn = now[nowCount++];
  pn.key = key;
  pn.lo = pn.hi = nullptr;
  pn.trigger = false;
  pn.contacts.clear();
  pn.impulse = pn.relativeVelocity = Vector3::Zero();
  return pn;
}

// Joint forces: what the joint carried in this step.
std::vector<std::pair<Ref<Joint>, float>> PhysicsWorld::Impl::FindJointBreaks() {
  std::vector<std::pair<Ref<Joint>, float>> breaks;
  for (Joint* j : joints) {
    auto it = jointRecs.find(j);
    // A joint that is not in the world keeps the CurrentForce it last had.
    if (it == jointRecs.end() || !it->second->inWorld) continue;
    JointRec& jr = *it->second;
    float force = Tv(jr.feedback.m_appliedForceBodyA).Magnitude();
    j->currentForce_ = force;
    if (force >= j->BreakForce) {
      // The constraint must leave the world before reset frees it, since the world holds a plain
      // pointer to it. The Joint itself lives on until DeliverJointBreaks.
      world.removeConstraint(jr.constraint.get());
      jr.inWorld = false;
      jr.constraint.reset();
      j->broken_ = true;
      breaks.emplace_back(j, force);
    }
  }
  return breaks;
}

namespace {
template <class T>
const T* FindPair(const std::vector<T>& sorted, size_t count, const PairKey& key) {
  // Entries past count are left over from earlier steps and out of order, so the search must stop
  // before them. lower_bound yields the first key not less than the wanted one, hence the equality
  // test.
  auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count);
  auto it = std::lower_bound(sorted.begin(), end, key, [](const T& p, const PairKey& k) { return p.key < k; });
  return it != end && it->key == key ? &*it : nullptr;
}
}  // namespace

void PhysicsWorld::Impl::PairEvents() {
  events.clear();
  nextPairs.clear();
  // An Exit is queued only if both colliders still exist, are active and have a shape; otherwise
  // the pair ends silently.
  auto live = [&](const Ref<Collider>& c) { return c && c->IsActiveAndEnabled() && ShapeOf(c.Get()); };
  for (size_t i = 0; i < nowCount; ++i) {
    const PairNow& pn = now[i];
    const PairPrev* prev = FindPair(pairs, pairs.size(), pn.key);
    bool known = prev != nullptr;
    // When the trigger flag has changed, the pair is closed under its old kind and opened under
    // the new one: OnCollisionExit, then OnTriggerEnter in the same step.
    if (known && prev->trigger != pn.trigger) {
      if (live(prev->lo) && live(prev->hi))
        events.push_back({PairEvent::Exit, prev->trigger, prev->lo, prev->hi, nullptr});
      known = false;
    }
    events.push_back({known ? PairEvent::Stay : PairEvent::Enter, pn.trigger, pn.lo, pn.hi, &pn});
    nextPairs.push_back({pn.key, pn.lo, pn.hi, pn.trigger});
  }
  // Pairs of the last step that are missing from this one have ended.
  for (const PairPrev& pp : pairs)
    if (!FindPair(now, nowCount, pp.key) && live(pp.lo) && live(pp.hi))
      events.push_back({PairEvent::Exit, pp.trigger, pp.lo, pp.hi, nullptr});
  // nextPairs was filled in the order of now, so pairs stays sorted for the next search. Swapping
  // keeps the storage of both.
  pairs.swap(nextPairs);
}

// What one side of the pair is told: the other side, and the contacts as this side sees them.
void PhysicsWorld::Impl::FillCollision(const PairEvent& e, Collider* other, bool loSide, Collision& col) const {
  // col is reused between events, so it is emptied first; a trigger event leaves it that way.
  col.contacts.clear();
  col.impulse = col.relativeVelocity = Vector3::Zero();
  col.collider = nullptr;
  col.gameObject = nullptr;
  col.rigidbody = nullptr;
  if (e.trigger) return;
  col.collider = other;
  col.gameObject = &other->GetGameObject();
  col.rigidbody = other->AttachedRigidbody();
  // Exit events carry no data: the handler learns who the other side was but gets no contacts.
  if (!e.data) return;
  col.contacts.assign(e.data->contacts.begin(), e.data->contacts.end());
  col.impulse = e.data->impulse;
  col.relativeVelocity = e.data->relativeVelocity;
  // The stored data is lo's view. For hi a normal of (0, 1, 0) becomes (0, -1, 0), and this and
  // other change places.
  if (!loSide) {
    for (ContactPoint& cp : col.contacts) {
      cp.normal = -cp.normal;
      std::swap(cp.thisCollider, cp.otherCollider);
    }
    col.impulse = -col.impulse;
    col.relativeVelocity = -col.relativeVelocity;
  }
}

void PhysicsWorld::Impl::Deliver(const PairEvent& e, bool loSide) {
  Collider* self = loSide ? e.lo.Get() : e.hi.Get();
  Collider* other = loSide ? e.hi.Get() : e.lo.Get();
  if (!self || !other) return;
  // Taken from the members for their storage (a handler's query never reaches here again, but
  // a taken buffer keeps that safe anyway).
  Collision col = std::move(delivered);
  std::vector<Ref<Component>> list = std::move(receivers);
  FillCollision(e, other, loSide, col);
  Receivers(self, list);
  for (const Ref<Component>& r : list) {
    Component* comp = r.Get();
    // Asked again for each component, as an earlier handler may have destroyed or disabled it.
    if (!comp || !comp->IsActiveAndEnabled()) continue;
    // The other side may be gone by now (a handler destroyed it at once).
    if (!(loSide ? e.hi : e.lo)) break;
    // The columns are indexed by e.kind, so they must keep the order of PairEvent's kinds.
    static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                      {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
    Scene::RunHook(comp, names[e.trigger ? 1 : 0][e.kind], [&] { CallPairHook(comp, e, *other, col); });
  }
  delivered = std::move(col);
  receivers = std::move(list);
}

void PhysicsWorld::Impl::DeliverJointBreaks(const std::vector<std::pair<Ref<Joint>, float>>& breaks) {
  for (auto& broken : breaks) {
    const Ref<Joint>& ref = broken.first;
    float force = broken.second;
    Joint* j = ref.Get();
    if (!j) continue;
    // A fresh list per joint, so changes made by handlers of an earlier break are seen.
    std::vector<Ref<Component>> comps;
    for (auto& comp : j->GetGameObject().Components()) comps.emplace_back(comp.get());
    for (const Ref<Component>& r : comps)
      if (Component* comp = r.Get(); comp && comp->IsActiveAndEnabled())
        Scene::RunHook(comp, "OnJointBreak", [&] { comp->OnJointBreak(force); });
    // A handler may already have destroyed the joint, so the Ref is asked once more.
    if (Joint* still = ref.Get()) still->GetScene().Destroy(still);
  }
}

}  // namespace tv
