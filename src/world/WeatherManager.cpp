/*
 * Sets rain and sky material on request, and rolls for lightning on each frame once the stored
 * rain strength is at least 0.6. A strike resets the shared lightning members and starts a task
 * that takes the stage up and down twice, with the bolt's particles switched on until it ends or
 * the player leaves the flight.
 */
#include "world/WeatherManager.h"

#include <algorithm>

#include "missions/LevelManager.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "ui/SoundManager.h"

namespace tv {

void WeatherManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WeatherManager::SetWeather(float PercentDay, bool isRaining, float rainStrength) {
  // OnFrame tests this strength, which stays at 0 until the first call, so there are no storms
  // before then.
  CurRainStrength = rainStrength;
  auto rain = [&](ParticleSystem* p, float rate) {
    if (!p) return;
    p->Emission.Enabled = isRaining;
    if (isRaining) p->Emission.RateOverTime = rainStrength * rate;
  };
  rain(RainWorld.Get(), 2000);
  rain(RainSplashController.Get(), 50);
  // The thresholds are checked from the top down, so each material covers the range up to the next
  // one: 0.7 shows MorningMaterial, 0.45 AlmostNightMaterial and 0.1 NightMaterial.
  if (Renderer* sky = SkyBox.Get())
    sky->SetSharedMaterial(PercentDay >= 1      ? DayMaterial
                           : PercentDay >= 0.6f ? MorningMaterial
                           : PercentDay >= 0.3f ? AlmostNightMaterial
                                                : NightMaterial);
}

void WeatherManager::OnFrame() {
  if (CurRainStrength < 0.6f) return;
  const float dt = Time::DeltaTime();
  ThunderCooldown = std::max(0.0f, ThunderCooldown - dt);
  Random& rng = Random::Shared();
  if (Mathf::RoundHalfEven(rng.Range(0.0f, (2 - CurRainStrength) * 200)) != 0) return;
  if (ThunderCooldown <= 0) {
    const bool loud = rng.Range(0, 5) == 0;
    if (SoundManager* sound = SoundManager::Instance)
      sound->PlaySound(loud ? SoundManager::SoundList::Thunder2 : SoundManager::SoundList::Thunder1, 1, 1, false);
    // The louder draw, Thunder2, blocks further thunder for 6 seconds and Thunder1 for 8; strikes
    // go on meanwhile without sound.
    ThunderCooldown = loud ? 6.0f : 8.0f;
  }
  LightningStage = 0;
  NumCompleted = 0;
  LightningUpwards = true;
  if (ParticleSystem* bolt = Lightning.Get()) {
    bolt->Emission.Enabled = true;
    bolt->Play(true);
  }
  const float rise = rng.Range(15.0f, 25.0f);
  const float fall = rng.Range(0.5f, 7.0f);
  StartTask(Strike(rise, fall));
}

Task WeatherManager::Strike(float RiseSpeed, float FallSpeed) {
  using States = LevelManager::PlayerLevelStates;
  for (;;) {
    const bool ingame = LevelManager::Instance && LevelManager::Instance->ActiveLevelState == States::Ingame;
    // Two peaks are needed: a stage of 0 after the first one turns upwards again below.
    if ((LightningStage <= 0 && !LightningUpwards && NumCompleted > 1) || !ingame) {
      if (ParticleSystem* bolt = Lightning.Get()) bolt->Emission.Enabled = false;
      co_return;
    }
    LightningStage = Mathf::Clamp01(LightningStage + (LightningUpwards ? RiseSpeed : -FallSpeed) * Time::DeltaTime());
    if (LightningStage >= 1) {
      LightningUpwards = false;
      ++NumCompleted;
    } else if (LightningStage <= 0 && NumCompleted <= 1) {
      LightningUpwards = true;
    }
    co_await NextFrame{};
  }
}

}  // namespace tv
