/*
 * Runs the sky from a clock while a level is loading or being flown, and holds a fixed menu look
 * in other states. Each mission frame moves the road's wetness, then the hour; the hour gives a
 * period, a light level and a blend, which go to the dome's material and the real-time lights.
 * SetTime stores the hour and draws the weather, whose rain strength also dims the light, wets the
 * road and sets how often lightning strikes. Lightning runs as a task that moves LightningStage
 * over several frames and pushes the light on each of them.
 */
#include "world/SkyboxManager.h"

#include <algorithm>

#include "missions/LevelManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture2D.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
using States = LevelManager::PlayerLevelStates;
using Sounds = SoundManager::SoundList;

States LevelState() { return LevelManager::Instance ? LevelManager::Instance->ActiveLevelState : States::Menu; }

void SetEmission(ParticleSystem* p, bool on, float rate) {
  if (!p) return;
  p->Emission.Enabled = on;
  if (on) p->Emission.RateOverTime = rate;
}

void Play(Sounds s, float volume, bool loop) {
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(s, 1, volume, loop);
}
}  // namespace

// The enumerator's number is part of the resource name (MorningSky loads "Skyboxes/Skybox_1"), so
// renumbering Textures changes which pictures load.
std::string SkyboxManager::TextureResource(Textures t) {
  if (t == Textures::None) return "";
  return "Skyboxes/Skybox_" + std::to_string(static_cast<int>(t));
}

void SkyboxManager::OnCreate() {
  Instance = this;
  body_ = GetComponent<Rigidbody>();
  if (auto* r = GetComponent<MeshRenderer>()) CachedMaterial = r->SharedMaterial();
  if (!CachedMaterial || CachedMaterial->ShaderName() != ShaderName) Log::Error("Skybox is using incorrect shader!");
  // The scene's intensities must be read before the first lighting push, which overwrites them;
  // read later, they would already be scaled by a level.
  for (LightData& d : RealtimeLights) {
    if (Light* l = d.LightObj.Get())
      d.IntensityMultiplier = l->Intensity;
    else
      Log::Error("Realtime light list has missing light objects!");
  }
  // The slots are taken to hold the menu sky already, so SetMenuTexture loads nothing until a
  // mission has changed them.
  FromTexture = Textures::MenuSky;
  NextTexture = Textures::None;
}

void SkyboxManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool SkyboxManager::InMission() const {
  const States s = LevelState();
  return s == States::Loading || s == States::Ingame;
}

void SkyboxManager::SetTime(float Value) {
  CachedLastLevelTime = TimeOfDay = Value;
  // The weather comes before the lighting push because the rain strength drawn here lowers the
  // level.
  ChooseWeather(false);
  UpdateBlending(true);
  UpdateLighting(true);
}

void SkyboxManager::SetWeather(WeatherStates WeatherOveride) {
  // Set first, because ChooseWeather(true) keeps this state and draws only a rain strength for it.
  CurrentWeatherState = WeatherOveride;
  ChooseWeather(true);
}

void SkyboxManager::RainRange(WeatherStates State, float& Low, float& High) {
  Low = High = 0;
  switch (State) {
    case WeatherStates::MinRain: Low = 0.01f, High = 0.2f; break;
    case WeatherStates::MidRain: Low = 0.2f, High = 0.4f; break;
    case WeatherStates::HeavyRain: Low = 0.4f, High = 0.6f; break;
    case WeatherStates::ThunderStorms: Low = 0.6f, High = 1; break;
    default: break;
  }
}

void SkyboxManager::ChooseWeather(bool WeatherOverride) {
  LevelManager* lm = LevelManager::Instance;
  if (!lm || lm->ActiveLevelID <= 0) {
    // The training flight always flies in sunshine, whatever is asked.
    CurrentWeatherState = WeatherStates::Sunny;
    CurRainStrength = 0;
  } else {
    // Free flight draws its weather at random and a listed level brings its own; an id past the
    // end of Levels keeps the state already set.
    if (!WeatherOverride) {
      if (lm->IsLevelFreeFlight(lm->ActiveLevelID))
        CurrentWeatherState = static_cast<WeatherStates>(Random::Shared().Range(0, 7));
      else if (lm->ActiveLevelID < static_cast<int>(lm->Levels.size()))
        CurrentWeatherState = lm->Levels[static_cast<size_t>(lm->ActiveLevelID)].Weather;
    }
    float low = 0, high = 0;
    RainRange(CurrentWeatherState, low, high);
    // Each call draws a new strength, so a retry in MidRain may get 0.25 one time and 0.38 the
    // next. A dry state has a high end of 0 and skips the draw.
    CurRainStrength = high > 0 ? Random::Shared().Range(low, high) : 0;
  }
  ApplyRain();
}

