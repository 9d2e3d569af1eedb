/*
 * Flies the aircraft: it turns throttle and stick into motion of the body, measures speed and
 * height, and handles ground contact, specials and engine sound. OnFrame updates contact and
 * engine output and then measures; OnPhysicsStep uses those values for rotation, lift, damping and
 * thrust. Shared flags such as IsControllable and IsOnGround live in the FlightManager, and the
 * arithmetic in FlightModel and EngineModel. Contacts reported by the parts are merged by tag
 * before they take effect. ResetPlane parks the aircraft, and StartLevel must follow to release
 * it.
 */
#include "flight/FlightHandler.h"

#include <cmath>

#include "flight/AccelerometerManager.h"
#include "flight/EngineModel.h"
#include "flight/FlightManager.h"
#include "flight/FlightModel.h"
#include "flight/InputManager.h"
#include "flight/PlanePartHandler.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/CollectableHandler.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/WaterSprayerManager.h"
#include "missions/WaypointHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MessageLogManager.h"
#include "ui/RespawnButtonManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {
// A scene without a throttle handler reads as levers at 0.
float Throttle(ThrottleStateHandler::ThrottleType t) {
  return ThrottleStateHandler::Instance ? ThrottleStateHandler::Instance->GetThrottle(t) : 0.0f;
}
}  // namespace

// Looks the manager up on first use and keeps it, so callers work even if the aircraft was
// activated before the manager had set its Instance. The result can still be null.
FlightManager* FlightHandler::Manager() {
  if (!FM) FM = FlightManager::Instance;
  return FM.Get();
}

void FlightHandler::OnCreate() {
  SpecialIsToggle = true;
  if (!SelfRigidbody) SelfRigidbody = GetComponent<Rigidbody>();
  if (!SelfPlanePartHandler) SelfPlanePartHandler = GetComponent<PlanePartHandler>();
}

// Activation parks the aircraft, so one that is switched on again starts without speed, alerts or
// contacts from its last use.
void FlightHandler::OnActivate() {
  Manager();
  ResetPlane();
}

void FlightHandler::OnFirstFrame() { FM = FlightManager::Instance; }

bool FlightHandler::PlaneHasSpecial() const {
  return EngineModel::PlaneHasSpecial(PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1);
}

float FlightHandler::GetPitchDegrees() const { return FlightModel::FixedDegrees(GetTransform().LocalEulerAngles().x); }
float FlightHandler::GetRollDegrees() const { return FlightModel::FixedDegrees(GetTransform().LocalEulerAngles().z); }

// ---------------------------------------------------------------------------------------------
// Lifecycle

void FlightHandler::ResetPlane() {
  Manager();
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    // The body stays frozen from here until StartLevel lifts the constraints.
    rb->SetConstraints(Rigidbody::FreezeAll);
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
  // Zero tells AntiTunnelling that there is no previous position. Otherwise the jump back to the
  // start would be tested as a flown path, and ground in between would send the aircraft back.
  PrevPlanePosition = {};
  FallingSpeed = EnginePercent = AntiGravityValue = EngineTarget = PlaneSpeed = 0;
  AlertCooldown = LowAltitudeTime = TerrainWarnTime = LosingAltitudeWarnTime = 0;
  IsTerrainHitAlertActive = IsLowAltitudeAlertActive = IsHighAltitudeAlertActive = IsLosingAltitudeAlertActive = false;
  IsStalled = IsBraking = false;
  EngineVolume = WindVolume = 0;
  if (AudioSource* a = WindSource.Get()) a->Stop();
  if (AudioSource* a = EngineSource.Get()) a->Stop();
  WheelCollisions.clear();
  if (SpecialEnabled) {
    // A locked special (the cargo already dropped) is simply cleared: no second drop, no
    // explanation in the log.
    if (SpecialLocked)
      SpecialEnabled = false;
    else
      ToggleSpecial();
  }
  // The lock is cleared after the block above has read it; cleared earlier, a dropped cargo would
  // go through ToggleSpecial and drop again.
  SpecialLocked = false;
  if (SoundManager* sound = SoundManager::Instance) {
    using S = SoundManager::SoundList;
    for (S s : {S::Alarm1, S::TooFast, S::Alarm2, S::PullUpWarn, S::TerrainWarn, S::FireAlarm}) sound->StopSound(s);
  }
  SyncMalfunctionFire();
  // A tag left from the last flight would make its first contact in the next one count as a
  // repeat, and PlaneCollisionEnter would not run for it.
  PartCollisions.clear();
  if (CameraFollow* camera = CameraFollow::Instance) {
    PlanePartHandler* parts = SelfPlanePartHandler.Get();
    GameObject* root = parts ? parts->RootPart.Get() : nullptr;
    // The camera follows the body that carries the root part. The aircraft's own body is used when
    // there is no root part, and the root part itself when no body is found above it.
    Rigidbody* body = root ? root->GetComponentInParent<Rigidbody>() : SelfRigidbody.Get();
    camera->LookAtTransform = body ? &body->GetGameObject() : root;
  }
  PlayerInput = {};
  PlaneRollValue = {};
  ResetPlaneUnfreeze();
}

// Stops the body and makes it kinematic, so that forces do not move it, then repairs the parts.
// StartLevel ends the kinematic state.
void FlightHandler::ResetPlaneUnfreeze() {
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    rb->SetIsKinematic(true);
  }
  if (PlanePartHandler* parts = SelfPlanePartHandler.Get()) parts->InstantRepair();
}

