#pragma once
#include <string_view>
#include <vector>

#include "flight/PartAxes.h"
#include "platform/core/Quaternion.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Collider;
class FlapController;
class FlightHandler;
class LandingGearHandler;
class PlanePartCollisionHandler;
class PropellerController;
class PlanePartHandler;
class ParticleSystem;
class Rigidbody;

// Follows the flight's water volumes: a body in water drags hard once control is gone.
class PartWaterDrag : public Component {
 public:
  bool IsInWater = true;
  Ref<Rigidbody> SelfRigidbody;
  float DefaultDrag = 0, DefaultAngularDrag = 0;
  void Reset();
  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

// One breakable part of an aircraft.
struct PartData {
  bool IsPartBroken = false;
  Ref<PropellerController> SelfPropeller;
  Ref<FlapController> SelfFlap;
  Ref<LandingGearHandler> SelfGearHandler;
  Ref<PartWaterDrag> SelfWaterDrag;
  Ref<Collider> SelfCollider;
  Ref<ParticleSystem> SelfParticleSystem;
  int EngineTurbineID = 0;
  Ref<GameObject> Part;
  bool IsRootPart = false;
  Ref<GameObject> AttachedParent;
  Ref<Rigidbody> SelfRigidbody;
  Vector3 DefaultLocalPos;
  Quaternion DefaultLocalRot;
  PartAxes::Axis RotationAxis = PartAxes::Axis::None;
  PartAxes::Dir PartMovementAxis = PartAxes::Dir::Forward;
  float CurrentScriptedExplosionAmount = 0;
  bool HasPartInitialized = false;
  // The body given to the part when it broke off.
  Ref<Rigidbody> BrokenBody;

  void InitializePart(GameObject* RootPart, int inEngineTurbineID);
  void ResetDefaults(bool AutoUnfreeze);
  // Detaches the part as a loose body; the root never breaks (null).
  Rigidbody* BreakPart();
  void SetExplodeAmount(float Value);
  Vector3 DirToTransformDirection(PartAxes::Dir InputDir) const;
  void UnfreezePlane();
  void SetLandingGear(bool IsDown);
  // Engine exhaust follows the engine output and its lever.
  void UpdatePart();
};

// The named part slots of an aircraft, in lookup and fan-out order.
struct PartStorage {
  PartData BodyFront, BodyMiddle, BodyRear, WingRight, WingLeft;
  PartData WingInnerFlapRight, WingInnerFlapLeft, WingMiddleFlapRight, WingMiddleFlapLeft;
  PartData WingOuterFlapRight, WingOuterFlapLeft;
  PartData TailWingRight, TailWingLeft, TailWingRear, TailWingFlapRight, TailWingFlapLeft, TailWingFlapRear;
  PartData LandingGearLeft, LandingGearRight, LandingGearFront, LandingGearLeft2, LandingGearRight2;
  PartData LandingGearLeft3, LandingGearRight3, LandingGearLeft4, LandingGearRight4;
  PartData WindowsFront, WindowsRear, FlightStickRight, FlightStickLeft;
  PartData Propeller, Propeller2, Propeller3, Propeller4;
  std::vector<PartData> EngineTurbine;
  std::vector<PartData> OtherMisc;

  static constexpr int SlotCount = 34;
  PartData& Slot(int i);
  // The first part, in storage order, whose node is CompareObj.
  PartData* GetPart(const GameObject* CompareObj);
  template <class F>
  void ForEach(F&& f) {
    for (int i = 0; i < SlotCount; ++i) f(Slot(i), -1);
    int idx = 0;
    for (PartData& p : EngineTurbine) f(p, idx++);
    for (PartData& p : OtherMisc) f(p, static_cast<int>(EngineTurbine.size()) - 1);
  }
};

// Owns an aircraft's part tree: initialises, repairs, breaks and folds it.
class PlanePartHandler : public Component {
 public:
  using Axis = PartAxes::Axis;
  using Dir = PartAxes::Dir;

  // The aircraft's mass for the lift: the sum of its bodies still attached.
  float TotalRigidbodyMass = 0;
  static inline PlanePartCollisionHandler* ActiveCollisionHandler = nullptr;
  PartStorage PlaneParts;
  Ref<GameObject> RootPart;
  bool HasInitialized = false;

  bool IsPartBroken(const GameObject* Part);
  Rigidbody* OnPartBreak(GameObject* Part);
  void InstantRepair();
  void UnfreezePlane();
  void SetLandingGear(bool IsDown);
  void SetExplodeAmount(float Value);
  void Initialize();
  void RecomputeMass();

  void OnFirstFrame() override { Initialize(); }
  void OnFrame() override;

 private:
  Task UnfreezeBrokenPart(Ref<Rigidbody> body);
};

// On the root part: receives every contact of the aircraft's colliders, applies the damage
// rules and forwards them to the flight's contact routing.
class PlanePartCollisionHandler : public Component {
 public:
  Ref<FlightHandler> CachedCurrentHandler;
  Ref<PlanePartHandler> CachedCurrentPartHandler;
  void ResetCollisionHandler();
  // The damage rules for one beginning contact on a part (exposed for tests).
  void ApplyImpact(GameObject* part, GameObject* other, const Vector3& point, const Vector3& impulse);
  // The same rules for a step of a contact that began earlier: a contact can begin with a graze
  // and take the real blow in a later step. Only until the crash, so a wreck does not go on
  // breaking and exploding while it slides.
  void ApplyLastingImpact(GameObject* part, const Vector3& point, const Vector3& impulse);
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;
  void OnCollisionExit(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDestroy() override;

 private:
  void Damage(GameObject* part, const Vector3& point, const Vector3& impulse);
};

}  // namespace tv
