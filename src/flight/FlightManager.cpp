/*
 * Runs the state of one flight: it resets and starts a level, keeps the engine, gear, electric and
 * zone flags, and decides when the flight fails or the landing goal is met. StartLevel calls
 * ResetPlane first and then sets what a fresh flight needs. OnFrame reads those flags while the
 * level is in play, and IsControllable gates most of its work. Crashes and failures pass through
 * HandFailure to the level manager, while landings go through LandingGoalReached. The aircraft is
 * looked up through the roster's current plane id, and most calls on other managers are skipped
 * when their instance is absent.
 */
#include "flight/FlightManager.h"

#include <cmath>
#include <string>

#include "flight/AccelerometerManager.h"
#include "flight/EngineModel.h"
#include "flight/FlightHandler.h"
#include "flight/FlightModel.h"
#include "flight/PlanePartHandler.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/FireManager.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/WaterSprayerManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessageLogManager.h"
#include "ui/RespawnButtonManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
// A function-local static gives GetActivePlaneConfig an object that outlives the call, so it can
// return a reference even when there is no roster entry.
const PlaneConfig& DefaultConfig() {
  static const PlaneConfig defaults;
  return defaults;
}
void Play(SoundManager::SoundList s) {
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(s, 1, 1, false);
}
void ShowRespawnButton(bool show) {
  if (RespawnButtonManager::Instance) RespawnButtonManager::Instance->SetRespawnButtonActive(show);
}
}  // namespace

void FlightManager::RefreshCockpitButtons() {
  if (MenuScreenManager::Instance) MenuScreenManager::Instance->UpdateButtonStateHandlers();
}

void FlightManager::OnCreate() { Instance = this; }

// Clears the shared pointer only if it still refers to this object, so destroying an old manager
// after a new one has registered leaves the new one in place.
void FlightManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool FlightManager::IsIngame() {
  return LevelManager::Instance && LevelManager::Instance->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame;
}

// Returns -1 without a roster. CurrentFlightHandler rejects that value as an index, and
// StartLevel's comparison with plane 9 fails on it.
int FlightManager::CurrentPlaneId() const { return PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1; }

const PlaneInternalData* FlightManager::CurrentPlaneData() const {
  return PlaneManager::Instance ? PlaneManager::Instance->GetPlaneData(CurrentPlaneId()) : nullptr;
}

const PlaneConfig& FlightManager::GetActivePlaneConfig() const {
  // Read through the roster every time so a change of aircraft takes effect at once.
  const PlaneInternalData* data = CurrentPlaneData();
  return data ? data->PlaneSettings : DefaultConfig();
}

// The plane id doubles as the index into FlightHandlerList, so the list must stay in roster id
// order. An id out of range gives null, and the entry itself can also be empty, so callers have to
// test the result.
FlightHandler* FlightManager::CurrentFlightHandler() const {
  int id = CurrentPlaneId();
  if (id < 0 || id >= static_cast<int>(FlightHandlerList.size())) return nullptr;
  return FlightHandlerList[id].Get();
}

// Falls back to one engine rather than zero when the roster has no data for the plane.
int FlightManager::CurrentTotalEngines() const {
  const PlaneInternalData* data = CurrentPlaneData();
  return data ? data->TotalEngines : 1;
}

bool FlightManager::CurrentHasLandingGear() const {
  const PlaneInternalData* data = CurrentPlaneData();
  return data && data->HasLandingGear;
}

bool FlightManager::CurrentIsSeaPlane() const {
  const PlaneInternalData* data = CurrentPlaneData();
  return data && data->IsSeaPlane;
}