void FlightHandler::StartLevel() {
  FlightManager* fm = Manager();
  // The aircraft is placed while it is still held, before the constraints are lifted, so physics
  // does not act on it at its old position.
  if (fm) SetPlanePosition(fm->GetStartingPosition(), fm->GetStartingRotation());
  Rigidbody* rb = SelfRigidbody.Get();
  if (rb) rb->SetConstraints(Rigidbody::None);
  EngineVolume = WindVolume = 0;
  for (AudioSource* a : {WindSource.Get(), EngineSource.Get()})
    if (a) {
      // Both sources start silent and keep playing; OnFrame then sets the wind volume and
      // EngineFade the engine's.
      a->SetVolume(0);
      a->Play();
    }
  // Rotations reads this direction before it first recomputes it, so it has to match the new
  // starting rotation.
  ForceDirection = GetTransform().Forward();
  if (PlanePartHandler* parts = SelfPlanePartHandler.Get()) {
    // A flight may start in the frame its aircraft is first shown, before the part tree's own
    // first frame: set the tree up now, or that first frame would freeze the started aircraft.
    parts->Initialize();
    parts->UnfreezePlane();
  }
  if (fm) {
    fm->IsCrashed = false;
    fm->IsControllable = true;
  }
  // The body rejoins the simulation last, once it is placed and its parts are set up.
  if (rb) rb->SetIsKinematic(false);
  if (RespawnButtonManager::Instance) RespawnButtonManager::Instance->SetRespawnButtonActive(false);
}

void FlightHandler::DebugUnfreezePlane() {
  StartLevel();
  if (FlightManager* fm = Manager()) {
    fm->IsCrashed = false;
    fm->IsControllable = true;
  }
  if (Rigidbody* rb = SelfRigidbody.Get()) rb->SetIsKinematic(false);
  if (PlanePartHandler* parts = SelfPlanePartHandler.Get()) parts->UnfreezePlane();
  if (RespawnButtonManager::Instance) RespawnButtonManager::Instance->SetRespawnButtonActive(false);
}

void FlightHandler::SetPlanePosition(const Vector3& position, const Quaternion& rotation) {
  // The contrails would otherwise draw a ribbon from wherever the aircraft was before.
  for (Renderer* r : {LeftTrail.Get(), RightTrail.Get()})
    if (auto* trail = dynamic_cast<TrailRenderer*>(r)) trail->Clear();
  Transform& t = GetTransform();
  t.SetPositionAndRotation(position, rotation);
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    // The body gets the same pose as the transform, so that the two agree before the rays below
    // measure from the wheels.
    rb->SetPosition(position);
    rb->SetRotation(rotation);
  }
  // The aircraft is authored around its body, with the wheels below its origin: it is lifted
  // or lowered so the wheel that needs it most rests on the ground, and no wheel is buried.
  const uint32_t mask = FM ? FM->GroundLayerMask : Physics::AllLayers;
  bool any = false;
  float shift = 0;
  // Keeps the largest need, and takes the first one even if it is negative, so the aircraft can
  // also be lowered. Needs of 0.2 and -0.1 lift it by 0.2; needs of -0.3 and -0.1 lower it by 0.1.
  auto consider = [&](float need) {
    if (!any || need > shift) shift = need;
    any = true;
  };
  for (auto& w : WheelMeshColliders) {
    Collider* c = w.Get();
    if (!c) continue;
    RaycastHit hit;
    Vector3 from = c->GetTransform().Position();
    // A wheel's centre belongs half its height above the ground. With ground at 10, a half height
    // of 0.5 and the centre at 10.2, the need is 10 + 0.5 - 10.2 = 0.3.
    if (Physics::Raycast(from, Vector3::Down(), hit, 50, mask, QueryTriggers::Ignore))
      consider(hit.point.y + c->GetBounds().Extents.y - from.y);
  }
  for (auto& p : AlternativeColliderTransforms) {
    GameObject* o = p.Get();
    if (!o) continue;
    RaycastHit hit;
    Vector3 from = o->GetTransform().Position();
    // A probe is a point without a size, so it is brought to the ground itself.
    if (Physics::Raycast(from, Vector3::Down(), hit, 50, mask, QueryTriggers::Ignore)) consider(hit.point.y - from.y);
  }
  // With no ground within 50 units below a wheel or probe, the aircraft stays exactly where it was
  // put.
  if (!any) return;
  Vector3 p = t.Position() + Vector3(0, shift, 0);
  t.SetPosition(p);
  if (Rigidbody* rb = SelfRigidbody.Get()) rb->SetPosition(p);
}

// Puts back the motion that OnFrame saved at its end, which undoes what has happened to the body's
// speed and spin since. Engine output is not part of the saved values.
void FlightHandler::RestorePreviousForces() {
  ForceDirection = PrevForceDirection;
  if (Rigidbody* rb = SelfRigidbody.Get()) {
    rb->SetVelocity(PrevVelocity);
    rb->SetAngularVelocity(PrevAngVelocity);
  }
  PlaneSpeed = PrevPlaneSpeed;
}

// ---------------------------------------------------------------------------------------------
// Per frame