void SkyboxManager::ApplyRain() {
  const bool raining = CurRainStrength > 0;
  if (raining)
    Play(Sounds::RainLoop, CurRainStrength, true);
  else if (SoundManager::Instance)
    SoundManager::Instance->StopSound(Sounds::RainLoop);
  // A strength of 0.5 gives a rate of 500 for the rain and 25 for each splash; when dry, the
  // emitters are switched off and keep their last rate.
  SetEmission(RainWorld.Get(), raining, CurRainStrength * 1000);
  for (const Ref<ParticleSystem>& splash : RainSplashControllers)
    SetEmission(splash.Get(), raining, CurRainStrength * 50);
}

void SkyboxManager::StopRain() {
  // Dry again, so the menus get their full light (a retry draws the rain anew).
  CurRainStrength = 0;
  if (SoundManager::Instance) SoundManager::Instance->StopSound(Sounds::RainLoop);
  SetEmission(RainWorld.Get(), false, 0);
  for (const Ref<ParticleSystem>& splash : RainSplashControllers) SetEmission(splash.Get(), false, 0);
}

void SkyboxManager::SetMenuTexture() {
  SetFromTexture(Textures::MenuSky);
  SetToTexture(Textures::None);
}

// Neighbouring periods share a sky: Midday ends on AfternoonSky, and Afternoon starts from it. The
// picture therefore stays the same when the blend falls from 1 back to 0 at the change.
void SkyboxManager::SetTextures(TimeOfDayPeriod Period) {
  SetFromTexture(Period);
  SetToTexture(Period);
}

namespace {
using Tex = SkyboxManager::Textures;
using Period = SkyboxManager::TimeOfDayPeriod;
// Each period blends from its own sky into the next one's.
Tex FirstOf(Period p) {
  switch (p) {
    case Period::Morning: return Tex::MorningSky;
    case Period::Midday: return Tex::MidDaySky;
    case Period::Afternoon: return Tex::AfternoonSky;
    case Period::Dusk: return Tex::DuskSky;
    case Period::Night: return Tex::NightSky;
  }
  return Tex::MorningSky;
}
Tex SecondOf(Period p) {
  switch (p) {
    case Period::Morning: return Tex::MidDaySky;
    case Period::Midday: return Tex::AfternoonSky;
    case Period::Afternoon: return Tex::DuskSky;
    case Period::Dusk: return Tex::NightSky;
    case Period::Night: return Tex::MorningSky;
  }
  return Tex::MidDaySky;
}
}  // namespace

void SkyboxManager::SetFromTexture(TimeOfDayPeriod P) { SetFromTexture(FirstOf(P)); }
void SkyboxManager::SetToTexture(TimeOfDayPeriod P) { SetToTexture(SecondOf(P)); }

void SkyboxManager::PutTexture(const char* Slot, Textures T) {
  // The old values go out first, so the change of picture and of light land together.
  UpdateLighting(true);
  UpdateBlending(true);
  std::shared_ptr<Texture2D> tex;
  if (T != Textures::None) tex = Texture2D::Load(TextureResource(T));
  if (CachedMaterial) CachedMaterial->SetTexture(Slot, tex);
  StartTask(ReleaseUnusedAssets());
}

void SkyboxManager::SetFromTexture(Textures SelectedTexture) {
  // The clock asks for its textures on every mission frame; this check keeps that from loading a
  // picture and starting an unload each time.
  if (SelectedTexture == FromTexture) return;
  FromTexture = SelectedTexture;
  PutTexture("_MainTex", SelectedTexture);
}

