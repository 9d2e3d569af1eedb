#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "flight/config/PlaneConfig.h"
#include "missions/LevelManager.h"
#include "platform/core/Quaternion.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

class FlightHandler;
class LevelDataHandler;
class Material;
class MenuButtonHandler;
struct PlaneInternalData;

// Owns the state of the flight in progress: the flags every in-flight component consults, the
// measured altitudes and timers, the aircraft systems switches; starts and resets a flight,
// supervises it each frame and turns a crash into a failed mission a frame later.
class FlightManager : public Component {
 public:
  enum class CrashTypes { Water = 0, OutOfTime = 1, ShotDown = 2, Other = 3 };
  // Why the flight ended badly, as handed to the level state machine.
  // One set of failure reasons for the whole game: the level state machine's.
  using FailureReasons = LevelManager::FailureReason;

  static inline FlightManager* Instance = nullptr;

  Vector3 CurrentTargetDestination;
  bool IsCrashed = false;
  bool IsControllable = false;
  bool IsInNoFlyZone = false;
  bool IsOverWater = false;
  bool IsOnGround = false;
  bool IsEngineStarted = false;
  bool IsInLandingZone = false;
  int CurFlightStage = 0;
  bool IsDoorLocked = false, IsComsActive = false, IsSeatbeltActive = false;
  bool IsElectricEnabled = false, IsElectricLocked = false, IsBacklightEnabled = false;
  bool IsLandingGearDown = false;
  bool IsDrivingGearForward = false;
  bool HasLeftGround = false;
  bool HasTouchedJoystick = false;
  float FlightSpeed = 0;
  float GroundHitForce = 0;
  bool BonusStarCollected = false;
  float Altitude = 0, PrevAltitude = 0, FixedAltitude = 0, PrevFixedAltitude = 0;
  float TimeOffGround = 0;
  float TotalTimeInLevel = 0;
  float TimeInNoFlyZone = 0;
  bool HasMadeValidLandingTouchDown = false;
  int TotalChainedCrashes = 0;
  bool IsMalfunctionActive = false;
  std::vector<Ref<GameObject>> ActiveSplashEffects;
  float DistanceFromDest = 0;
  int CurExplosionPoolID = 0;
  std::vector<Ref<GameObject>> ExplosionPool;
  bool IsDoubleSpeedActive = false;

  // One flight component per roster aircraft, in roster order.
  std::vector<Ref<FlightHandler>> FlightHandlerList;
  // Multiplies the part damage thresholds: Hard 25, Normal 50, Easy 100.
  float BreakForceMultiplier = 50;
  float NoFlyZoneTime = 10;
  uint32_t GroundLayerMask = 1;
  GlobalPlaneConfig PlaneSettings;
  PhysicsMaterialHandle FakeWheelPhysicsMaterial;
  // Explosion and fire effect, and the water splash (scene templates; may be empty).
  TemplateBuilder FireEffect;
  TemplateBuilder SplashEffect;
  float Angle = 0;
  int MaxExplosionPool = 5;
  // The cockpit's special ability button.
  Ref<MenuButtonHandler> SpecialButtonHandler;
  float TargetAltitude = 0;
  float TimeSinceLastChatter = 0, RandChatterDelay = 0;
  // Far clip of the chase camera for the stored quality level.
  float CameraFarClip = 17500;
  // The loaded mission's objectives (where the flight starts, its goals and waypoints).
  Ref<LevelDataHandler> LoadedLevelHandler;
  // Where a flight with no mission loaded starts (the free test flight).
  Vector3 StartPosition;
  Quaternion StartRotation;
  std::shared_ptr<Material> ActiveWaypointMaterial, InactiveWaypointMaterial, CollectedWaypointMaterial;
  // The last failure handed on (kept for the level state machine and tests).
  std::optional<FailureReasons> LastFailure;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override { BuildExplosionPool(); }
  void OnFrame() override;
  // Fills the pool with stopped copies of the fire effect (once the scene has given it).
  void BuildExplosionPool();
  // Plays the next pooled explosion at a point, parented to `parent`.
  void PlayPooledExplosion(const Vector3& point, Transform* parent);

  // The tuning of the aircraft being flown; the defaults when none is selected.
  const PlaneConfig& GetActivePlaneConfig() const;
  // The flight component of the aircraft being flown, or null.
  FlightHandler* CurrentFlightHandler() const;
  int CurrentPlaneId() const;
  int CurrentTotalEngines() const;
  bool CurrentHasLandingGear() const;
  bool CurrentIsSeaPlane() const;

  void StartLevel();
  void ResetPlane();
  void OnCrashed(CrashTypes CrashReason);
  void ToggleEngine(bool ForceStoppedByScript);
  void SetEngine(bool State, bool Manual);
  void SetLandingGearState(bool State, bool Manual);
  void SetDrivingGearState(bool State);
  void SetDoorState(bool State, bool) { IsDoorLocked = State; }
  void SetSeatbeltState(bool State, bool) { IsSeatbeltActive = State; }
  void SetComsState(bool State) { IsComsActive = State; }
  void SetBacklightState(bool State) { IsBacklightEnabled = State; }
  void SetElectricState(bool State, bool Locked);
  void OnPlaneGrounded();
  void OnPlaneLiftOff();
  void CheckInNoFlyZone();
  void OnEnterNoFlyZone() { IsInNoFlyZone = true; }
  void OnExitNoFlyZone();
  void ToggleDoubleSpeed() { ToggleDoubleSpeed(!IsDoubleSpeedActive); }
  void ToggleDoubleSpeed(bool Force);
  void UpdateTimescaleDoubleSpeed();
  // 10000 for Low, 17500 for Mid, 50000 for High, from the stored setting.
  void QualitySettingsChanged();
  void GivePlayerControl() { IsControllable = true; }
  Vector3 GetStartingPosition() const;
  Quaternion GetStartingRotation() const;
  int GetPublicAltitude() const;
  int GetPublicFixedAltitude() const;
  static float GetFixedDegrees(float Angle);
  float GetRollPercent(float ZRotation, int Direction) const;
  bool IsValidRoll(float ZRotation, int Direction) const;
  bool IsValidPitch(float) const { return true; }
  bool IsValidYaw(float YRotation) const;
  void UpdateDistanceFromDest();
  // Moves the flight out of the landing zone it is in (when the mission moves on to its next goal).
  void LeaveLandingZone();
  // True while the level state machine says a flight is in progress.
  static bool IsIngame();
  // The landing-goal rule: once the aircraft has flown, a touch-down with the gear down is
  // valid; standing still in the zone completes the mission or moves it on to its next goal.
  void LandingGoalReached();
  // Refreshes the cockpit's toggle buttons after a change of flight state.
  static void RefreshCockpitButtons();

 private:
  // The roster's entry for the aircraft being flown, or null.
  const PlaneInternalData* CurrentPlaneData() const;
  Task CrashFailure(CrashTypes reason);
  void HandFailure(FailureReasons reason, bool showScreen);
};

}  // namespace tv