void FlightHandler::OnFrame() {
  if (!FlightManager::IsIngame()) return;
  FlightManager* fm = Manager();
  Rigidbody* rb = SelfRigidbody.Get();
  TV_ERR_FAIL_COND_MSG(!fm || !rb,
                       "FlightHandler on \"" + GetGameObject().Name() + "\": no FlightManager or no SelfRigidbody");
  SpecialLockRule();
  // Emptied once a frame so that a lasting contact is passed on again in the next one. Without
  // this a seaplane's parts would report the water once and then stop collecting.
  PartCollisionsStay.clear();
  if (fm->IsControllable) {
    if (CenterOfMassTransform) rb->SetCenterOfMass(CenterOfMassTransform->GetTransform().LocalPosition());
  } else {
    rb->ResetCenterOfMass();
  }
  if (fm->IsControllable) {
    // The old value must be read before CheckPlaneGrounded replaces it, because both the impact
    // measurement and the landing and lift-off events depend on the change.
    const bool wasGrounded = fm->IsOnGround;
    fm->IsOnGround = CheckPlaneGrounded();
    // The impact is judged before the landing is announced, so a touch-down that is too hard has
    // already gone to OnCrashed when OnPlaneGrounded runs.
    MonitorWheelForce(wasGrounded);
    if (!wasGrounded && fm->IsOnGround)
      fm->OnPlaneGrounded();
    else if (wasGrounded && !fm->IsOnGround)
      fm->OnPlaneLiftOff();
    // The target comes first because the output follows it. Both work with the speed and height
    // measured at the end of the previous frame.
    UpdateEngineTarget();
    UpdateEngineOutput();
    AltitudeAlertCheck();
    const float q = FlightModel::SpeedRatio(PlaneSpeed, fm->GetActivePlaneConfig().MaxSpeed);
    WindVolume = FlightModel::WindVolume(q, FallingSpeed);
    if (AudioSource* a = WindSource.Get()) {
      a->SetVolume(WindVolume);
      // A new random pitch in each frame makes the wind sound unsteady.
      a->SetPitch(Random::Shared().Range(0.9f, 1.2f));
    }
  }
  MeasureSpeed();
  MeasureAltitude();
  // Saved last, so RestorePreviousForces returns to the state at the end of this frame.
  PrevForceDirection = ForceDirection;
  PrevPlaneSpeed = PlaneSpeed;
  PrevVelocity = rb->Velocity();
  PrevAngVelocity = rb->AngularVelocity();
}

void FlightHandler::SpecialLockRule() {
  FlightManager* fm = Manager();
  const int id = PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1;
  const float q = FlightModel::SpeedRatio(PlaneSpeed, fm->GetActivePlaneConfig().MaxSpeed);
  switch (EngineModel::SpecialLockRule(id, fm->IsOnGround, q, SpecialLocked)) {
    case EngineModel::LockChange::Lock:
      // The special is switched off before the lock is set, because ToggleSpecial refuses to
      // change a locked special and the reverse thrust would stay on.
      if (SpecialEnabled) ToggleSpecial();
      SpecialLocked = true;
      FlightManager::RefreshCockpitButtons();
      break;
    case EngineModel::LockChange::Unlock:
      SpecialLocked = false;
      FlightManager::RefreshCockpitButtons();
      break;
    case EngineModel::LockChange::None: break;
  }
}

void FlightHandler::UpdateEngineTarget() {
  FlightManager* fm = Manager();
  const PlaneConfig& cfg = fm->GetActivePlaneConfig();
  EngineModel::TargetInputs in;
  in.IsEngineStarted = fm->IsEngineStarted;
  in.IsDrivingGearForward = fm->IsDrivingGearForward;
  in.IsOnGround = fm->IsOnGround;
  in.IsBraking = IsBraking;
  in.IsLandingGearDown = fm->IsLandingGearDown;
  in.IsStalled = IsStalled;
  in.TotalEngines = fm->CurrentTotalEngines();
  in.ThrottleLeft = Throttle(ThrottleStateHandler::ThrottleType::Left);
  in.ThrottleRight = Throttle(ThrottleStateHandler::ThrottleType::Right);
  in.ThrottleMiddle = Throttle(ThrottleStateHandler::ThrottleType::Middle);
  in.SpeedRatio = FlightModel::SpeedRatio(PlaneSpeed, cfg.MaxSpeed);
  in.PlaneSpeed = PlaneSpeed;
  in.PublicAltitude = fm->GetPublicAltitude();
  // The raw Euler angle is enough here; EngineModel::Target converts it with FixedDegrees.
  in.EulerX = GetTransform().LocalEulerAngles().x;
  in.MaxPitchAngle = cfg.MaxPitchAngle;
  auto r = EngineModel::Target(in);
  EngineTarget = r.EngineTarget;
  if (r.Stall == EngineModel::StallChange::Stalled) {
    // The flag goes back into Target on the next frame, so the sound, the message and the engine
    // toggle run once per stall and not in each frame of it.
    IsStalled = true;
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundList::TooFast, 1, 1, true);
    MessageLogManager::Post("发动机熄火！ 降低螺距并重新启动发动机!", MessageLogManager::MessageType::Warning, false);
    fm->ToggleEngine(true);
    FlightManager::RefreshCockpitButtons();
  } else if (r.Stall == EngineModel::StallChange::Recovered) {
    IsStalled = false;
    if (SoundManager::Instance) SoundManager::Instance->StopSound(SoundManager::SoundList::TooFast);
  }
}

void FlightHandler::UpdateEngineOutput() {
  FlightManager* fm = Manager();
  EnginePercent = EngineModel::Output(fm->GetActivePlaneConfig(), EnginePercent, EngineTarget, Time::DeltaTime(),
                                      fm->IsDrivingGearForward, fm->IsOnGround);
}