// The order matters: ResetPlane clears nearly every flight flag, including IsControllable and
// IsOnGround, so whatever this flight needs must be set after it. Mission-specific changes then
// override the ordinary parked start, and the aircraft's own StartLevel runs once those flags are
// in place.
void FlightManager::StartLevel() {
  if (SaveDataManager::Instance) {
    ++SaveDataManager::Instance->PlayerAnalytics.TotalLevelPlays;
    SaveDataManager::Instance->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
  ResetPlane();
  if (LevelManager* lm = LevelManager::Instance) {
    lm->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
    lm->HasCountedFailureThisFlight = false;
  }
  if (GameManager::Instance) {
    GameManager::Instance->UpdateControlsIngame();
    if (GameObject* bar = GameManager::Instance->TopBarObject.Get()) bar->SetActive(false);
  }
  if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();

  IsDrivingGearForward = true;
  IsEngineStarted = false;
  IsDoorLocked = false;
  TargetAltitude = 0;
  IsOnGround = true;
  IsLandingGearDown = true;
  IsControllable = true;

  // -1 stands for no level manager and matches none of the mission numbers below, so the ordinary
  // start applies.
  const int level = LevelManager::Instance ? LevelManager::Instance->ActiveLevelID : -1;
  FlightHandler* fh = CurrentFlightHandler();
  if (level == 7) {
    // The fire manager leads the way from fire to fire.
    if (FireManager* fires = FireManager::Instance) {
      // Reset comes before SetNextDestination so the first destination is chosen from the
      // restarted state. The goal lookup below leaves this level out, otherwise it could overwrite
      // that destination.
      fires->Reset();
      fires->SetNextDestination();
    }
  }
  // Every other mission points the way to its first goal.
  LevelDataHandler* objectives = LoadedLevelHandler.Get();
  if (level != 7 && objectives && !objectives->GoalPositions.empty())
    if (GameObject* goal = objectives->GoalPositions.front().Get())
      CurrentTargetDestination = goal->GetTransform().Position();
  // This mission begins in the air with the engine running. The engine and gear calls pass manual
  // as false, so they post no pilot messages.
  if (level == 19) {
    IsOnGround = false;
    SetEngine(true, false);
    if (ThrottleStateHandler::Instance)
      ThrottleStateHandler::Instance->SetThrottle(1, ThrottleStateHandler::ThrottleType::Middle);
    // IsLandingGearDown was set to true above, so this call gets past the early return for an
    // unchanged state. An aircraft without retractable gear still ends up with its gear down.
    SetLandingGearState(false, false);
    if (fh) {
      // Output and target are both set to 1, so the flight does not begin with a gap between them.
      fh->EnginePercent = 1;
      fh->EngineTarget = 1;
    }
    IsMalfunctionActive = true;
    if (fh) fh->SyncMalfunctionFire();
  }
  if (fh) fh->StartLevel();

  if (MinimapManager* map = MinimapManager::Instance) {
    Rigidbody* body = fh ? fh->SelfRigidbody.Get() : nullptr;
    map->PlayerTransform = body ? &body->GetGameObject() : nullptr;
    map->UpdatingEnabled = true;
  }
  if (CameraFollow::Instance) CameraFollow::Instance->ResetCamera();
  if (CurrentPlaneId() == 9 && JeepDropManager::Instance) JeepDropManager::Instance->SpawnJeep();
  RefreshCockpitButtons();
}

// Returns the flight to a parked, uncontrollable state; StartLevel is what hands control back.
// Flags are cleared before the setter calls further down because those setters read them. The lock
// on the electrics is cleared directly, since SetElectricState refuses every change while it is
// set.
void FlightManager::ResetPlane() {
  if (GameManager::Instance) GameManager::Instance->SetPrimaryRenderPlane(false);
  if (PlaneManager::Instance) PlaneManager::Instance->ResetPlanePositions();
  IsElectricEnabled = true;
  IsInLandingZone = HasLeftGround = HasTouchedJoystick = HasMadeValidLandingTouchDown = false;
  IsMalfunctionActive = IsElectricLocked = IsOnGround = IsCrashed = IsControllable = false;
  IsInNoFlyZone = IsOverWater = IsBacklightEnabled = BonusStarCollected = false;
  CurFlightStage = 0;
  // Zero marks that no chatter is scheduled. The next controllable frame in OnFrame then passes
  // the time test at once, draws a real delay and restarts the timer without playing anything.
  RandChatterDelay = 0;
  Angle = 110;
  IsDoubleSpeedActive = false;
  UpdateTimescaleDoubleSpeed();
  if (SoundManager::Instance) SoundManager::Instance->StopChatter();
  if (WaterSprayerManager* water = WaterSprayerManager::Instance) {
    // Refilled first, so switching off an emptied spray does not greet the next flight with
    // the out-of-water notice.
    water->WaterLevel = 1;
    water->SetWaterSpray(false);
    water->HasLoggedOutOfWater = false;
  }
  FlightSpeed = GroundHitForce = 0;
  IsDoorLocked = IsComsActive = false;
  Altitude = PrevAltitude = FixedAltitude = PrevFixedAltitude = 0;
  TimeOffGround = TotalTimeInLevel = TimeInNoFlyZone = 0;
  LastFailure.reset();
  // IsOnGround is already false here, so this selects forward gear without posting the gear
  // message.
  SetDrivingGearState(true);
  SetLandingGearState(true, false);
  IsSeatbeltActive = false;
  SetEngine(false, false);
  if (auto* t = ThrottleStateHandler::Instance) {
    t->SetThrottle(0, ThrottleStateHandler::ThrottleType::Left);
    t->SetThrottle(0, ThrottleStateHandler::ThrottleType::Right);
    t->SetThrottle(0, ThrottleStateHandler::ThrottleType::Middle);
  }
  if (FlightHandler* fh = CurrentFlightHandler()) {
    fh->ResetPlane();
    if (MinimapManager* map = MinimapManager::Instance) {
      // One self marker: a reset within a flight moves it rather than leaving a stale copy.
      using M = MinimapManager;
      map->ClearMarkers(M::MarkerType::SelfMarker);
      Rigidbody* body = fh->SelfRigidbody.Get();
      map->CreateMarker(M::MarkerType::SelfMarker, true, false, false, M::MarkerStates::Hidden,
                        M::MarkerSprites::SelfMarker, M::MarkerSprites::SelfMarker,
                        body ? body->Position() : fh->GetTransform().Position(), {1, 1, 1}, Color::White());
    }
    if (MenuButtonHandler* special = SpecialButtonHandler.Get()) special->SendAgainOnRelease = !fh->SpecialIsToggle;
    RefreshCockpitButtons();
  }
  ShowRespawnButton(false);
}

// Only the first crash of a controllable flight counts. IsCrashed blocks repeats from further
// contacts, and a cleared IsControllable blocks a crash after the landing goal or an out-of-bounds
// failure has ended the flight. Both flags are set before the task starts, so the rest of the game
// sees the crash before the failure is reported.
void FlightManager::OnCrashed(CrashTypes reason) {
  if (IsCrashed || !IsControllable) return;
  ToggleEngine(true);
  if (LevelManager::Instance) LevelManager::Instance->SetWaterTriggerMode(true);
  if (GameManager::Instance) GameManager::Instance->SetPrimaryRenderPlane(true);
  ShowRespawnButton(true);
  MessageLogManager::Post("重大碰撞！ 飞机失事!", MessageLogManager::MessageType::Critical, false);
  IsCrashed = true;
  IsControllable = false;
  StartTask(CrashFailure(reason));
}

// Sounds play at once, but the cleanup and the failure report wait for the end of the frame, so
// the remaining work of the crash frame finishes first.
Task FlightManager::CrashFailure(CrashTypes reason) {
  if (reason == CrashTypes::OutOfTime) Play(SoundManager::SoundList::ClockAlarm);
  if (reason == CrashTypes::Water) Play(SoundManager::SoundList::WaterCrash);
  co_await EndOfFrame{};
  Time::SetTimeScale(1);
  // The stored pre-pause scale is set along with the live one, so a value saved during double
  // speed is not left behind.
  if (GameManager::Instance) GameManager::Instance->TimeScalePrePause = 1;
  for (auto& splash : ActiveSplashEffects)
    if (GameObject* s = splash.Get()) GetScene().Destroy(s);
  // Pooled explosions may still hang on the aircraft or another object they were played on.
  // Detaching them stops them from following it, and they stay in the pool for reuse, unlike the
  // splashes, which are destroyed.
  for (auto& explosion : ExplosionPool)
    if (GameObject* e = explosion.Get()) e->GetTransform().SetParent(nullptr, true);
  ActiveSplashEffects.clear();
  // Crashed is the default. Only OutOfTime and ShotDown get a reason of their own, so a Water
  // crash has its own sound but is reported as Crashed.
  FailureReasons r = FailureReasons::Crashed;
  if (reason == CrashTypes::OutOfTime)
    r = FailureReasons::TimeUp;
  else if (reason == CrashTypes::ShotDown)
    r = FailureReasons::ShotDown;
  HandFailure(r, false);
}

void FlightManager::HandFailure(FailureReasons reason, bool showScreen) {
  LastFailure = reason;
  if (LevelManager* lm = LevelManager::Instance) lm->LevelFailed(reason, showScreen);
}

// Fills the pool once; later calls return because it is no longer empty. Failed instantiations are
// skipped, so the pool can hold fewer than MaxExplosionPool entries, and users must go by its real
// size.
void FlightManager::BuildExplosionPool() {
  if (!FireEffect || !ExplosionPool.empty()) return;
  for (int i = 0; i < MaxExplosionPool; ++i) {
    GameObject* e = GetScene().Instantiate(FireEffect, Vector3::Zero(), Quaternion::Identity());
    if (!e) continue;
    for (ParticleSystem* p : e->GetComponentsInChildren<ParticleSystem>(true)) p->Stop(false, true);
    ExplosionPool.push_back(e);
  }
}

// Hands out the effects in turn, so when more explosions occur than the pool holds, the one used
// longest ago is moved to the new point even if it is still playing.
void FlightManager::PlayPooledExplosion(const Vector3& point, Transform* parent) {
  if (ExplosionPool.empty()) return;
  const int n = static_cast<int>(ExplosionPool.size());
  // The double modulo keeps the index in range even for a negative counter: with 5 entries, -1
  // gives -1, then 4, then 4. A plain modulo would leave -1 and read outside the vector.
  const int id = ((CurExplosionPoolID % n) + n) % n;
  if (GameObject* e = ExplosionPool[id].Get()) {
    e->GetTransform().SetPosition(point);
    e->GetTransform().SetParent(parent, true);
    if (auto* p = e->GetComponentInChildren<ParticleSystem>(true)) p->Play();
  }
  CurExplosionPoolID = (id + 1) % n;
}

// A forced stop skips the control check, so it works in any state, while an ordinary toggle is
// ignored when the pilot has no control. Both paths post the message and refresh the engine sound.
void FlightManager::ToggleEngine(bool forceStopped) {
  if (forceStopped) {
    IsEngineStarted = false;
  } else {
    if (!IsControllable) return;
    IsEngineStarted = !IsEngineStarted;
  }
  MessageLogManager::Post(IsEngineStarted ? "发动机启动" : "发动机停止", MessageLogManager::MessageType::Normal, true);
  if (FlightHandler* fh = CurrentFlightHandler()) fh->UpdateEngineSFXState();
}

// With manual set, the change needs pilot control and is announced. Without it, the state is
// applied silently and unconditionally, which ResetPlane relies on because it has already cleared
// IsControllable.
void FlightManager::SetEngine(bool state, bool manual) {
  if (manual) {
    if (!IsControllable) return;
    IsEngineStarted = state;
    MessageLogManager::Post(IsEngineStarted ? "发动机启动" : "发动机停止", MessageLogManager::MessageType::Normal,
                            true);
  } else {
    IsEngineStarted = state;
  }
  if (FlightHandler* fh = CurrentFlightHandler()) fh->UpdateEngineSFXState();
}

// The value stored and passed to the parts is down, not the requested state. On fixed gear a
// request to raise it therefore leaves IsLandingGearDown true and, if manual, only posts a
// warning. A request for the current state does nothing at all.
void FlightManager::SetLandingGearState(bool state, bool manual) {
  if (IsLandingGearDown == state) return;
  const bool retractable = CurrentHasLandingGear();
  if (retractable && manual) {
    MessageLogManager::Post(state ? "起落架降低" : "起落架升起", MessageLogManager::MessageType::Normal, true);
    Play(state ? SoundManager::SoundList::GearDown : SoundManager::SoundList::GearUp);
  } else if (!retractable && manual) {
    MessageLogManager::Post("这架飞机的起落架无法升起!", MessageLogManager::MessageType::Warning, false);
  }
  const bool down = retractable ? state : true;
  if (FlightHandler* fh = CurrentFlightHandler())
    if (PlanePartHandler* parts = fh->SelfPlanePartHandler.Get()) parts->SetLandingGear(down);
  IsLandingGearDown = down;
}

void FlightManager::SetDrivingGearState(bool state) {
  // Reverse is possible only on the ground. In the air a request for false still yields true, and
  // no message is posted.
  IsDrivingGearForward = !IsOnGround || state;
  if (IsOnGround)
    MessageLogManager::Post(state ? "前进齿轮组" : "倒档齿轮组", MessageLogManager::MessageType::Normal, true);
}

// A call with locked set applies its own state and then blocks every later call, until ResetPlane
// clears the lock.
void FlightManager::SetElectricState(bool state, bool locked) {
  if (IsElectricLocked) return;
  IsElectricLocked = locked;
  IsElectricEnabled = state;
}

void FlightManager::OnPlaneGrounded() {
  IsOnGround = true;
  Play(IsLandingGearDown ? SoundManager::SoundList::Touch : SoundManager::SoundList::TouchMetal);
  if (!IsLandingGearDown)
    MessageLogManager::Post("不放下起落架就着陆了！ 降低起落架以允许地面转弯！",
                            MessageLogManager::MessageType::Warning, false);
  RefreshCockpitButtons();
}

void FlightManager::OnPlaneLiftOff() {
  IsOnGround = false;
  RefreshCockpitButtons();
}

void FlightManager::CheckInNoFlyZone() {
  FlightHandler* fh = CurrentFlightHandler();
  Rigidbody* body = fh ? fh->SelfRigidbody.Get() : nullptr;
  TV_ERR_FAIL_COND_MSG(!body, "FlightManager: the current aircraft has no FlightHandler with a SelfRigidbody");
  // The limit is the straight-line distance from the world origin, height included. A body at
  // 30000 on two axes is about 42426 away and so counts as outside. Coming back clears the timer,
  // so separate excursions do not add up.
  if (body->Position().Magnitude() >= 42000) {
    IsInNoFlyZone = true;
  } else if (IsInNoFlyZone) {
    IsInNoFlyZone = false;
    TimeInNoFlyZone = 0;
  }
}

void FlightManager::OnExitNoFlyZone() {
  IsInNoFlyZone = false;
  TimeInNoFlyZone = 0;
}

void FlightManager::ToggleDoubleSpeed(bool force) {
  IsDoubleSpeedActive = force;
  UpdateTimescaleDoubleSpeed();
}

void FlightManager::UpdateTimescaleDoubleSpeed() {
  // A scale below 1 means the game is paused or slowed, and it is left alone so that switching
  // double speed does not resume it. The flag keeps the choice for the next call made at normal
  // speed or above.
  if (Time::TimeScale() >= 1) Time::SetTimeScale(IsDoubleSpeedActive ? 2.0f : 1.0f);
}

void FlightManager::QualitySettingsChanged() {
  TV_ERR_FAIL_COND_MSG(!SaveDataManager::Instance, "FlightManager: no SaveDataManager to read the quality level from");
  switch (SaveDataManager::Instance->PlayerSettings.QualityLevel) {
    case QualityLevels::Low: CameraFarClip = 10000; break;
    case QualityLevels::Mid: CameraFarClip = 17500; break;
    case QualityLevels::High: CameraFarClip = 50000; break;
  }
  // The range also stays in CameraFarClip, so it is kept even when no camera exists yet.
  if (CameraFollow::Instance) CameraFollow::Instance->SetFarClipRange(CameraFarClip);
}

int FlightManager::GetPublicAltitude() const { return EngineModel::PublicAltitude(Altitude); }
int FlightManager::GetPublicFixedAltitude() const { return EngineModel::PublicAltitude(FixedAltitude); }
float FlightManager::GetFixedDegrees(float angle) { return FlightModel::FixedDegrees(angle); }

float FlightManager::GetRollPercent(float z, int direction) const {
  return FlightModel::RollPercent(z, direction, GetActivePlaneConfig().MaxRoll);
}

bool FlightManager::IsValidRoll(float z, int direction) const {
  return FlightModel::IsValidRoll(z, direction, GetActivePlaneConfig().MaxRoll);
}

bool FlightManager::IsValidYaw(float y) const { return std::fabs(GetFixedDegrees(y)) < 180; }

// Drops the aircraft's contact record for the zone along with the flag, and withdraws the
// touchdown so that it has to be earned again on the next landing.
void FlightManager::LeaveLandingZone() {
  IsInLandingZone = false;
  if (FlightHandler* fh = CurrentFlightHandler())
    FlightHandler::PartActiveCollisionRemove("Landing Zone", fh->PartCollisions);
  HasMadeValidLandingTouchDown = false;
}

// OnFrame calls this on every controllable frame spent on the ground inside the zone, so it must
// tolerate repeats. Nothing is completed until the speed has dropped to 1 or less; then the flight
// moves to the next airport, to the next goal, or to the end of the level.
void FlightManager::LandingGoalReached() {
  // An arrival follows a flight: an aircraft that starts inside a landing zone may still take
  // off (no press-down) and does not complete the mission where it stands.
  if (!HasLeftGround) return;
  if (IsLandingGearDown) HasMadeValidLandingTouchDown = true;
  FlightHandler* fh = CurrentFlightHandler();
  TV_ERR_FAIL_COND_MSG(!fh, "FlightManager: no FlightHandler for the current aircraft at the landing goal");
  if (fh->PlaneSpeed > 1) return;
  LevelManager* lm = LevelManager::Instance;
  if (lm && lm->IsAirportHoppingLevel()) {
    lm->AdvanceAirportHop(*this);
    return;
  }
  const LevelDataHandler* objectives = LoadedLevelHandler.Get();
  const int goals = objectives ? static_cast<int>(objectives->GoalPositions.size()) : 0;
  // With 3 goals, stages 0 and 1 advance to the next goal and stage 2 completes the level. With no
  // goals or just one, the first valid stop completes it.
  if (lm && goals >= 2 && lm->ActiveLevelStage < goals - 1) {
    lm->AdvanceGoal(*this);
    return;
  }
  if (lm) lm->LevelComplete();
  // Taking control away makes OnFrame return before the landing check, so LevelComplete is not
  // called again on the next frame.
  IsControllable = false;
}

Vector3 FlightManager::GetStartingPosition() const {
  LevelDataHandler* objectives = LoadedLevelHandler.Get();
  return objectives ? objectives->GetStartingPosition() : StartPosition;
}

Quaternion FlightManager::GetStartingRotation() const {
  LevelDataHandler* objectives = LoadedLevelHandler.Get();
  return objectives ? objectives->GetStartingRotation() : StartRotation;
}

void FlightManager::UpdateDistanceFromDest() {
  if (!IsIngame()) return;
  FlightHandler* fh = CurrentFlightHandler();
  if (Rigidbody* body = fh ? fh->SelfRigidbody.Get() : nullptr)
    DistanceFromDest = Vector3::Distance(body->Position(), CurrentTargetDestination);
}

// Gravity, wheel friction, distance and the map marker are updated even after control is lost,
// while everything below the control check stops. Without control, gravity doubles and the wheel
// material gains friction, so the aircraft drops and drags instead of rolling on freely.
void FlightManager::OnFrame() {
  if (!IsIngame()) return;
  Physics::SetGravity(IsControllable ? Vector3(0, -9.81f, 0) : Vector3(0, -19.62f, 0));
  if (FakeWheelPhysicsMaterial) FakeWheelPhysicsMaterial->DynamicFriction = IsControllable ? 0.0f : 0.5f;
  UpdateDistanceFromDest();
  if (FlightHandler* fh = CurrentFlightHandler())
    if (MinimapManager* map = MinimapManager::Instance) {
      Rigidbody* body = fh->SelfRigidbody.Get();
      map->SetMarkerLocation(MinimapManager::MarkerType::SelfMarker, 0,
                             body ? body->Position() : fh->GetTransform().Position());
    }
  if (!IsControllable) return;

  CheckInNoFlyZone();
  const float dt = Time::DeltaTime();
  TimeSinceLastChatter += dt;
  if (TimeSinceLastChatter >= RandChatterDelay) {
    // The first draw after a reset only schedules.
    if (RandChatterDelay > 0 && SoundManager::Instance) SoundManager::Instance->PlayChatter();
    RandChatterDelay = Random::Shared().Range(10.0f, 40.0f);
    TimeSinceLastChatter = 0;
  }
  // Counted in unscaled time, so double speed does not inflate the level time. The off-ground and
  // no-fly timers use scaled time and run twice as fast then.
  TotalTimeInLevel += Time::UnscaledDeltaTime();

  if (IsInNoFlyZone) {
    int shown = Mathf::RoundToInt(TimeInNoFlyZone);
    TimeInNoFlyZone += dt;
    // Posts only when the rounded second changes, for example from 0.49 to 0.51, which shows 1.
    // The comparison with dt catches the first frame outside, when the timer has just left zero
    // and the rounded value may not have changed.
    if (Mathf::RoundToInt(TimeInNoFlyZone) != shown || TimeInNoFlyZone == dt)
      MessageLogManager::Post("你要离开地图! 失联 (" + std::to_string(Mathf::RoundToInt(TimeInNoFlyZone)) + ")",
                              MessageLogManager::MessageType::Critical, false);
    if (TimeInNoFlyZone >= NoFlyZoneTime) {
      HandFailure(FailureReasons::OutOfBounds, true);
      IsControllable = false;
    }
  }
  if (IsInLandingZone && IsOnGround) LandingGoalReached();
  // Checked again because the no-fly failure or the landing above may have just ended the flight.
  if (!IsControllable) return;
  if (!IsOnGround) TimeOffGround += dt;
  const int level = LevelManager::Instance ? LevelManager::Instance->ActiveLevelID : -1;
  // The failure starts after 15 seconds of scaled time off the ground. OnPlaneGrounded does not
  // reset that timer, so short hops add up. IsMalfunctionActive keeps the message and the fire
  // from being triggered again each frame.
  if (level == 31 && TimeOffGround >= 15 && !IsMalfunctionActive) {
    IsMalfunctionActive = true;
    MessageLogManager::Post("严重的发动机故障!", MessageLogManager::MessageType::Critical, false);
    if (FlightHandler* fh = CurrentFlightHandler()) fh->SyncMalfunctionFire();
  }
}

}  // namespace tv
