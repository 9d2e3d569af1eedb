#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/data/LoadResult.h"
#include "flight/config/PlaneConfig.h"
#include "missions/data/LevelData.h"
#include "persistence/SaveSettings.h"
#include "roster/data/PlaneInternalData.h"
#include "world/data/WorldData.h"

namespace tv {

namespace ContentRules {
inline constexpr int RosterSize = 12;
inline constexpr int LevelCount = 45;
// Everything placed on the map lies within the terrain grid, its heights within the terrain's,
// from the deepest sea floor to the highest peak.
inline constexpr float WorldHalfSize = WorldGrid::HalfExtent;
inline constexpr float WorldMinHeight = WorldGrid::MinHeight;
inline constexpr float WorldMaxHeight = WorldGrid::MaxHeight;
// Runway lights per row.
inline constexpr int MinLamps = 16;
inline constexpr int MaxLamps = 24;
// Levels whose destination is drawn at random until it lies at another airport.
inline constexpr int AirportHoppingLevels[] = {11, 39};
}  // namespace ContentRules

struct RosterContent {
  std::vector<PlaneInternalData> Planes;  // index = aircraft ID
  GlobalPlaneConfig GlobalSettings;
};

// airports.json: the island's airports and the regions they are grouped in.
struct AirportCatalogue {
  std::vector<std::string> Regions;
  std::vector<AirportSiteData> Airports;  // index = airport ID
};

struct LevelCatalogue {
  std::vector<LevelData> Levels;  // index = level ID
  std::vector<std::string> PageNames;
  int LevelsPerPage = 4;
  std::vector<AirportSiteData> Airports;  // index = airport ID, from airports.json beside the levels
  std::vector<std::string> PositivePhrases;
  Color InactiveWaypointColor, ActiveWaypointColor, CollectedWaypointColor;
  std::vector<std::string> Regions;  // from airports.json
};

// settings.json: the save store's key, checked on load, and a flat key/value table of the
// rest (texts, whole numbers, decimals, flags).
class ContentSettings {
 public:
  using Value = std::variant<std::string, int64_t, double, bool>;
  // From "EncryptionKey", which must be there; kept out of Values so nothing prints it.
  SaveSettings Save;
  std::map<std::string, Value> Values;

  bool Has(const std::string& key) const { return Values.count(key) != 0; }
  // A missing key, or one holding another kind of value, gives the fallback (the latter with a
  // warning that names the key). GetFloat accepts whole numbers too.
  std::string GetString(const std::string& key, const std::string& fallback) const;
  int64_t GetInt(const std::string& key, int64_t fallback) const;
  double GetFloat(const std::string& key, double fallback) const;
  bool GetBool(const std::string& key, bool fallback) const;
};

// Loaders never throw; a broken file gives an error and no partial data.
LoadResult<RosterContent> LoadRoster(const std::filesystem::path& file);
LoadResult<AirportCatalogue> LoadAirports(const std::filesystem::path& file);
// Also loads airports.json from the same folder and checks every airport reference against it.
LoadResult<LevelCatalogue> LoadLevelCatalogue(const std::filesystem::path& file);
LoadResult<ContentSettings> LoadSettings(const std::filesystem::path& file);

// The same from text already in memory; fileName is what errors call the file.
LoadResult<RosterContent> ParseRoster(std::string_view text, const std::string& fileName);
LoadResult<AirportCatalogue> ParseAirports(std::string_view text, const std::string& fileName);
LoadResult<LevelCatalogue> ParseLevelCatalogue(std::string_view text, const std::string& fileName,
                                               const std::vector<AirportSiteData>& airports);
LoadResult<ContentSettings> ParseSettings(std::string_view text, const std::string& fileName);

}  // namespace tv