void FlightHandler::MeasureSpeed() {
  Rigidbody* rb = SelfRigidbody.Get();
  // Speed is the part of the velocity along the nose. A velocity of (3, 0, 4) with the nose along
  // z gives 4; rolling backwards gives a negative value, which the brake rule in
  // EngineModel::Target relies on.
  PlaneSpeed = Vector3::Dot(rb->Velocity(), rb->Rotation() * Vector3::Forward());
  if (LeftTrail && RightTrail && TrailMaterial) {
    const float q = FlightModel::SpeedRatio(PlaneSpeed, Manager()->GetActivePlaneConfig().MaxSpeed);
    TrailMaterial->SetColor("_Color", Color(1, 1, 1, FlightModel::ContrailAlpha(q)));
  }
}

void FlightHandler::MeasureAltitude() {
  FlightManager* fm = Manager();
  Rigidbody* rb = SelfRigidbody.Get();
  fm->PrevFixedAltitude = fm->FixedAltitude;
  fm->FixedAltitude = rb->Position().y;
  // This is the height lost since the last frame, not a rate per second: going from 100 to 99.5
  // gives 0.5, and a climb gives 0. The wind, the lift and the hard-landing check all use it in
  // this unit.
  FallingSpeed = std::fmax(0.0f, fm->PrevFixedAltitude - fm->FixedAltitude);
  fm->PrevAltitude = Mathf::Lerp(fm->PrevAltitude, fm->Altitude, 5 * Time::DeltaTime());
  // These defaults stand if no wheel or probe is left to measure from.
  fm->Altitude = 0;
  fm->IsOverWater = false;

  Vector3 origin;
  bool hasProbe = false;
  // The first wheel that still exists is the measuring point; the probes are tried when there is
  // none.
  for (auto& w : WheelMeshColliders)
    if (Collider* c = w.Get()) {
      origin = c->GetTransform().Position();
      hasProbe = true;
      break;
    }
  if (!hasProbe)
    for (auto& p : AlternativeColliderTransforms)
      if (GameObject* o = p.Get()) {
        origin = o->GetTransform().Position();
        hasProbe = true;
        break;
      }
  if (!hasProbe) return;
  bool hit =
      Physics::Raycast(origin, Vector3::Down(), GroundHit, fm->PlaneSettings.MaxLimitAltitude, fm->GroundLayerMask);
  // Water counts as no ground, so the altitude falls back to the height above world zero instead
  // of the distance to the surface hit by the ray.
  if (hit && GroundHit.gameObject && GroundHit.gameObject->HasTag("Water")) {
    fm->IsOverWater = true;
    hit = false;
  }
  EngineModel::AltitudeInputs in{hit, GroundHit.distance, fm->IsOnGround, fm->FixedAltitude};
  fm->Altitude = EngineModel::Altitude(in);
  // A measured distance is clamped at 0, so a value below -10 can come only from the fallback: no
  // ground was found and the body is under world height -10.
  if (fm->Altitude < -10) fm->OnCrashed(FlightManager::CrashTypes::Other);
  // The near plane moves out with height (depth precision over distant terrain) and stays at
  // the camera's floor close to the ground.
  if (CameraFollow* camera = CameraFollow::Instance)
    camera->SetNearClipRange(EngineModel::NearClip(fm->Altitude, fm->FixedAltitude, fm->IsOnGround), false);
  // Set once and not cleared here, so a later descent below 30 does not undo it.
  if (!fm->HasLeftGround && fm->GetPublicAltitude() >= 30 && !fm->IsOnGround) fm->HasLeftGround = true;
}

// ---------------------------------------------------------------------------------------------
// Physics step

void FlightHandler::OnPhysicsStep() {
  if (!FlightManager::IsIngame()) return;
  FlightManager* fm = Manager();
  Rigidbody* rb = SelfRigidbody.Get();
  TV_ERR_FAIL_COND_MSG(!fm || !rb,
                       "FlightHandler on \"" + GetGameObject().Name() + "\": no FlightManager or no SelfRigidbody");
  const float dt = Time::DeltaTime();
  // Rotation comes first because it refreshes ForceDirection, along which the thrust below pushes.
  // After control is lost, rotation, lift and thrust stop, but the tunnelling check and the
  // damping go on.
  if (fm->IsControllable) Rotations(dt);
  AntiTunnelling();
  LiftStep();
  DampingStep();
  if (fm->IsControllable) {
    const PlaneConfig& cfg = fm->GetActivePlaneConfig();
    // A mass-independent acceleration over the step.
    rb->AddForce(ForceDirection * (cfg.ForwardForce * EnginePercent * dt), ForceMode::Acceleration);
  }
}

