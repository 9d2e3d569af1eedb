/*
 * Brings the game up headless just far enough to read its level catalogue, then describes each
 * level in one line. ListLevels loads the content, installs a store in memory, steps the loading
 * scene until start-up is done and builds the lines from both the content and the live managers.
 * Those managers are reached through their Instance pointers, so the lines are made before the
 * engine shuts down.
 */
#include "app/ListLevelsRun.h"

#include <cstdio>
#include <set>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "content/scene/GameScene.h"
#include "missions/LevelManager.h"
#include "platform/core/Format.h"
#include "platform/loop/Engine.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
// The first match wins: a boss level that also opens its screen is "first", and level 0 is
// "training" whatever the other tests would say.
const char* KindOf(const LevelManager& lm, int id) {
  if (id == 0) return "training";
  if (lm.IsFirstLevelOfScreen(id)) return "first";
  if (lm.IsLevelBossLevel(id)) return "boss";
  if (lm.IsLevelFreeFlight(id)) return "free";
  return "ordinary";
}

// Usable aircraft 0, 2 and 5 give "0,2,5"; with none the text is empty and the line shows
// "allowed=" alone.
std::string Allowed(const PlaneManager& planes, int level) {
  std::string ids;
  for (int id = 0; id < planes.TotalPlanes; ++id)
    if (planes.IsPlaneUsable(level, id)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  return ids;
}

std::string Line(const GameContent& content, const LevelManager& lm, const PlaneManager& planes, int id) {
  const LevelData& level = lm.Levels[static_cast<size_t>(id)];
  // A set, so two destinations in one region count once. Airport IDs outside the content's list
  // add no region, though they still count in destinations=.
  std::set<int> regions;
  for (const AirportData& a : level.DestinationAirport)
    if (a.AirportID >= 0 && a.AirportID < static_cast<int>(content.Airports.size()))
      regions.insert(content.Airports[static_cast<size_t>(a.AirportID)].Region);
  // Null when the list is too short for this level or its entry is empty; the line then says
  // untimed, a limit of 0 and no star.
  const auto* own =
      id < static_cast<int>(content.LevelContents.size()) && content.LevelContents[static_cast<size_t>(id)]
          ? &*content.LevelContents[static_cast<size_t>(id)]
          : nullptr;
  const bool timed = own && own->IsLevelTimed;
  return "level " + std::to_string(id) + ": kind=" + KindOf(lm, id) + " page=" + std::to_string(lm.PageOf(id)) +
         " timed=" + Format::Bool(timed) + " time_limit=" + Format::Float(timed ? own->TotalLevelTime : 0) +
         " allowed=" + Allowed(planes, id) + " destinations=" + std::to_string(level.DestinationAirport.size()) +
         " regions=" + std::to_string(regions.size()) + " star=" + Format::Bool(own && !own->Collectables.empty());
}
}  // namespace

std::vector<std::string> ListLevels(const AppOptions& options, std::string& error) {
  GameContent content;
  const auto dir = options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir;
  if (!LoadGameContent(dir, content, error)) {
    error = "content could not be loaded: " + error;
    return {};
  }
  // Nothing the listing does may touch a saved game.
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  std::vector<std::string> lines;
  {
    // The inner block ends the engine before the store it used is taken away.
    Engine engine;
    AddHeadlessSystems(engine);
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    HeadlessDriver driver(engine, 1.0 / 60.0);
    driver.StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; }, 2000);
    const LevelManager* lm = LevelManager::Instance;
    const PlaneManager* planes = PlaneManager::Instance;
    // Tested again here because the stepping can also end without start-up having finished.
    if (!GameManager::Instance || !GameManager::Instance->HasFinishedStartupProcedure || !lm || !planes)
      error = "the game did not come up";
    else
      for (int id = 0; id < static_cast<int>(lm->Levels.size()); ++id) lines.push_back(Line(content, *lm, *planes, id));
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  return lines;
}

int RunListLevels(const AppOptions& options) {
  std::string error;
  const std::vector<std::string> lines = ListLevels(options, error);
  if (!error.empty()) {
    // Errors go to stderr, so stdout carries nothing but level lines.
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace tv