void SkyboxManager::SetToTexture(Textures SelectedTexture) {
  if (SelectedTexture == NextTexture) return;
  NextTexture = SelectedTexture;
  PutTexture("_NextTex", SelectedTexture);
}

Task SkyboxManager::ReleaseUnusedAssets() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) co_return;
  co_await WaitFor(engine->GetResources().UnloadUnusedAssets());
}

void SkyboxManager::UpdateBlending(bool Force) {
  // An unforced call counts frames and writes on every BlendingUpdateRate-th one, the tenth by
  // default. A forced call writes at once and leaves the count as it was.
  if (!Force && ++FramesSinceLastBlendingUpdate < BlendingUpdateRate) return;
  if (!Force) FramesSinceLastBlendingUpdate = 0;
  if (CachedMaterial) CachedMaterial->SetFloat("_Blending", BlendingValue);
}

void SkyboxManager::UpdateLighting(bool Force) {
  if (!Force && ++FramesSinceLastLightingUpdate < LightingUpdateRate) return;
  if (!Force) FramesSinceLastLightingUpdate = 0;
  // Full rain takes off 0.3 and a full flash adds 0.5, with a floor of 0.6. At midday with a
  // strength of 0.8 the level is 1 - 0.24 = 0.76, and 1.26 at the peak of a flash.
  const float level = std::max(0.6f, LightingValue + LightningStage * 0.5f - CurRainStrength * 0.3f);
  appliedLighting_ = level;
  if (CachedMaterial) CachedMaterial->SetFloat("_Lighting", level);
  for (const LightData& d : RealtimeLights)
    if (Light* l = d.LightObj.Get()) l->Intensity = level * d.IntensityMultiplier;
}

// Lighting is continuous across the bands: it falls from 1 to 0.5 over dusk, to 0.25 by midnight,
// and climbs back to 1 by 6. At 19.5 the dusk band is half done, giving lighting 0.75 and blend
// 0.5. From 21 to 24 the night sky stands unblended; it turns towards morning only after midnight.
SkyboxManager::HourLook SkyboxManager::LookAt(float H) {
  auto band = [H](float from, float to) { return (H - from) / (to - from); };
  if (H >= 6 && H < 10) return {Period::Morning, 1, band(6, 10)};
  if (H >= 10 && H < 15) return {Period::Midday, 1, band(10, 15)};
  if (H >= 15 && H < 18) return {Period::Afternoon, 1, band(15, 18)};
  if (H >= 18 && H < 21) return {Period::Dusk, 1 - 0.5f * band(18, 21), band(18, 21)};
  if (H >= 21) return {Period::Night, 0.5f - 0.25f * band(21, 24), 0};
  return {Period::Night, 0.25f + 0.75f * band(0, 6), band(0, 6)};
}

void SkyboxManager::MenuFrame() {
  if (wasInMission_) {
    // Leaving a rainy mission: its rain must not go on over the menus.
    wasInMission_ = false;
    // Runs once per return from a mission, and before the lighting push below so that the rain no
    // longer dims it.
    StopRain();
  }
  BlendingValue = 0;
  LightingValue = 1;
  UpdateBlending(true);
  UpdateLighting(true);
  SetMenuTexture();
}

void SkyboxManager::Wetness(float dt) {
  // A strength of 0.5 soaks a dry road in 20 seconds, while a soaked road takes 60 seconds to dry
  // whatever the rain was.
  if (CurRainStrength > 0)
    GroundWetness += CurRainStrength * dt / 10;
  else
    GroundWetness -= dt / 60;
  GroundWetness = Mathf::Clamp01(GroundWetness);
  if (GroundWetness > 0) {
    FakeCloudRotation.x += (FakeCloudDirectionInc ? 1 : -1) * dt * 0.5f;
    if (FakeCloudRotation.x >= 100) FakeCloudDirectionInc = !FakeCloudDirectionInc;
    if (RoadAtlas) RoadAtlas->SetTextureOffset("_BakedReflectionProbe", FakeCloudRotation);
  }
  if (RoadAtlas) RoadAtlas->SetFloat("_ReflectionAmount", GroundWetness / 3.5f);
}