void FlightHandler::Rotations(float dt) {
  FlightManager* fm = Manager();
  Rigidbody* rb = SelfRigidbody.Get();
  const PlaneConfig& cfg = fm->GetActivePlaneConfig();
  Transform& t = GetTransform();

  const bool tilt = GameManager::Instance && GameManager::Instance->ActiveControlMode == ControlModes::Accelerometer;
  Vector2 raw;
  FlightModel::RotationInputs in;
  if (tilt) {
    Vector3 a = AccelerometerManager::Instance ? AccelerometerManager::Instance->GetAngle(false) : Vector3(0, 0, -1);
    raw = FlightModel::TiltToStick(a);
    in.YawRate = cfg.AccelerometerYawSpeed;
    in.RollRate = cfg.AccelerometerRollSpeed;
    in.PitchRate = cfg.AccelerometerPitchSpeed;
  } else {
    raw = {InputManager::Axis("Horizontal"), InputManager::Axis("Vertical")};
    in.YawRate = cfg.ButtonYawSpeed;
    in.RollRate = cfg.ButtonRollSpeed;
    in.PitchRate = cfg.ButtonPitchSpeed;
  }
  // The previous smoothed stick is the starting point of the next, so PlayerInput has to survive
  // between steps; ResetPlane clears it.
  PlayerInput = FlightModel::SmoothStick(PlayerInput, raw, dt, fm->TotalTimeInLevel);
  // The control surfaces read these two values, so they move with the smoothed stick and not with
  // the raw input.
  PlayerRollInput = PlayerInput.x;
  PlayerPitchInput = PlayerInput.y;

  in.Dt = dt;
  in.EnginePercent = EnginePercent;
  in.Stick = PlayerInput;
  Vector3 euler = t.LocalEulerAngles();
  in.EulerX = euler.x;
  in.EulerZ = euler.z;
  in.PlaneSpeed = PlaneSpeed;
  in.SpeedRatio = FlightModel::SpeedRatio(PlaneSpeed, cfg.MaxSpeed);
  // A malfunction shakes the controls in the air; on the ground the jitter stays 0.
  in.Jitter = (fm->IsMalfunctionActive && !fm->IsOnGround) ? Random::Shared().Range(0.2f, 0.8f) : 0.0f;
  const int weather = SkyboxManager::Instance ? static_cast<int>(SkyboxManager::Instance->CurrentWeatherState) : 0;
  float u = FlightModel::TurbulenceAmplitude(in.SpeedRatio, weather);
  // The amplitude may have either sign, so its absolute value keeps the range in order; at 0 no
  // random number is drawn.
  in.Turbulence = u != 0 ? Random::Shared().Range(-std::fabs(u), std::fabs(u)) : 0.0f;
  in.IsOnGround = fm->IsOnGround;
  in.IsLandingGearDown = fm->IsLandingGearDown;
  in.IsOverWater = fm->IsOverWater;
  in.IsDrivingGearForward = fm->IsDrivingGearForward;
  in.ForceDirection = ForceDirection;
  in.Right = t.Right();
  in.Up = t.Up();
  in.Forward = t.Forward();
  in.MaxRoll = cfg.MaxRoll;
  in.MaxPitchAngle = cfg.MaxPitchAngle;
  in.UpliftFactor = cfg.UpliftFactor;
  in.TotalEngines = fm->CurrentTotalEngines();
  in.ThrottleLeft = Throttle(ThrottleStateHandler::ThrottleType::Left);
  in.ThrottleRight = Throttle(ThrottleStateHandler::ThrottleType::Right);
  // The roll value is handed in and stored again below, so it builds on the previous step.
  in.PlaneRollValue = PlaneRollValue;
  auto r = FlightModel::Rotation(in);
  PlaneRollValue = r.PlaneRollValue;
  // The spin is blended towards the target, not set to it: a 0.02 s step covers 20 * 0.02 = 0.4 of
  // the difference.
  rb->SetAngularVelocity(Vector3::Lerp(rb->AngularVelocity(), r.Target, 20 * dt));
  if (fm->IsControllable) ForceDirection = rb->Rotation() * Vector3::Forward();
}

void FlightHandler::AntiTunnelling() {
  Rigidbody* rb = SelfRigidbody.Get();
  FlightManager* fm = Manager();
  Vector3 pos = rb->Position();
  // A previous position of zero means none is known yet, and an unmoved body has no path to test.
  if (PrevPlanePosition != Vector3::Zero() && PrevPlanePosition != pos) {
    RaycastHit hit;
    // Tests the straight path since the last step, which finds ground that a fast body passed
    // between two steps without touching.
    if (Physics::Linecast(PrevPlanePosition, pos, hit, fm->GroundLayerMask, QueryTriggers::Ignore)) {
      Vector3 v = rb->Velocity();
      // Speeds above 10 are cut to 10 with the direction kept: (0, -30, 40) has length 50 and
      // becomes (0, -6, 8). The squared comparison with 100 avoids a square root.
      if (v.SqrMagnitude() > 100) rb->SetVelocity(v.Normalized() * 10);
      rb->SetPosition(PrevPlanePosition);
      // The position before the crossing stays the reference, so the next step is again tested
      // from the near side of the ground.
      pos = PrevPlanePosition;
    }
  }
  PrevPlanePosition = pos;
}

void FlightHandler::LiftStep() {
  FlightManager* fm = Manager();
  if (!fm->IsControllable) return;
  Rigidbody* rb = SelfRigidbody.Get();
  const PlaneConfig& cfg = fm->GetActivePlaneConfig();
  FlightModel::LiftInputs in;
  in.SpeedRatio = FlightModel::SpeedRatio(PlaneSpeed, cfg.MaxSpeed);
  in.UpliftFactor = cfg.UpliftFactor;
  // The weight to be carried comes from the total the part handler keeps, not from the body's own
  // mass. Without a part handler it is 0.
  const float mass = SelfPlanePartHandler ? SelfPlanePartHandler->TotalRigidbodyMass : 0.0f;
  in.Weight = std::fabs(Physics::Gravity().y) * mass;
  in.HasMadeValidLandingTouchDown = fm->HasMadeValidLandingTouchDown;
  in.PublicAltitude = fm->GetPublicAltitude();
  in.FallingSpeed = FallingSpeed;
  auto r = FlightModel::Lift(in);
  // Lift is a force in newtons along world up, unlike the thrust, which ignores mass. In reverse
  // gear none is applied.
  if (fm->IsDrivingGearForward) rb->AddForce(Vector3(0, r.Vertical(), 0), ForceMode::Force);
}

