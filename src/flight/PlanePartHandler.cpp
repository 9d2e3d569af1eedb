/*
 * Keeps the aircraft's parts: records their authored state, breaks them off, repairs them and
 * turns collisions into damage. PlanePartHandler::Initialize must run first, as it stores the
 * poses and components that the later calls use. A hit goes from PlanePartCollisionHandler through
 * PartDamage to OnPartBreak, which gives the part a body of its own, lets a task release it and
 * updates the total mass. InstantRepair undoes this by resetting each part to its recorded state.
 * The collision handler sits on the root part and works with the flight handlers it last cached.
 */
#include "flight/PlanePartHandler.h"

#include <array>

#include "flight/FlapController.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/LandingGearHandler.h"
#include "flight/PartDamage.h"
#include "flight/PropellerController.h"
#include "flight/ThrottleStateHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "ui/MessageLogManager.h"
#include "ui/SoundManager.h"

namespace tv {

// ---------------------------------------------------------------------------------------------
// PartWaterDrag

void PartWaterDrag::OnCreate() {
  // The body's own drag values are remembered here, since OnFrame overwrites them in water and
  // Reset has to put them back.
  if (!SelfRigidbody) SelfRigidbody = GetComponent<Rigidbody>();
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    DefaultDrag = rb->Drag();
    DefaultAngularDrag = rb->AngularDrag();
  }
}

void PartWaterDrag::OnFrame() {
  if (!IsInWater) return;
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    // Written again each frame while in water, so a drag set elsewhere in the meantime does not
    // last.
    rb->SetDrag(1.5f);
    rb->SetAngularDrag(1.3f);
  }
}

void PartWaterDrag::Reset() {
  // The flag has to drop too, or the next OnFrame would bring the water drag back. A repair calls
  // this as well, so an aircraft reset while in water starts with its normal drag.
  IsInWater = false;
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    rb->SetDrag(DefaultDrag);
    rb->SetAngularDrag(DefaultAngularDrag);
  }
}

void PartWaterDrag::OnTriggerEnter(Collider& other) {
  if (other.GetGameObject().HasTag("Water")) IsInWater = true;
}

void PartWaterDrag::OnTriggerExit(Collider& other) {
  if (other.GetGameObject().HasTag("Water")) Reset();
}

// ---------------------------------------------------------------------------------------------
// PartData

void PartData::InitializePart(GameObject* root, int engineId) {
  // Runs once per part. A second run could record the pose of a part that has already moved or
  // broken off, and every later repair would then return it there.
  GameObject* part = Part.Get();
  if (!part || HasPartInitialized) return;
  HasPartInitialized = true;
  Transform& t = part->GetTransform();
  DefaultLocalPos = t.LocalPosition();
  DefaultLocalRot = t.LocalRotation();
  IsRootPart = part == root;
  // Each of these may be null; the later calls test them, so a part simply skips what it does not
  // have.
  SelfPropeller = part->GetComponent<PropellerController>();
  SelfFlap = part->GetComponent<FlapController>();
  SelfGearHandler = part->GetComponent<LandingGearHandler>();
  SelfCollider = part->GetComponent<Collider>();
  if (IsRootPart) {
    SelfRigidbody = part->GetComponent<Rigidbody>();
    if (SelfRigidbody) {
      PartWaterDrag* drag = part->GetComponent<PartWaterDrag>();
      SelfWaterDrag = drag ? drag : part->AddComponent<PartWaterDrag>();
    } else {
      Log::Error("The root part of this plane does not have a rigidbody!");
    }
  } else {
    // Remembered because BreakPart clears the parent, and a repair has to hang the part back where
    // it was.
    AttachedParent = t.Parent() ? &t.Parent()->GetGameObject() : nullptr;
  }
  if (engineId >= 0) {
    // Only a part with an engine number gets an exhaust, which is what makes UpdatePart pass over
    // the others.
    SelfParticleSystem = part->GetComponentInChildren<ParticleSystem>(true);
    EngineTurbineID = engineId;
  }
  if (IsRootPart) {
    PlanePartCollisionHandler* h = part->GetComponent<PlanePartCollisionHandler>();
    // The handler is shared through a static, so the root part initialized last is the one whose
    // handler is active.
    PlanePartHandler::ActiveCollisionHandler = h ? h : part->AddComponent<PlanePartCollisionHandler>();
  }
  // Leaves the root kinematic and without gravity; the aircraft hangs still until UnfreezePlane.
  ResetDefaults(false);
}

