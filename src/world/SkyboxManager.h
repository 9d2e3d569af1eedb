#pragma once
#include "missions/data/LevelData.h"
#include "platform/scene/Component.h"

namespace tv {

// The sky of a mission. For now it holds the mission's weather, which the flight's turbulence
// reads; the clock, the sky dome and the rain join it later.
class SkyboxManager : public Component {
 public:
  using WeatherStates = LevelEnums::WeatherStates;

  static inline SkyboxManager* Instance = nullptr;
  WeatherStates CurrentWeatherState = WeatherStates::Sunny;

  // Sets the weather of the running mission.
  void SetWeather(WeatherStates WeatherOveride) { CurrentWeatherState = WeatherOveride; }

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