void FlightHandler::DampingStep() {
  FlightManager* fm = Manager();
  Rigidbody* rb = SelfRigidbody.Get();
  auto d = FlightModel::Damping(fm->IsCrashed, fm->IsControllable, fm->IsOnGround, PlaneSpeed, EngineTarget,
                                fm->IsLandingGearDown);
  // Damping also runs after a crash, as FlightModel::Damping is given the crash and control flags
  // and picks the factors for them.
  rb->SetAngularVelocity(rb->AngularVelocity() * d.AngularFactor);
  if (d.LinearFactor != 1) rb->SetVelocity(rb->Velocity() * d.LinearFactor);
  // Drag is written only when the rule asks for it; otherwise the body keeps the values it has.
  if (d.SetsDrag) {
    rb->SetDrag(d.Drag);
    rb->SetAngularDrag(0);
  }
}

// ---------------------------------------------------------------------------------------------
// Ground contact

bool FlightHandler::CheckPlaneGrounded() {
  const uint32_t mask = FM ? FM->GroundLayerMask : Physics::AllLayers;
  bool any = false, hasShapes = false, hasProbes = false;
  for (auto& w : WheelMeshColliders) {
    Collider* c = w.Get();
    if (!c) continue;
    // A wheel without a parent still counts as a shape, so the probes are not used in its place,
    // but it can no longer report ground.
    hasShapes = true;
    if (!c->GetTransform().Parent()) continue;
    // The ray starts at the wheel's centre, so it needs half the height to reach the underside,
    // plus the contact offset, because a resting collider may keep that small gap.
    float len = c->GetBounds().Extents.y + Physics::DefaultContactOffset;
    if (Physics::Raycast(c->GetTransform().Position(), Vector3::Down(), len, mask)) any = true;
  }
  if (!hasShapes) {
    for (auto& p : AlternativeColliderTransforms) {
      GameObject* o = p.Get();
      if (!o) continue;
      hasProbes = true;
      if (!o->GetTransform().Parent()) continue;
      // A probe looks along its own down axis for 3 units, so it follows the tilt of the aircraft,
      // while the wheel rays go straight down.
      if (Physics::Raycast(o->GetTransform().Position(), -o->GetTransform().Up(), 3, mask)) any = true;
    }
  }
  // Said once when the probes go missing, not every frame after.
  if (!hasShapes && !hasProbes && !warnedNoGroundProbes_) {
    Log::Error(
        "This plane does not have WheelMeshColliders OR AlternativeColliderTransforms set! This plane does not know "
        "if it's on the ground and will fly incorrectly!");
  }
  // Updated on each call, so the error is logged again if the probes come back and then go missing
  // once more.
  warnedNoGroundProbes_ = !hasShapes && !hasProbes;
  return any;
}

void FlightHandler::MonitorWheelForce(bool groundedLastFrame) {
  FlightManager* fm = Manager();
  // The last impact fades at a rate of 10 per second instead of vanishing at once, so the check at
  // the end still sees it for some frames.
  fm->GroundHitForce = Mathf::Lerp(fm->GroundHitForce, 0, 10 * Time::DeltaTime());
  for (size_t i = 0; i < WheelMeshColliders.size(); ++i) {
    // The slots run parallel to WheelMeshColliders: slot i holds the ground collider that wheel i
    // touched last. ResetPlane empties the list, so it is grown again here.
    if (WheelCollisions.size() < i + 1) WheelCollisions.resize(i + 1);
    Collider* wheel = WheelMeshColliders[i].Get();
    if (!wheel) continue;
    if (fm->IsOnGround) {
      // Folded legs point their own down axis sideways, which would never find the ground of a
      // belly landing; with the gear up the impact is measured straight down.
      const Vector3 down = fm->IsLandingGearDown ? -wheel->GetTransform().Up() : Vector3::Down();
      RaycastHit hit;
      if (Physics::Raycast(wheel->GetTransform().Position(), down, hit, 5, fm->GroundLayerMask,
                           QueryTriggers::Ignore)) {
        // The same collider as before is a continued contact. A different one, as when rolling
        // from runway to grass, ends the old contact and begins a new one.
        if (groundedLastFrame && WheelCollisions[i].Get() == hit.collider) {
          WheelCollisionStay(hit.gameObject);
        } else {
          // The impact counts on the frame of touch-down alone, so rolling onto another collider
          // is not taken for a landing. The hardest value wins over what is left of an earlier
          // one.
          if (!groundedLastFrame) fm->GroundHitForce = std::fmax(fm->GroundHitForce, FallingSpeed);
          if (Collider* prev = WheelCollisions[i].Get()) WheelCollisionExit(&prev->GetGameObject());
          WheelCollisions[i] = hit.collider;
          WheelCollisionEnter(hit.gameObject);
        }
      }
    } else if (Collider* prev = WheelCollisions[i].Get()) {
      WheelCollisionExit(&prev->GetGameObject());
      WheelCollisions[i] = nullptr;
    }
  }
  const float limit = FlightModel::HardLandingThreshold(fm->PlaneSettings.GroundHitForceForGroundCrash,
                                                        Physics::Gravity().y, fm->IsLandingGearDown);
  // The limit depends on the landing gear, so the same impact can be a landing with the gear down
  // and a crash with it up, or the reverse, as HardLandingThreshold decides.
  if (fm->GroundHitForce >= limit) fm->OnCrashed(FlightManager::CrashTypes::Other);
}

// A splash where the aircraft meets the water: at the given point, or at the point of the
// water's bounds nearest the aircraft when there is none (trigger contacts).
static void Splash(FlightManager& fm, GameObject& water, const Transform& aircraft, Vector3 point) {
  if (!fm.SplashEffect) return;
  // The zero vector stands for "no contact point", so a contact exactly at the world origin is
  // treated the same way.
  if (point == Vector3::Zero()) {
    Collider* c = water.GetComponent<Collider>();
    point = c ? c->ClosestPointOnBounds(aircraft.Position()) : aircraft.Position();
  }
  if (GameObject* s = water.GetScene().Instantiate(fm.SplashEffect, point, Quaternion::Euler(-90, 0, 0)))
    fm.ActiveSplashEffects.push_back(s);
}

