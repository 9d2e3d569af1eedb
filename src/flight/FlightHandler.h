#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class AudioSource;
class Material;
class ParticleSystem;
class Renderer;
class Collider;
class FlightManager;
class PlanePartHandler;
class Rigidbody;

// Part contacts open with objects of one tag.
struct CollisionTagData {
  std::string TagName;
  int TotalActive = 0;
  CollisionTagData(std::string InTagName, int InTotalActive)
      : TagName(std::move(InTagName)), TotalActive(InTotalActive) {}
};

// Turns pilot input into motion of one aircraft's body: each physics step a target angular
// velocity eased towards, thrust along the nose, lift and sink by weight, damping; each frame
// the ground test, the engine, and the speed and height measures.
class FlightHandler : public Component {
 public:
  float EnginePercent = 0;
  float AntiGravityValue = 0;
  float EngineTarget = 0;
  float PlaneSpeed = 0;
  float FallingSpeed = 0;
  Vector3 PlaneRollValue;
  float AlertCooldown = 0, LowAltitudeTime = 0, TerrainWarnTime = 0, LosingAltitudeWarnTime = 0;
  bool IsTerrainHitAlertActive = false, IsLowAltitudeAlertActive = false, IsHighAltitudeAlertActive = false;
  bool IsLosingAltitudeAlertActive = false;
  bool IsStalled = false;
  bool IsBraking = false;
  bool SpecialEnabled = false;
  bool SpecialLocked = false;
  Vector3 ForceDirection;
  float PlayerRollInput = 0, PlayerPitchInput = 0;

  Ref<Rigidbody> SelfRigidbody;
  Ref<GameObject> CenterOfMassTransform;
  std::vector<Ref<Collider>> WheelMeshColliders;
  std::vector<Ref<GameObject>> AlternativeColliderTransforms;
  std::vector<Ref<Collider>> WheelCollisions;
  std::vector<Ref<GameObject>> ExtraCameraAngles;
  float CameraXAdjust = 0, CameraYAdjust = 0, CameraZAdjust = 0;
  Ref<AudioSource> WindSource, EngineSource;
  Ref<Renderer> LeftTrail, RightTrail;
  std::shared_ptr<Material> TrailMaterial;
  Ref<ParticleSystem> Special_SmokeTrail;
  Ref<ParticleSystem> EngineMalfunctionFire;
  RaycastHit GroundHit;
  Ref<FlightManager> FM;
  bool SpecialIsToggle = true;
  Ref<PlanePartHandler> SelfPlanePartHandler;
  Vector3 PrevForceDirection, PrevVelocity, PrevAngVelocity;
  float PrevPlaneSpeed = 0;
  Vector3 PrevPlanePosition;
  Vector2 PlayerInput;
  std::vector<CollisionTagData> PartCollisions, PartCollisionsStay;
  // The loops' volumes (0..1), kept here too so they read the same without audio sources.
  float EngineVolume = 0;
  float WindVolume = 0;

  void ResetPlane();
  void StartLevel();
  void ResetPlaneUnfreeze();
  void DebugUnfreezePlane();
  void SetPlanePosition(const Vector3& position, const Quaternion& rotation);
  float GetPitchDegrees() const;
  float GetRollDegrees() const;
  void RestorePreviousForces();

  // The pull-up, terrain-ahead and rapid-descent warnings, once a frame while controllable.
  void AltitudeAlertCheck();

  void ToggleSpecial();
  void ToggleSpecial(bool Force) {
    if (SpecialEnabled != Force) ToggleSpecial();
  }
  bool PlaneHasSpecial() const;
  void UpdateEngineSFXState();
  // Starts or stops the malfunction fire to match the flight controller.
  void SyncMalfunctionFire();

  bool CheckPlaneGrounded();
  void MonitorWheelForce(bool GroundedLastFrame);
  void WheelCollisionEnter(GameObject* CollisionObj);
  void WheelCollisionStay(GameObject* CollisionObj);
  void WheelCollisionExit(GameObject*) {}
  void PlaneCollisionEnter(GameObject* CollisionObj, const Vector3& ImpactPoint, const Vector3& Impulse, bool WeakPart);
  void PlaneCollisionStay(GameObject* CollisionObj, bool WeakPart);
  void PlaneCollisionExit(GameObject* CollisionObj, bool WeakPart);
  void PlanePartCollisionEnter(GameObject* CollisionObj, const Vector3& ImpactPoint, const Vector3& Impulse,
                               bool WeakPart);
  void PlanePartCollisionStay(GameObject* CollisionObj, bool WeakPart);
  void PlanePartCollisionExit(GameObject* CollisionObj, bool WeakPart);
  static bool GetPartActiveCollision(const std::string& Tag, const std::vector<CollisionTagData>& DataList);
  static int GetPartActiveCollisionCount(const std::string& Tag, const std::vector<CollisionTagData>& DataList);
  static void PartActiveCollisionCountChange(const std::string& Tag, int Amount,
                                             std::vector<CollisionTagData>& DataList);
  static void PartActiveCollisionRemove(const std::string& Tag, std::vector<CollisionTagData>& DataList);

  void OnCreate() override;
  void OnActivate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  FlightManager* Manager();
  void UpdateEngineTarget();
  void UpdateEngineOutput();
  void MeasureSpeed();
  void MeasureAltitude();
  bool IsTerrainAhead();
  void TerrainAlertCheck(float dt);
  void DescentAlertCheck(float dt, int altimeter);
  void SpecialLockRule();
  // The seaplane's floats skim water: the tank fills by the wheel slots times the frame time.
  void CollectWaterFromFloats();
  void Rotations(float dt);
  void AntiTunnelling();
  void LiftStep();
  void DampingStep();
  Task EngineFade(bool wanted);
  void ApplyEngineVolume();
  TaskHandle engineFade_;
  bool hasEngineFade_ = false;
  bool warnedNoGroundProbes_ = false;
};

}  // namespace tv