void SkyboxManager::AdvanceClock(float dt) {
  // The speed is in hours per second: at the default 0.05 a full day lasts 480 seconds.
  TimeOfDay += dt * TimeProgressionSpeed;
  if (TimeOfDay >= 24) TimeOfDay = 0;
  const HourLook look = LookAt(TimeOfDay);
  // Both values must be set before SetTextures, whose texture change pushes them at once.
  // Otherwise the new pair of skies would first show with the old period's blend, close to 1
  // instead of 0.
  LightingValue = look.Lighting;
  BlendingValue = look.Blending;
  SetTextures(look.Period);
  UpdateLighting(false);
  UpdateBlending(false);
}

void SkyboxManager::OnFrame() {
  if (!InMission()) {
    MenuFrame();
    return;
  }
  wasInMission_ = true;
  const float dt = Time::DeltaTime();
  Wetness(dt);
  AdvanceClock(dt);
  if (CurrentWeatherState == WeatherStates::ThunderStorms) ThunderstormStep(dt);
}

void SkyboxManager::ThunderstormStep(float dt) {
  LightningCooldown = std::max(0.0f, LightningCooldown - dt);
  Random& rng = Random::Shared();
  // Only draws up to 0.5 round to 0, so at strength 1 the range of 200 gives a chance of 1 in 400
  // per frame, and at 0.6 the range of 280 gives 1 in 560. The roll is made per frame, so a higher
  // frame rate brings more strikes.
  if (Mathf::RoundHalfEven(rng.Range(0.0f, (2 - CurRainStrength) * 200)) != 0) return;
  // The cooldown holds back only the thunder; a strike drawn during it still flashes, silently.
  if (LightningCooldown <= 0) {
    const bool loud = rng.Range(0, 5) == 0;
    Play(loud ? Sounds::Thunder2 : Sounds::Thunder1, 1, false);
    LightningCooldown = loud ? 6.0f : 8.0f;
  }
  StrikeLightning();
}

void SkyboxManager::StrikeLightning() {
  Random& rng = Random::Shared();
  ++StrikesStarted;
  // Strike works on these members, so they are reset before it starts; values left from a finished
  // strike would end the new one at its first check.
  LightningStage = 0;
  LightningNumCompleted = 0;
  LightningUpwards = true;
  if (ParticleSystem* bolt = Lightning.Get()) {
    bolt->Emission.Enabled = true;
    bolt->Play(true);
  }
  const float rise = rng.Range(15.0f, 25.0f);
  const float fall = rng.Range(0.5f, 7.0f);
  StartTask(Strike(rise, fall));
}

Task SkyboxManager::Strike(float RiseSpeed, float FallSpeed) {
  for (;;) {
    // Over means back at 0 after a second peak. With RiseSpeed 20 and frames of 0.02 seconds the
    // stage goes 0.4, 0.8, 1, then falls at FallSpeed; at 0 after one peak it turns upwards again,
    // after two it stays down and the next pass ends the task.
    const bool over = LightningStage <= 0 && !LightningUpwards && LightningNumCompleted > 1;
    if (over || LevelState() != States::Ingame) {
      if (ParticleSystem* bolt = Lightning.Get()) bolt->Emission.Enabled = false;
      co_return;
    }
    LightningStage = Mathf::Clamp01(LightningStage + (LightningUpwards ? RiseSpeed : -FallSpeed) * Time::DeltaTime());
    if (LightningStage >= 1) {
      LightningUpwards = false;
      ++LightningNumCompleted;
    } else if (LightningStage <= 0 && LightningNumCompleted <= 1) {
      LightningUpwards = true;
    }
    // Forced, since a rise lasts only a few frames and the usual update rate could miss it. The
    // push at stage 0 also takes the glow away again.
    UpdateLighting(true);
    co_await NextFrame{};
  }
}

void SkyboxManager::OnPhysicsStep() {
  if (RotationSpeed <= 0 || !body_) return;
  // The random part adds up to 0.4 degrees per second, drawn anew at each physics step.
  const float degrees = Time::FixedDeltaTime() * (RotationSpeed + Random::Shared().Range(0.0f, 0.4f));
  body_->MoveRotation(body_->Rotation() * Quaternion::Euler(0, degrees, 0));
}

}  // namespace tv
