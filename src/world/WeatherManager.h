#pragma once
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tasks/Task.h"

namespace tv {

class Material;
class ParticleSystem;
class Renderer;

// The older weather: rain by strength, a sky material by the share of daylight, and the same
// thunderstorms as the sky manager's, without their light. The sky manager runs the missions;
// nothing calls SetWeather here.
class WeatherManager : public Component {
 public:
  static inline WeatherManager* Instance = nullptr;

  Ref<ParticleSystem> RainWorld;
  Ref<ParticleSystem> RainSplashController;
  Ref<ParticleSystem> Lightning;
  Ref<Renderer> SkyBox;
  std::shared_ptr<Material> MorningMaterial, DayMaterial, AlmostNightMaterial, NightMaterial;

  float LightningStage = 0;
  bool LightningUpwards = true;
  int NumCompleted = 0;
  float CurRainStrength = 0;
  float ThunderCooldown = 0;

  void SetWeather(float PercentDay, bool isRaining, float rainStrength);

  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void OnFrame() override;

 private:
  Task Strike(float RiseSpeed, float FallSpeed);
};

}  // namespace tv