void FlightHandler::WheelCollisionEnter(GameObject* obj) {
  FlightManager* fm = Manager();
  TV_ERR_FAIL_COND_MSG(!fm, "FlightHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  if (!obj) return;
  // For a seaplane water is a landing surface, so the touch is ignored here and WheelCollisionStay
  // collects water instead.
  if (obj->HasTag("Water") && !fm->CurrentIsSeaPlane()) {
    fm->OnCrashed(FlightManager::CrashTypes::Water);
    Splash(*fm, *obj, GetTransform(), Vector3::Zero());
  }
}

void FlightHandler::WheelCollisionStay(GameObject* obj) {
  FlightManager* fm = Manager();
  if (!obj || !fm || !fm->IsControllable) return;
  if (obj->HasTag("Water") && fm->CurrentIsSeaPlane()) CollectWaterFromFloats();
}

void FlightHandler::CollectWaterFromFloats() {
  // The amount is the number of wheel slots times the frame time: two slots over a 0.02 s frame
  // give 0.04.
  if (WaterSprayerManager::Instance)
    WaterSprayerManager::Instance->CollectWater(static_cast<float>(WheelCollisions.size()) * Time::DeltaTime());
}

// Runs for the first part that touches a tag, not for each part, because PlanePartCollisionEnter
// filters the repeats. Untagged objects have no effect, and zones, gates and collectables count
// only while the aircraft is controllable.
void FlightHandler::PlaneCollisionEnter(GameObject* obj, const Vector3& point, const Vector3&, bool) {
  FlightManager* fm = Manager();
  TV_ERR_FAIL_COND_MSG(!fm, "FlightHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  if (!obj || obj->Tag().empty()) return;
  if (obj->HasTag("Landing Zone")) {
    if (fm->IsControllable) fm->IsInLandingZone = true;
  } else if (obj->HasTag("Waypoint")) {
    LevelDataHandler* objectives = fm->LoadedLevelHandler.Get();
    WaypointHandler* gate = obj->GetComponent<WaypointHandler>();
    if (fm->IsControllable && objectives && gate) objectives->WaypointHit(*gate);
  } else if (obj->HasTag("Collectable")) {
    if (CollectableHandler* c = obj->GetComponent<CollectableHandler>(); c && fm->IsControllable) c->Collect();
    // A collected star or ring is switched off and never reports the contact's end; its entry
    // goes at once so the next collectable counts as a new contact.
    PartActiveCollisionRemove(obj->Tag(), PartCollisions);
  } else if (obj->HasTag("Water")) {
    if (!fm->CurrentIsSeaPlane()) {
      fm->OnCrashed(FlightManager::CrashTypes::Water);
      // The flag is read after OnCrashed, so a splash appears only if the aircraft is then marked
      // as crashed.
      if (fm->IsCrashed) Splash(*fm, *obj, GetTransform(), point);
    }
  }
}

void FlightHandler::PlaneCollisionStay(GameObject* obj, bool) {
  FlightManager* fm = Manager();
  if (!obj || !fm || !fm->IsControllable || obj->Tag().empty()) return;
  if (obj->HasTag("Water") && fm->CurrentIsSeaPlane()) CollectWaterFromFloats();
}

void FlightHandler::PlaneCollisionExit(GameObject* obj, bool) {
  FlightManager* fm = Manager();
  if (!obj || !fm || !fm->IsControllable || obj->Tag().empty()) return;
  if (obj->HasTag("Landing Zone")) fm->IsInLandingZone = false;
}

// Counts the parts in contact per tag, so the aircraft behaves as one body. If two parts enter the
// water, the first triggers PlaneCollisionEnter and the second raises the count to 2; the first
// exit lowers it to 1, and the second triggers PlaneCollisionExit.
void FlightHandler::PlanePartCollisionEnter(GameObject* obj, const Vector3& point, const Vector3& impulse, bool weak) {
  if (!obj) return;
  const std::string& tag = obj->Tag();
  if (GetPartActiveCollision(tag, PartCollisions)) {
    PartActiveCollisionCountChange(tag, 1, PartCollisions);
    return;
  }
  // The entry must exist before the call below, because the collectable branch there removes it;
  // added afterwards, it would stay and block the next collectable.
  PartCollisions.emplace_back(tag, 1);
  PlaneCollisionEnter(obj, point, impulse, weak);
}

void FlightHandler::PlanePartCollisionStay(GameObject* obj, bool) {
  if (!obj) return;
  const std::string& tag = obj->Tag();
  // One report per tag and frame is enough; more would collect water several times over when
  // several parts touch it.
  if (GetPartActiveCollision(tag, PartCollisionsStay)) return;
  PartCollisionsStay.emplace_back(tag, 1);
  PlaneCollisionStay(obj, false);
}

void FlightHandler::PlanePartCollisionExit(GameObject* obj, bool) {
  if (!obj) return;
  const std::string& tag = obj->Tag();
  // An exit without an entry is ignored. This happens after a reset has cleared the list or after
  // a collectable has removed its tag.
  if (!GetPartActiveCollision(tag, PartCollisions)) return;
  PartActiveCollisionCountChange(tag, -1, PartCollisions);
  if (GetPartActiveCollisionCount(tag, PartCollisions) <= 0) {
    PartActiveCollisionRemove(tag, PartCollisions);
    PlaneCollisionExit(obj, false);
  }
}

bool FlightHandler::GetPartActiveCollision(const std::string& tag, const std::vector<CollisionTagData>& list) {
  for (const auto& d : list)
    if (d.TagName == tag) return true;
  return false;
}

// An unknown tag counts as 0, the same as one whose contacts have all ended.
int FlightHandler::GetPartActiveCollisionCount(const std::string& tag, const std::vector<CollisionTagData>& list) {
  for (const auto& d : list)
    if (d.TagName == tag) return d.TotalActive;
  return 0;
}

void FlightHandler::PartActiveCollisionCountChange(const std::string& tag, int amount,
                                                   std::vector<CollisionTagData>& list) {
  // Changing the first match is enough, since a tag is added only when the list does not hold it
  // yet.
  for (auto& d : list)
    if (d.TagName == tag) {
      d.TotalActive += amount;
      return;
    }
}

void FlightHandler::PartActiveCollisionRemove(const std::string& tag, std::vector<CollisionTagData>& list) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->TagName == tag) {
      // Erasing invalidates the iterator, so the loop has to end here.
      list.erase(it);
      return;
    }
}

