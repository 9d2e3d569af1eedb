/*
 * Keeps the water level of the current aircraft and switches its spray particles and sound along
 * with IsSpraying. OnFrame drains the tank while spraying, CollectWater refills it, and
 * SetWaterSpray is where spraying starts or stops.
 */
#include "missions/WaterSprayerManager.h"

#include <algorithm>
#include <string>

#include "missions/LevelManager.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/render/ParticleSystem.h"
#include "roster/PlaneManager.h"
#include "ui/MessageLogManager.h"
#include "ui/SoundManager.h"

namespace tv {

void WaterSprayerManager::OnCreate() {
  Instance = this;
  // Filled before the spray is switched off, since SetWaterSpray treats an empty tank as a reason
  // to post the out-of-water message.
  WaterLevel = 1;
  SetWaterSpray(false);
}

void WaterSprayerManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Returns an index into WaterData, not a plane ID, or -1 when the aircraft has no spray entry.
int WaterSprayerManager::GetWaterIDByPlane(int planeId) const {
  for (size_t i = 0; i < WaterData.size(); ++i)
    if (WaterData[i].PlaneID == planeId) return static_cast<int>(i);
  return -1;
}

void WaterSprayerManager::SetWaterSpray(bool doSpraying) {
  const int id = GetWaterIDByPlane(PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1);
  // An aircraft without an entry leaves the spray state, particles and sound untouched.
  if (id < 0) return;
  ParticleSystem* spray = WaterData[static_cast<size_t>(id)].WaterSprayParticles.Get();
  if (WaterLevel > 0) {
    IsSpraying = doSpraying;
  } else {
    IsSpraying = false;
    MessageLogManager::Post("没水了！ 撇去或降落在水上以补充水分!", MessageLogManager::MessageType::Normal, false);
    if (LevelManager::Instance && LevelManager::Instance->ActiveLevelID == 7) HasLoggedOutOfWater = true;
  }
  if (spray) {
    spray->Emission.Enabled = IsSpraying;
    if (IsSpraying)
      spray->Play();
    else
      spray->Stop();
  }
  if (SoundManager* sound = SoundManager::Instance) {
    if (IsSpraying)
      sound->FadeInAudio(SoundManager::SoundList::WaterSpray, 1, 1, true);
    else
      sound->FadeOutAudio(SoundManager::SoundList::WaterSpray, true);
  }
}

void WaterSprayerManager::OnFrame() {
  const float dt = Time::DeltaTime();
  if (TimeSinceLastCollectMessage > 0) TimeSinceLastCollectMessage = std::max(0.0f, TimeSinceLastCollectMessage - dt);
  if (!IsSpraying) return;
  // At 0.05 per second a full tank lasts 20 seconds. The frame after the level reaches zero or
  // less calls SetWaterSpray, whose empty branch posts the message and clears IsSpraying, so the
  // early return above keeps it from repeating every frame.
  if (WaterLevel > 0)
    WaterLevel -= WaterDrainSpeed * dt;
  else
    SetWaterSpray(false);
}

void WaterSprayerManager::CollectWater(float amount) {
  // The refill is divided by the contact amount; a frame with no time in it (a paused game)
  // collects nothing rather than dividing by zero.
  if (!(amount > 0)) return;
  WaterLevel = Mathf::Clamp01(WaterLevel + WaterDrainSpeed / amount);
  // Only the message is held back; the refill above has already been applied.
  if (TimeSinceLastCollectMessage > 0) return;
  TimeSinceLastCollectMessage = 5;
  MessageLogManager::Post("水位: " + std::to_string(Mathf::RoundToInt(WaterLevel * 100)) + "%",
                          MessageLogManager::MessageType::Normal, true);
  // A full tank doubles the wait to 10 seconds, as further contact has no new level to report.
  if (WaterLevel >= 1) TimeSinceLastCollectMessage = 10;
}

}  // namespace tv
