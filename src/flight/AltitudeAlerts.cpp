// The cockpit's three height warnings: pull up (low with the gear up, or low over water),
// terrain ahead, and the rapid-descent alarm.
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/FlightModel.h"
#include "platform/loop/Time.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "ui/MessageLogManager.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
using S = SoundManager::SoundList;

// Without a SoundManager the sound is skipped, while the alert flags and times still advance as
// usual.
void Play(S sound, bool loop) {
  if (SoundManager* s = SoundManager::Instance) s->PlaySound(sound, 1, 1, loop);
}
void Stop(S sound) {
  if (SoundManager* s = SoundManager::Instance) s->StopSound(sound);
}
void Warn(const char* text) { MessageLogManager::Post(text, MessageLogManager::MessageType::Warning, false); }
}  // namespace

// Pull-up takes precedence over terrain: the terrain test runs only when the plane is not low. The
// descent alarm is judged separately in either case.
void FlightHandler::AltitudeAlertCheck() {
  // The per-frame step has checked the flight controller.
  FlightManager* fm = Manager();
  const float dt = Time::DeltaTime();
  if (AlertCooldown > 0)
    AlertCooldown -= dt;
  else
    AlertCooldown = 0;
  const int altimeter = fm->GetPublicAltitude();
  // Gear down over land is a normal approach and does not count as low; over water the gear makes
  // no difference.
  const bool low = altimeter <= 100 && (!fm->IsLandingGearDown || fm->IsOverWater);
  if (low) {
    LowAltitudeTime += dt;
    if (LowAltitudeTime >= 3 && !IsLowAltitudeAlertActive && AlertCooldown <= 0) {
      TerrainWarnTime = 0;
      // Pull-up and terrain share this cooldown, so either one also holds back the other for a
      // while.
      AlertCooldown = fm->PlaneSettings.AlertCooldownTime;
      Warn("海拔过低! (拉起或放下起落架)");
      IsTerrainHitAlertActive = false;
      // The terrain sound loops, so it has to be stopped before pull-up takes over.
      Stop(S::TerrainWarn);
      Play(S::PullUpWarn, true);
      IsLowAltitudeAlertActive = true;
    }
  } else {
    // The time is cleared only when a sounding alert ends. Shorter dips add up here: two of 1.5
    // seconds reach the 3 second mark.
    if (IsLowAltitudeAlertActive) {
      LowAltitudeTime = 0;
      Stop(S::PullUpWarn);
      IsLowAltitudeAlertActive = false;
    }
    TerrainAlertCheck(dt);
  }
  DescentAlertCheck(dt, altimeter);
}

bool FlightHandler::IsTerrainAhead() {
  FlightManager* fm = Manager();
  // The terrain warning needs a plane the player controls, in the air and not already under the
  // pull-up alert. Below 30% of top speed it stays quiet too.
  if (!fm->IsControllable || IsLowAltitudeAlertActive || fm->IsOnGround) return false;
  if (FlightModel::SpeedRatio(PlaneSpeed, fm->GetActivePlaneConfig().MaxSpeed) < 0.3f) return false;
  // The ray runs level, so it finds ground that rises to the plane's height and not the ground a
  // descending plane points at.
  Vector3 level(ForceDirection.x, 0, ForceDirection.z);
  // Straight up or down there is no "ahead" to look along.
  if (level.SqrMagnitude() <= 0) return false;
  const Transform& t = GetTransform();
  // Starts 20 along the flight direction and 8 above the plane.
  const Vector3 from = t.Position() + ForceDirection * 20 + t.Up() * 8;
  return Physics::Raycast(from, level.Normalized(), 1500, fm->GroundLayerMask, QueryTriggers::Ignore);
}

void FlightHandler::TerrainAlertCheck(float dt) {
  if (IsTerrainAhead()) {
    TerrainWarnTime += dt;
    // Terrain must stay ahead for a full second, as any frame without it resets the time below.
    // The looping sound then plays until the way is clear.
    if (TerrainWarnTime >= 1 && !IsTerrainHitAlertActive && AlertCooldown <= 0) {
      AlertCooldown = Manager()->PlaneSettings.AlertCooldownTime;
      IsTerrainHitAlertActive = true;
      Warn("地形碰撞警告！ 拉开避免碰撞!");
      Play(S::TerrainWarn, true);
    }
    return;
  }
  TerrainWarnTime = 0;
  if (IsTerrainHitAlertActive) {
    Stop(S::TerrainWarn);
    IsTerrainHitAlertActive = false;
  }
}

void FlightHandler::DescentAlertCheck(float dt, int altimeter) {
  FlightManager* fm = Manager();
  // Compares the two stored altitudes, so the limit is a drop of 1 per stored step and not per
  // second.
  if (fm->PrevFixedAltitude - fm->FixedAltitude >= 1) {
    // Above 2000 no descent time is gathered.
    if (altimeter > 2000) return;
    // Not reset between descents: once a second has built up, a later dive sounds at once.
    LosingAltitudeWarnTime += dt;
    if (LosingAltitudeWarnTime >= 1 && !IsLosingAltitudeAlertActive) {
      Play(S::Alarm1, false);
      Warn("高度迅速下降!");
      IsLosingAltitudeAlertActive = true;
    }
  } else if (IsLosingAltitudeAlertActive) {
    Stop(S::Alarm1);
    IsLosingAltitudeAlertActive = false;
  }
}

}  // namespace tv