// ---------------------------------------------------------------------------------------------
// Specials and sound

void FlightHandler::ToggleSpecial() {
  const int id = PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1;
  if (!EngineModel::PlaneHasSpecial(id)) {
    MessageLogManager::Post("这架飞机没有特殊动作!", MessageLogManager::MessageType::Normal, false);
    return;
  }
  FlightManager* fm = Manager();
  // A locked special keeps its state; the press at most posts the reason, and an empty text posts
  // nothing.
  if (SpecialLocked) {
    const float q = fm ? FlightModel::SpeedRatio(PlaneSpeed, fm->GetActivePlaneConfig().MaxSpeed) : 0.0f;
    std::string_view text = EngineModel::LockedSpecialMessage(id, fm && fm->IsOnGround, q);
    if (!text.empty()) MessageLogManager::Post(std::string(text), MessageLogManager::MessageType::Warning, false);
    return;
  }
  SpecialEnabled = !SpecialEnabled;
  if (id == 0 || id == 11) {
    if (ParticleSystem* smoke = Special_SmokeTrail.Get()) {
      // Switching off stops the emission but not the system, so Play is needed only if it is not
      // already running.
      smoke->Emission.Enabled = SpecialEnabled;
      if (SpecialEnabled && !smoke->IsPlaying()) smoke->Play();
    }
  }
  if (id == 2 || id == 7)
    if (WaterSprayerManager::Instance) WaterSprayerManager::Instance->SetWaterSpray(SpecialEnabled);
  // Reverse thrust works through the brake flag, which EngineModel::Target turns into a push
  // against the motion.
  if (EngineModel::HasReverseThrust(id)) IsBraking = SpecialEnabled;
  if (id == 9) {
    if (JeepDropManager::Instance) JeepDropManager::Instance->DropJeep();
    // The lock allows one drop per flight. The per-frame lock rule ignores this aircraft, so it
    // lasts until ResetPlane, and SpecialEnabled stays true with it.
    SpecialLocked = true;
  }
}

void FlightHandler::SyncMalfunctionFire() {
  ParticleSystem* fire = EngineMalfunctionFire.Get();
  FlightManager* fm = Manager();
  TV_ERR_FAIL_COND_MSG(!fm, "FlightHandler on \"" + GetGameObject().Name() + "\": no FlightManager");
  if (!fire) return;  // an aircraft without a malfunction fire
  // Acts only when the fire and the flag disagree, so repeated calls do not restart a burning
  // fire.
  if (fm->IsMalfunctionActive && !fire->IsPlaying())
    fire->Play();
  else if (!fm->IsMalfunctionActive && fire->IsPlaying())
    fire->Stop();
}

void FlightHandler::UpdateEngineSFXState() {
  if (!IsActiveAndEnabled() || !Manager()) return;
  // The old fade is stopped first, because two running together would both step EngineVolume and
  // double the speed of the change.
  if (hasEngineFade_) StopTask(engineFade_);
  engineFade_ = StartTask(EngineFade(FM->IsEngineStarted));
  hasEngineFade_ = true;
}

void FlightHandler::ApplyEngineVolume() {
  // The pitch rises with the volume, so the engine spools up and down audibly.
  if (AudioSource* a = EngineSource.Get()) {
    a->SetVolume(EngineVolume);
    a->SetPitch(EngineVolume);
  }
}

Task FlightHandler::EngineFade(bool wanted) {
  // Starts from the volume now heard, so an engine switched off halfway through its start fades
  // down from there without a jump.
  if (AudioSource* a = EngineSource.Get()) EngineVolume = a->Volume();
  for (;;) {
    FlightManager* fm = Manager();
    // The fade ends at its goal, and also when the engine is switched the other way, the flight
    // stops running or the manager is gone.
    if (!fm || (wanted ? EngineVolume >= 1 : EngineVolume <= 0) || fm->IsEngineStarted != wanted ||
        !FlightManager::IsIngame())
      co_return;
    const float dt = Time::DeltaTime();
    // The volume moves by 1 per second, so a full fade takes one second; the limits catch the
    // overshoot of the last frame.
    EngineVolume = wanted ? std::fmin(EngineVolume + dt, 1.0f) : std::fmax(EngineVolume - dt, 0.0f);
    ApplyEngineVolume();
    co_await NextFrame{};
  }
}

}  // namespace tv
