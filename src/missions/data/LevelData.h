#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;

// Enumerations the level records use; the level manager and the world alias them.
struct LevelEnums {
  enum class TimeOfDay { Morning = 0, Midday = 1, Afternoon = 2, Dusk = 3, Night = 4 };
  enum class WeatherStates {
    Sunny = 0,
    Clear = 1,
    Cloudy = 2,
    MinRain = 3,
    MidRain = 4,
    HeavyRain = 5,
    ThunderStorms = 6
  };
  // Light sequence of a runway; Reverse also starts the aircraft at the runway's far end.
  enum class RunwayModes { AlwaysOn = 0, AlwaysOff = 1, Normal = 2, Reverse = 3 };

  // Names as the content files write them ("Morning", "HeavyRain", "Reverse").
  static std::string_view Name(TimeOfDay v);
  static std::string_view Name(WeatherStates v);
  static std::string_view Name(RunwayModes v);
  static std::optional<TimeOfDay> TimeOfDayFromName(std::string_view name);
  static std::optional<WeatherStates> WeatherFromName(std::string_view name);
  static std::optional<RunwayModes> RunwayModeFromName(std::string_view name);
};

// One runway of an airport as airports.json gives it, in world coordinates (the mission
// component on the runway's object is RunwayData). Heading is the yaw of the forward take-off
// direction in degrees (0 = +z, 90 = +x); the backward spawn faces the other way from the far end.
struct RunwaySiteData {
  std::string Name;
  Vector3 Position;  // centre of the runway on the ground
  float Heading = 0;
  float Length = 0;
  float Width = 45;
  int Lamps = 20;  // landing lights in each of the two rows along its edges
};

// An airport of the island: each runway becomes one object under the airport's object, so two
// runways of one airport share a parent (airport hopping draws across parents).
struct AirportSiteData {
  int ID = 0;
  std::string Name;
  int Region = 0;  // index into the airports' list of regions
  Vector3 Position;
  std::vector<RunwaySiteData> Runways;
};

// A level's use of one runway. `Obj` is the runway's switchable mission object (it carries the
// RunwayData); the scene fills it in when the airports are assembled.
struct AirportData {
  int AirportID = 0;
  int RunwayIndex = 0;
  Ref<GameObject> Obj;
  Color RunwayLightColor{1, 0.556f, 0, 1};
  LevelEnums::RunwayModes RunwayMode = LevelEnums::RunwayModes::Normal;
};

// One mission of the catalogue.
struct LevelData {
  std::string LevelName;
  std::string Icon;
  std::vector<AirportData> SpawnAirports;
  std::vector<AirportData> DestinationAirport;
  int BaseReward = 0;
  int RewardPerStar = 0;
  int FreeFlightReqStars = 0;
  std::string Destination;
  LevelEnums::TimeOfDay DepartureTime = LevelEnums::TimeOfDay::Morning;
  LevelEnums::WeatherStates Weather = LevelEnums::WeatherStates::Sunny;
  float FuelValue = 0;
  std::string BriefMessage;
  std::string BriefMessageNoPassengerOverride;
};

}  // namespace tv
