/*
 * Translates the level enumerations to and from the names used in the content files. Each
 * enumeration has one table that serves both directions, so a name that is written can be read
 * back to the same value.
 */
#include "missions/data/LevelData.h"

#include <array>
#include <utility>

namespace tv {

namespace {
// The returned view points at a string literal, so it stays valid for the whole run. A value
// without a row yields "Unknown", which FromName does not accept back.
template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E v) {
  for (const auto& [value, name] : table)
    if (value == v) return name;
  return "Unknown";
}

// The match is exact, including case: "Night" is found, while "night" gives nullopt, and it is
// left to the caller to choose what happens then.
template <class E, size_t N>
std::optional<E> FromName(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name) {
  for (const auto& [value, text] : table)
    if (text == name) return value;
  return std::nullopt;
}

using T = LevelEnums::TimeOfDay;
using W = LevelEnums::WeatherStates;
using R = LevelEnums::RunwayModes;

// A new enumerator needs a row here and a larger array size. A size larger than the number of rows
// would compile, but the spare entries would pair value 0 with an empty name, and an empty string
// would then read as Morning.
constexpr std::array<std::pair<T, std::string_view>, 5> kTimes{{{T::Morning, "Morning"},
                                                                {T::Midday, "Midday"},
                                                                {T::Afternoon, "Afternoon"},
                                                                {T::Dusk, "Dusk"},
                                                                {T::Night, "Night"}}};
constexpr std::array<std::pair<W, std::string_view>, 7> kWeather{{{W::Sunny, "Sunny"},
                                                                  {W::Clear, "Clear"},
                                                                  {W::Cloudy, "Cloudy"},
                                                                  {W::MinRain, "MinRain"},
                                                                  {W::MidRain, "MidRain"},
                                                                  {W::HeavyRain, "HeavyRain"},
                                                                  {W::ThunderStorms, "ThunderStorms"}}};
constexpr std::array<std::pair<R, std::string_view>, 4> kModes{
    {{R::AlwaysOn, "AlwaysOn"}, {R::AlwaysOff, "AlwaysOff"}, {R::Normal, "Normal"}, {R::Reverse, "Reverse"}}};
}  // namespace

std::string_view LevelEnums::Name(TimeOfDay v) { return NameOf(kTimes, v); }
std::string_view LevelEnums::Name(WeatherStates v) { return NameOf(kWeather, v); }
std::string_view LevelEnums::Name(RunwayModes v) { return NameOf(kModes, v); }
std::optional<LevelEnums::TimeOfDay> LevelEnums::TimeOfDayFromName(std::string_view n) { return FromName(kTimes, n); }
std::optional<LevelEnums::WeatherStates> LevelEnums::WeatherFromName(std::string_view n) {
  return FromName(kWeather, n);
}
std::optional<LevelEnums::RunwayModes> LevelEnums::RunwayModeFromName(std::string_view n) {
  return FromName(kModes, n);
}

}  // namespace tv
