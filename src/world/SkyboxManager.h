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
  // The clock: the hour the briefing (or the training) asks for, the hour shown, and the hour
  // of the last mission (a retry repeats it).
  float WantedTime = 9;
  float CurrentTime = 9;
  float CachedLastLevelTime = 9;

  // Sets the weather of the running mission.
  void SetWeather(WeatherStates WeatherOveride) { CurrentWeatherState = WeatherOveride; }
  void SetWantedTime(float Value) { WantedTime = Value; }
  void SetTime(float Value) {
    CurrentTime = Value;
    CachedLastLevelTime = Value;
  }
  void SetTimeAsWanted() { SetTime(WantedTime); }
  void ReSetTime() { SetTime(CachedLastLevelTime); }

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