void PartData::ResetDefaults(bool autoUnfreeze) {
  GameObject* part = Part.Get();
  // A part that was never initialized has no recorded pose to go back to.
  if (!part || !HasPartInitialized) return;
  IsPartBroken = false;
  CurrentScriptedExplosionAmount = 0;
  Transform& t = part->GetTransform();
  if (!IsRootPart) {
    // BrokenBody holds only a body that BreakPart added. A part that came with its own body, such
    // as one held by a joint, keeps it through the repair.
    if (Rigidbody* body = BrokenBody.Get()) part->GetScene().Destroy(body);
    BrokenBody.Reset();
    if (GameObject* parent = AttachedParent.Get()) t.SetParent(&parent->GetTransform(), false);
  }
  // Must follow the SetParent above, because the recorded pose is relative to the original parent.
  t.SetLocalPose(DefaultLocalPos, DefaultLocalRot);
  if (IsRootPart) {
    if (Rigidbody* rb = SelfRigidbody.Get()) {
      rb->SetVelocity({});
      rb->SetAngularVelocity({});
      // With autoUnfreeze false the root is held in place; with true it is free to fall at once.
      rb->SetIsKinematic(!autoUnfreeze);
      rb->SetUseGravity(autoUnfreeze);
    }
    if (PartWaterDrag* drag = SelfWaterDrag.Get()) drag->Reset();
  }
  if (PropellerController* p = SelfPropeller.Get()) p->ResetPropeller();
  if (FlapController* f = SelfFlap.Get()) f->ResetFlap();
  // This resets the fold amounts only, which matches the leg because its extended pose was
  // restored above.
  if (LandingGearHandler* gear = SelfGearHandler.Get()) gear->ResetLandingGear();
  if (IsRootPart && PlanePartHandler::ActiveCollisionHandler)
    PlanePartHandler::ActiveCollisionHandler->ResetCollisionHandler();
}

Rigidbody* PartData::BreakPart() {
  GameObject* part = Part.Get();
  // The root carries the rest of the aircraft and never comes off; the caller gets null and has no
  // body to release.
  if (!part || IsRootPart) return nullptr;
  IsPartBroken = true;
  if (PropellerController* p = SelfPropeller.Get()) p->PartBroken();
  if (FlapController* f = SelfFlap.Get()) f->PartBroken();
  if (LandingGearHandler* gear = SelfGearHandler.Get()) gear->PartBroken();
  // A part held by a joint already has its own body; it goes on with that one.
  Rigidbody* body = part->GetComponent<Rigidbody>();
  // On a second call the body from the first is found, so no other is added and BrokenBody still
  // points to it.
  const bool added = body == nullptr;
  if (added) {
    body = part->AddComponent<Rigidbody>();
    body->SetMass(10);
  }
  // Held still for now: UnfreezeBrokenPart releases it after the next physics step. Code that
  // calls BreakPart directly has to release the body itself.
  body->SetIsKinematic(true);
  body->SetUseGravity(true);
  body->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  body->SetConstraints(Rigidbody::None);
  // UnfreezeBrokenPart sets this back to discrete half a second after the release.
  body->SetCollisionDetection(Rigidbody::CollisionDetectionModes::Continuous);
  body->SetDrag(0);
  body->SetAngularDrag(0);
  part->GetTransform().SetParent(nullptr, true);
  if (added) BrokenBody = body;
  return body;
}

Vector3 PartData::DirToTransformDirection(PartAxes::Dir dir) const {
  GameObject* part = Part.Get();
  if (!part) return {};
  const Transform& t = part->GetTransform();
  switch (dir) {
    case PartAxes::Dir::Forward: return t.Forward();
    case PartAxes::Dir::Right: return t.Right();
    case PartAxes::Dir::Backward: return -t.Forward();
    case PartAxes::Dir::Left: return -t.Right();
    case PartAxes::Dir::Up: return t.Up();
    case PartAxes::Dir::Down: return -t.Up();
  }
  return {};
}

