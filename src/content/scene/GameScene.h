#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/data/AircraftModelData.h"
#include "content/data/HdMapSettingsLoader.h"
#include "content/data/TextsLoader.h"
#include "flight/config/PlaneConfig.h"
#include "missions/data/LevelContentData.h"
#include "missions/data/LevelData.h"
#include "missions/data/SpecialsData.h"
#include "roster/data/PlaneInternalData.h"
#include "world/data/WorldData.h"

namespace tv {

class Engine;
class Scene;

class ContentSettings;
class GameManager;

// The menus' settings: where their links lead and the hidden debug switch.
struct MenuSettings {
  std::string StoreBaseURL{};
  std::string FeedbackRecipients{};
  int DebugModePressCount = 7;
  float DebugModeTimeWindow = 30;
};
void ReadMenuSettings(const ContentSettings& settings, MenuSettings& out);
void ApplyMenuSettings(const MenuSettings& settings, GameManager& gm);

// The host's settings: the service mail address's domain and the advert timer's interval (s).
struct HostSettings {
  std::string ServiceMailDomain{};
  int NativeTimerInterval = 30;
};
void ReadHostSettings(const ContentSettings& settings, HostSettings& out);

// Everything the scenes are assembled from, loaded and checked before the game starts.
struct GameContent {
  std::vector<PlaneInternalData> Planes;
  GlobalPlaneConfig GlobalSettings;
  std::vector<AircraftModelData> AircraftModels;  // how each roster aircraft looks, by ID
  std::vector<AirportSiteData> Airports;
  std::vector<std::string> Regions;  // the airports' regions, by index
  WorldData World;                   // the island's seed and shape
  std::filesystem::path AssetDir;    // where the baked assets are
  std::vector<LevelData> Levels;
  std::vector<std::string> PageNames;
  int LevelsPerPage = 4;
  // Each level's own objects (content/levels/lev_N.json); empty where the file is missing or broken.
  std::vector<std::optional<LevelContentData>> LevelContents;
  std::vector<std::string> PositivePhrases;
  Color InactiveWaypointColor, ActiveWaypointColor, CollectedWaypointColor;
  std::u16string EncryptionKey;
  std::string MoreGamesURL;
  std::string AssetServerURL;  // the asset server's base address (empty: none)
  // The HD map's bundle as the build baked it: what a download must match (empty when the bake
  // installed none).
  HdMapSettings HdMap;
  int HDMapStallSeconds = 30;  // a download fails after this long without a byte
  MenuSettings Menus;
  HostSettings Host;
  GameTexts Texts;
  SpecialsData Specials;  // the special missions' objects (content/specials.json)
  RingsData Rings;        // the ring hunt's candidates (content/rings.json)
};

// Loads content/ (roster, aircraft models, levels, settings). Returns false with a message naming the file and
// field when something is wrong.
bool LoadGameContent(const std::filesystem::path& contentDir, GameContent& out, std::string& error);

// The folder with the game's content: $TERVALIS_CONTENT, or content/ next to the source tree the
// binary was built from, or ./content.
std::filesystem::path DefaultContentDirectory();

// The folder with the baked assets: $TERVALIS_ASSETS, or baked/ in the build tree the binary
// was built in, or ./baked.
std::filesystem::path DefaultAssetDirectory();

// Names the object trees of both scenes and registers them and the chunk templates with the engine.
void RegisterScenes(Engine& engine, const GameContent& content);

// The two scene recipes (RegisterScenes uses them; tests may call them directly).
void BuildLoaderScene(Scene& scene);
void BuildGameScene(Scene& scene, const GameContent& content);

}  // namespace tv
