/*
 * Brings the game up headless, runs the level checks against it and turns their findings into text
 * lines. ValidateContent loads the content, the flight figures and the terrain, steps the engine
 * until start-up is done, and lets the checks build level content on demand through a callback.
 * RunValidateContent prints the result. Finding problems still counts as a successful validation,
 * but the exit status is 1 for problems as well as for a failed bring-up; only the latter writes
 * to stderr.
 */
#include "app/ValidateContentRun.h"

#include <cstdio>
#include <map>

#include "app/GameRun.h"
#include "content/data/FlightFiguresLoader.h"
#include "content/island/TerrainBake.h"
#include "content/scene/FlightWorld.h"
#include "content/scene/GameScene.h"
#include "content/scene/LevelChecks.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
// The counts come first; a problem without a field drops the field together with its space.
std::vector<std::string> Lines(const GameContent& content, const std::vector<LevelChecks::Problem>& problems) {
  std::vector<std::string> lines{"levels: " + std::to_string(content.Levels.size()),
                                 "airports: " + std::to_string(content.Airports.size()),
                                 "problems: " + std::to_string(problems.size())};
  for (const auto& p : problems)
    lines.push_back("problem: " + p.File + (p.Field.empty() ? "" : " " + p.Field) + ": " + p.What);
  return lines;
}
}  // namespace

bool ValidateContent(const AppOptions& options, std::vector<std::string>& lines, int& problems, std::string& error) {
  GameContent content;
  const auto dir = options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir;
  if (!LoadGameContent(dir, content, error)) {
    error = "content could not be loaded: " + error;
    return false;
  }
  // Both file loads fail before the preferences are replaced, so these early returns have nothing
  // to restore.
  auto figures = LoadFlightFigures(dir / "flight-figures.json");
  if (!figures.Ok()) {
    error = figures.Error;
    return false;
  }
  const auto terrain = LoadIslandTerrain(content);
  // Nothing the checks do may touch a saved game.
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  {
    // The block ends the engine's life before the preference store is removed below it.
    Engine engine;
    AddHeadlessSystems(engine);
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    HeadlessDriver driver(engine, 1.0 / 60.0);
    // The wait is bounded, so the condition is tested again afterwards instead of being assumed.
    driver.StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; }, 2000);
    const LevelManager* lm = LevelManager::Instance;
    const PlaneManager* planes = PlaneManager::Instance;
    if (!GameManager::Instance || !GameManager::Instance->HasFinishedStartupProcedure || !lm || !planes) {
      error = "the game did not come up";
    } else {
      // Each level's content built as a mission builds it, kept until the checks are done.
      std::map<int, GameObject*> built;
      Scene& scene = engine.GetScene();
      // Builds level 7 from template "lev_7" once and hands out the same object on later calls. A
      // null goes into the map first, so an id without a template stays null and is not looked up
      // again. The map does not own the objects.
      auto build = [&](int id) -> const LevelDataHandler* {
        auto [at, fresh] = built.try_emplace(id, nullptr);
        if (fresh)
          if (const TemplateBuilder* make = engine.GetResources().FindTemplate("lev_" + std::to_string(id)))
            at->second = (*make)(scene, nullptr);
        return at->second ? at->second->GetComponent<LevelDataHandler>() : nullptr;
      };
      // The checks borrow all of these, and the callback captures locals by reference, so nothing
      // may keep them beyond this call.
      const auto found = LevelChecks::Check({.Content = &content,
                                             .Terrain = terrain.get(),
                                             .Levels = lm,
                                             .Planes = planes,
                                             .Figures = figures.Value,
                                             .Built = build});
      lines = Lines(content, found);
      problems = static_cast<int>(found.size());
    }
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  // Success is read from the error text, so callers must pass `error` in empty.
  return error.empty();
}

int RunValidateContent(const AppOptions& options) {
  std::vector<std::string> lines;
  int problems = 0;
  std::string error;
  if (!ValidateContent(options, lines, problems, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return problems > 0 ? 1 : 0;
}

}  // namespace tv