void PartData::SetExplodeAmount(float value) {
  GameObject* part = Part.Get();
  if (!part) return;
  // The offset is measured from the recorded position, not the current one, so repeated calls do
  // not add up and 0 puts the part back.
  CurrentScriptedExplosionAmount = value;
  part->GetTransform().SetLocalPosition(DefaultLocalPos + DirToTransformDirection(PartMovementAxis) * value);
}

void PartData::UnfreezePlane() {
  // The other parts are passed over, so PlanePartHandler can call this on the whole list.
  if (!IsRootPart) return;
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
  }
}

void PartData::SetLandingGear(bool down) {
  if (LandingGearHandler* gear = SelfGearHandler.Get()) {
    if (down)
      gear->UnFoldLandingGear();
    else
      gear->FoldLandingGear();
  }
}

void PartData::UpdatePart() {
  ParticleSystem* exhaust = SelfParticleSystem.Get();
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  FlightManager* fm = FlightManager::Instance;
  TV_ERR_FAIL_COND_MSG(!levers || !fm, "PartData: no ThrottleStateHandler or FlightManager for the exhaust");
  if (!exhaust) return;  // a part without an exhaust
  FlightHandler* fh = fm->CurrentFlightHandler();
  // Without a flight handler, or before the engines are started, the engine counts as being at 0
  // and the exhaust goes off below.
  const float e = (fh && fm->IsEngineStarted) ? fh->EnginePercent : 0.0f;
  const int engines = fm->CurrentTotalEngines();
  using T = ThrottleStateHandler::ThrottleType;
  // The lower half of the engine numbers follows the left lever and the rest the right. With 4
  // engines, 0 and 1 are left, 2 and 3 right; with 3 engines, only 0 is left. A single engine
  // reads the left lever.
  const T side = engines <= 1 ? T::Left : (EngineTurbineID >= engines / 2 ? T::Right : T::Left);
  const float lever = levers->GetThrottle(side);
  if (e <= 0 || lever <= 0) {
    // Only the emission is switched off; the system is not stopped, so it can resume without a new
    // Play.
    exhaust->Emission.Enabled = false;
    return;
  }
  exhaust->Emission.Enabled = true;
  if (!exhaust->IsPlaying()) exhaust->Play();
  // The flame grows with both values: an engine at 0.8 and a lever at 0.5 give a lifetime of 0.7.
  exhaust->StartLifetime = e * lever * 1.75f;
}

// ---------------------------------------------------------------------------------------------
// PartStorage

PartData& PartStorage::Slot(int i) {
  // Lists the named parts as member pointers so that they can be visited by index. A new named
  // part needs an entry here and a matching SlotCount, or GetPart will not find it. The index must
  // lie between 0 and SlotCount - 1.
  static constexpr std::array<PartData PartStorage::*, SlotCount> slots = {
      &PartStorage::BodyFront,          &PartStorage::BodyMiddle,
      &PartStorage::BodyRear,           &PartStorage::WingRight,
      &PartStorage::WingLeft,           &PartStorage::WingInnerFlapRight,
      &PartStorage::WingInnerFlapLeft,  &PartStorage::WingMiddleFlapRight,
      &PartStorage::WingMiddleFlapLeft, &PartStorage::WingOuterFlapRight,
      &PartStorage::WingOuterFlapLeft,  &PartStorage::TailWingRight,
      &PartStorage::TailWingLeft,       &PartStorage::TailWingRear,
      &PartStorage::TailWingFlapRight,  &PartStorage::TailWingFlapLeft,
      &PartStorage::TailWingFlapRear,   &PartStorage::LandingGearLeft,
      &PartStorage::LandingGearRight,   &PartStorage::LandingGearFront,
      &PartStorage::LandingGearLeft2,   &PartStorage::LandingGearRight2,
      &PartStorage::LandingGearLeft3,   &PartStorage::LandingGearRight3,
      &PartStorage::LandingGearLeft4,   &PartStorage::LandingGearRight4,
      &PartStorage::WindowsFront,       &PartStorage::WindowsRear,
      &PartStorage::FlightStickRight,   &PartStorage::FlightStickLeft,
      &PartStorage::Propeller,          &PartStorage::Propeller2,
      &PartStorage::Propeller3,         &PartStorage::Propeller4,
  };
  return this->*slots[i];
}

