#pragma once
#include <memory>
#include <string>
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tasks/Task.h"

namespace tv {

class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;

// The sky of a mission, on the sky dome: a 24-hour clock that blends the dome between six
// panoramas, one lighting level for the sky shader and the real-time lights, the weather with
// its rain, wet road and thunderstorms. In menus it shows the menu sky at full light.
class SkyboxManager : public Component {
 public:
  using WeatherStates = LevelEnums::WeatherStates;
  using TimeOfDayPeriod = LevelEnums::TimeOfDay;
  enum class Textures {
    MenuSky = 0,
    MorningSky = 1,
    MidDaySky = 2,
    AfternoonSky = 3,
    DuskSky = 4,
    NightSky = 5,
    None = 6
  };
  struct LightData {
    Ref<Light> LightObj;
    float IntensityMultiplier = 0;  // the light's intensity as the scene made it
  };

  static inline SkyboxManager* Instance = nullptr;
  static constexpr const char* ShaderName = "Unlit/TextureFakeLightingSkybox";

  float RotationSpeed = 0;  // degrees per second
  float TimeProgressionSpeed = 0.05f;
  int LightingUpdateRate = 60;
  int BlendingUpdateRate = 10;
  Ref<ParticleSystem> RainWorld;
  std::vector<Ref<ParticleSystem>> RainSplashControllers;
  Ref<ParticleSystem> Lightning;
  std::vector<LightData> RealtimeLights;
  std::shared_ptr<Material> RoadAtlas;
  std::shared_ptr<Material> CachedMaterial;

  float TimeOfDay = 0;
  float WantedTime = 0;
  float BlendingValue = 0;
  float LightingValue = 0;
  int FramesSinceLastLightingUpdate = 0;
  int FramesSinceLastBlendingUpdate = 0;
  float CurRainStrength = 0;
  float GroundWetness = 0;
  float LightningStage = 0;
  bool LightningUpwards = true;
  int LightningNumCompleted = 0;
  float LightningCooldown = 0;
  Vector2 FakeCloudRotation{0, 0};
  bool FakeCloudDirectionInc = true;

  // The textures in the shader's two slots, the hour of the last SetTime (a retry repeats it)
  // and the mission's weather (the flight's turbulence reads it).
  Textures FromTexture = Textures::MenuSky;
  Textures NextTexture = Textures::None;
  float CachedLastLevelTime = 0;
  WeatherStates CurrentWeatherState = WeatherStates::Sunny;
  // The level the last lighting push gave the shader and the lights.
  float AppliedLighting() const { return appliedLighting_; }

  // The resource a texture is loaded from ("" for None).
  static std::string TextureResource(Textures t);

  void SetWantedTime(float Value) { WantedTime = Value; }
  void SetTimeAsWanted() { SetTime(WantedTime); }
  void SetTime(float Value);
  void ReSetTime() { SetTime(CachedLastLevelTime); }
  // The debug override: this weather, applied at once (training stays sunny).
  void SetWeather(WeatherStates WeatherOveride);
  void SetMenuTexture();
  void SetTextures(TimeOfDayPeriod Period);
  void SetFromTexture(TimeOfDayPeriod Period);
  void SetToTexture(TimeOfDayPeriod Period);
  void SetFromTexture(Textures SelectedTexture);
  void SetToTexture(Textures SelectedTexture);
  void UpdateLighting(bool Force);
  void UpdateBlending(bool Force);
  // A strike of lightning now: two flashes and the lightning's glow, without thunder.
  void StrikeLightning();
  // Strikes started since the sky was made.
  int StrikesStarted = 0;

  // Where the hour H sits: its period, the lighting from the clock alone and the blend.
  struct HourLook {
    TimeOfDayPeriod Period = TimeOfDayPeriod::Morning;
    float Lighting = 1;
    float Blending = 0;
  };
  static HourLook LookAt(float H);
  // The mission's rain strength is drawn from this range (both ends included); 0..0 is dry.
  static void RainRange(WeatherStates State, float& Low, float& High);

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  void ChooseWeather(bool WeatherOverride);
  void ApplyRain();
  void MenuFrame();
  void Wetness(float dt);
  void AdvanceClock(float dt);
  void ThunderstormStep(float dt);
  void StopRain();
  Task Strike(float RiseSpeed, float FallSpeed);
  Task ReleaseUnusedAssets();
  bool InMission() const;
  void PutTexture(const char* Slot, Textures T);

  float appliedLighting_ = 1;
  bool wasInMission_ = false;
  Rigidbody* body_ = nullptr;
};

}  // namespace tv