PartData* PartStorage::GetPart(const GameObject* obj) {
  // An empty slot also has a null Part, so without this check a null object would match the first
  // empty slot.
  if (!obj) return nullptr;
  for (int i = 0; i < SlotCount; ++i)
    if (Slot(i).Part.Get() == obj) return &Slot(i);
  // Engines and other parts live in lists of their own, outside the slot table. The result points
  // into the storage itself, so changes made through it are kept.
  for (PartData& p : EngineTurbine)
    if (p.Part.Get() == obj) return &p;
  for (PartData& p : OtherMisc)
    if (p.Part.Get() == obj) return &p;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// PlanePartHandler

void PlanePartHandler::Initialize() {
  // Later calls do nothing, which keeps the recorded poses as they were at the first one.
  if (HasInitialized) return;
  GameObject* root = RootPart.Get();
  PlaneParts.ForEach([&](PartData& p, int engine) { p.InitializePart(root, engine); });
  HasInitialized = true;
  // Comes after the parts are set up, since the sum skips the root by its IsRootPart flag.
  RecomputeMass();
}

void PlanePartHandler::RecomputeMass() {
  // The attached parts without bodies of their own are part of the root's compound; parts
  // held on by joints bring their own bodies. Parts that broke off no longer count.
  GameObject* root = RootPart.Get();
  Rigidbody* rootBody = root ? root->GetComponent<Rigidbody>() : nullptr;
  float total = 0;
  PlaneParts.ForEach([&](PartData& p, int) {
    GameObject* part = p.Part.Get();
    if (!part || p.IsPartBroken || p.IsRootPart) return;
    if (Rigidbody* rb = part->GetComponent<Rigidbody>(); rb && rb != rootBody) total += rb->Mass();
  });
  // The root's body is added once, here. A root of 1200 with a jointed part of 40 gives 1240, and
  // 1200 again after that part breaks off.
  if (rootBody) total += rootBody->Mass();
  TotalRigidbodyMass = total;
}

bool PlanePartHandler::IsPartBroken(const GameObject* part) {
  PartData* p = PlaneParts.GetPart(part);
  return p && p->IsPartBroken;
}

Rigidbody* PlanePartHandler::OnPartBreak(GameObject* part) {
  PartData* p = PlaneParts.GetPart(part);
  // An object that is not one of this aircraft's parts is ignored.
  if (!p) return nullptr;
  Rigidbody* body = p->BreakPart();
  if (body) StartTask(UnfreezeBrokenPart(body));
  // BreakPart has marked the part as broken by now, so its mass drops out of the sum.
  RecomputeMass();
  // Losing the middle or rear body or either main wing is a crash in itself, however small the
  // impulse. The check does not depend on body, so it also holds when one of these is the root and
  // BreakPart returned null.
  if (p == &PlaneParts.BodyMiddle || p == &PlaneParts.BodyRear || p == &PlaneParts.WingLeft ||
      p == &PlaneParts.WingRight) {
    if (FlightManager::Instance) FlightManager::Instance->OnCrashed(FlightManager::CrashTypes::Other);
  }
  return body;
}

// Lets a broken part go in two stages: one physics step held still, then half a second of free
// movement with continuous collision detection before the change to discrete. It takes a Ref
// because a repair may destroy the body during either wait, so the reference is looked up again
// after each.
Task PlanePartHandler::UnfreezeBrokenPart(Ref<Rigidbody> body) {
  co_await PhysicsStep{};
  if (Rigidbody* rb = body.Get()) rb->SetIsKinematic(false);
  co_await WaitSeconds{0.5};
  if (Rigidbody* rb = body.Get()) rb->SetCollisionDetection(Rigidbody::CollisionDetectionModes::Discrete);
}

void PlanePartHandler::InstantRepair() {
  // Before Initialize there are no recorded poses to restore.
  if (!HasInitialized) return;
  Physics::SetGravity({0, -9.81f, 0});
  // Passing false leaves the aircraft frozen after the repair; UnfreezePlane has to be called
  // before it can fly.
  PlaneParts.ForEach([](PartData& p, int) { p.ResetDefaults(false); });
  // The broken flags are cleared by now, so jointed parts count towards the mass again.
  RecomputeMass();
}

void PlanePartHandler::OnFrame() {
  // The exhausts need updating only during a flight.
  if (!FlightManager::IsIngame()) return;
  PlaneParts.ForEach([](PartData& p, int) { p.UpdatePart(); });
}

void PlanePartHandler::UnfreezePlane() {
  PlaneParts.ForEach([](PartData& p, int) { p.UnfreezePlane(); });
}

void PlanePartHandler::SetLandingGear(bool down) {
  // Goes to all parts; those without a gear handler ignore it. Legs that wait for others sort out
  // their order in StepFold.
  PlaneParts.ForEach([down](PartData& p, int) { p.SetLandingGear(down); });
}

void PlanePartHandler::SetExplodeAmount(float value) {
  PlaneParts.ForEach([value](PartData& p, int) { p.SetExplodeAmount(value); });
}

// ---------------------------------------------------------------------------------------------
// PlanePartCollisionHandler

void PlanePartCollisionHandler::OnDestroy() {
  // A newer aircraft may already have put its own handler here, and that one must stay.
  if (PlanePartHandler::ActiveCollisionHandler == this) PlanePartHandler::ActiveCollisionHandler = nullptr;
}

void PlanePartCollisionHandler::ResetCollisionHandler() {
  // With no plane chosen or no manager, the handlers cached earlier are kept.
  if (!PlaneManager::Instance || PlaneManager::Instance->CurrentPlane < 0 || !FlightManager::Instance) return;
  FlightHandler* fh = FlightManager::Instance->CurrentFlightHandler();
  CachedCurrentHandler = fh;
  // The collision callbacks use these cached references, so this has to run again when the current
  // flight handler changes. PartData::ResetDefaults does so for the root part.
  CachedCurrentPartHandler = fh ? fh->SelfPlanePartHandler.Get() : nullptr;
}

void PlanePartCollisionHandler::ApplyImpact(GameObject* part, GameObject* other, const Vector3& point,
                                            const Vector3& impulse) {
  PlanePartHandler* parts = CachedCurrentPartHandler.Get();
  FlightHandler* fh = CachedCurrentHandler.Get();
  FlightManager* fm = FlightManager::Instance;
  TV_ERR_FAIL_COND_MSG(!fm, "PlanePartCollisionHandler: no FlightManager for the impact");
  if (!part) return;
  // A part that has come off no longer counts as the aircraft, so its later hits neither reach the
  // flight handler nor break it twice.
  if (parts && parts->IsPartBroken(part)) return;
  // The flight handler hears of the hit before Damage can report a crash or remove the part.
  // Without a flight handler the damage is still worked out.
  if (fh) fh->PlanePartCollisionEnter(other, point, impulse, part->HasTag("WeakPart"));
  Damage(part, point, impulse);
}

void PlanePartCollisionHandler::ApplyLastingImpact(GameObject* part, const Vector3& point, const Vector3& impulse) {
  FlightManager* fm = FlightManager::Instance;
  // Unlike a fresh impact, lasting contact does nothing after a crash, so a wreck lying on the
  // ground is not broken up further by its own weight.
  if (!part || !fm || fm->IsCrashed) return;
  if (PlanePartHandler* parts = CachedCurrentPartHandler.Get(); parts && parts->IsPartBroken(part)) return;
  Damage(part, point, impulse);
}

void PlanePartCollisionHandler::Damage(GameObject* part, const Vector3& point, const Vector3& impulse) {
  // Both callers have checked part and the FlightManager, which are used here without another
  // test.
  PlanePartHandler* parts = CachedCurrentPartHandler.Get();
  FlightHandler* fh = CachedCurrentHandler.Get();
  FlightManager* fm = FlightManager::Instance;
  const bool weak = part->HasTag("WeakPart");
  const float m = impulse.Magnitude();
  // The limits are taken before OnCrashed is called, so the hit that causes the crash is judged by
  // the limits of an intact aircraft. With a multiplier of 1, an impulse of 8000 breaks an
  // ordinary part off but does not explode it.
  auto outcome = PartDamage::Decide(m, PartDamage::For(fm->BreakForceMultiplier, fm->IsCrashed), weak,
                                    part->HasTag("UnbreakablePart"));
  if (outcome.Crash) fm->OnCrashed(FlightManager::CrashTypes::Other);
  if (outcome.LogSeparation)
    MessageLogManager::Post(std::string(PartDamage::SeparationMessage(part->Name())),
                            MessageLogManager::MessageType::Critical, false);
  if (!outcome.Break) return;
  if (parts) parts->OnPartBreak(part);
  // Read after OnCrashed and OnPartBreak, so a change they make to these flags already counts for
  // this hit.
  if ((fm->IsCrashed || !fm->IsControllable) && fh) {
    if (Rigidbody* rb = fh->SelfRigidbody.Get()) {
      // The push grows with the hit: an impulse of 8000 gives an explosion force of 4000 within a
      // radius of 30.
      rb->AddExplosionForce(m * 0.5f, point, 30);
      rb->AddForce(fh->ForceDirection - impulse, ForceMode::Impulse);
    }
  }
  if (outcome.Explode) {
    // An explosion comes only with a part that broke off, because of the return above.
    fm->PlayPooledExplosion(point, &GetTransform());
    if (SoundManager::Instance) {
      static constexpr SoundManager::SoundList booms[] = {SoundManager::SoundList::Explosion1,
                                                          SoundManager::SoundList::Explosion2,
                                                          SoundManager::SoundList::Explosion3};
      // The range has to match the number of entries in booms.
      SoundManager::Instance->PlaySound(booms[Random::Shared().Range(0, 3)], 1, 1, false);
    }
  }
}

void PlanePartCollisionHandler::OnCollisionEnter(const Collision& c) {
  // The root's body carries the colliders of many parts, so the first contact's own collider tells
  // which part was hit. The whole impulse is put down to that part, even if others touched too.
  if (c.contacts.empty() || !c.contacts[0].thisCollider) return;
  ApplyImpact(&c.contacts[0].thisCollider->GetGameObject(), c.gameObject, c.contacts[0].point, c.impulse);
}

void PlanePartCollisionHandler::OnCollisionStay(const Collision& c) {
  FlightHandler* fh = CachedCurrentHandler.Get();
  if (!fh || c.contacts.empty() || !c.contacts[0].thisCollider) return;
  GameObject* part = &c.contacts[0].thisCollider->GetGameObject();
  // Checked here as well as in ApplyLastingImpact, because the flight handler must not hear of
  // contact by a part that has come off.
  if (PlanePartHandler* parts = CachedCurrentPartHandler.Get(); parts && parts->IsPartBroken(part)) return;
  fh->PlanePartCollisionStay(c.gameObject, part->HasTag("WeakPart"));
  ApplyLastingImpact(part, c.contacts[0].point, c.impulse);
}

void PlanePartCollisionHandler::OnCollisionExit(const Collision& c) {
  FlightHandler* fh = CachedCurrentHandler.Get();
  if (!fh || !c.gameObject) return;
  bool weak = false;
  // An ending collision may have no contacts left. The exit is still reported, with the part taken
  // as not weak.
  if (!c.contacts.empty() && c.contacts[0].thisCollider)
    weak = c.contacts[0].thisCollider->GetGameObject().HasTag("WeakPart");
  fh->PlanePartCollisionExit(c.gameObject, weak);
}

void PlanePartCollisionHandler::OnTriggerEnter(Collider& other) {
  // A trigger has no impulse, so the flight handler is told with zero vectors and Damage is not
  // called: flying through a trigger cannot break a part.
  if (FlightHandler* fh = CachedCurrentHandler.Get())
    fh->PlanePartCollisionEnter(&other.GetGameObject(), {}, {}, false);
}

void PlanePartCollisionHandler::OnTriggerStay(Collider& other) {
  if (FlightHandler* fh = CachedCurrentHandler.Get()) fh->PlanePartCollisionStay(&other.GetGameObject(), false);
}

void PlanePartCollisionHandler::OnTriggerExit(Collider& other) {
  if (FlightHandler* fh = CachedCurrentHandler.Get()) fh->PlanePartCollisionExit(&other.GetGameObject(), false);
}

}  // namespace tv
