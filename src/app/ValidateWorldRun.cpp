/*
 * Starts the game headless, takes the island terrain it built and reports on it one check per
 * line. RunValidateWorld owns the set-up and tear-down, StartUp steps the engine to the menu, and
 * Report prints what RunChecks gathers from the terrain and the live scene. The checks read the
 * running engine through bare pointers in the context, so they must finish before Shutdown.
 */
#include "app/ValidateWorldRun.h"

#include <cstdio>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/WorldValidation.h"
#include "content/island/TerrainBake.h"
#include "content/island/WorldChecks.h"
#include "content/scene/GameScene.h"
#include "platform/assets/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "world/MapChunkManager.h"

namespace tv {

namespace {
// The command line's seed and asset folder are applied after loading, so they win over what the
// content says. A negative seed means none was given, while 0 is a real seed.
bool LoadContentFor(const AppOptions& o, GameContent& content, std::string& error) {
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) return false;
  if (o.Seed >= 0) content.World.Seed = static_cast<uint32_t>(o.Seed);
  if (!o.AssetDir.empty()) content.AssetDir = o.AssetDir;
  return true;
}

// Gives up after 2000 frames, about 33 seconds of game time. The chunk manager is required too,
// since the checks' context is filled from it.
bool StartUp(Engine& engine) {
  engine.LoadScene("scene_loader");
  for (int i = 0; i < 2000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++i)
    engine.RunFrame(1.0 / 60);
  return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure && MapChunkManager::Instance;
}

// Every check in the order printed: the terrain's own, then the built scene's.
std::vector<WorldChecks::Result> RunChecks(const WorldValidation::Context& c) {
  namespace V = WorldValidation;
  const GameContent& content = *c.Content;
  // The collision check needs the bundle's report, so it is made first although its own verdict is
  // printed last.
  const V::BundleReport bundle = V::Bundle(c);
  std::vector<WorldChecks::Result> out = {V::Names(c), V::Placement(c), V::Collision(c, bundle)};
  for (auto& r : WorldChecks::All(*c.Bake, content.World, content.Airports, content.Regions)) {
    if (r.Name == "water") {
      // The sea's shape from the terrain, and its colliders in the scene: one verdict.
      const WorldChecks::Result scene = V::SceneWater(c);
      // The scene can only worsen the verdict: a terrain failure stays a failure even when the
      // colliders are fine.
      if (!scene.Ok) r.Ok = false;
      r.Detail += (r.Detail.empty() ? "" : " ") + scene.Detail;
    }
    out.push_back(std::move(r));
  }
  out.push_back(V::LayerUse(c));
  out.push_back(V::Sky(c));
  out.push_back(bundle.Check);
  return out;
}

int Report(const WorldValidation::Context& c) {
  const GameContent& content = *c.Content;
  std::printf("world: seed=%u chunks=%d airports=%zu regions=%zu peak=%.1f\n", content.World.Seed,
              WorldGrid::Chunks * WorldGrid::Chunks, content.Airports.size(), content.Regions.size(),
              c.Bake->MaxHeight());
  std::printf("terrain: heights_sha256=%s\n", WorldValidation::HeightsHash(*c.Bake).c_str());
  int problems = 0;
  for (const auto& r : RunChecks(c)) {
    // The space before the detail is printed only when there is a detail, so a bare "ok" has
    // nothing trailing.
    if (r.Ok)
      std::printf("check %s: ok%s%s\n", r.Name.c_str(), r.Detail.empty() ? "" : " ", r.Detail.c_str());
    else
      std::printf("check %s: failed %s\n", r.Name.c_str(), r.Detail.c_str());
    problems += r.Ok ? 0 : 1;
  }
  std::printf("problems: %d\n", problems);
  return problems;
}
}  // namespace

int RunValidateWorld(const AppOptions& options) {
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  GameContent content;
  std::string error;
  // Starts as failure, so each path that does not reach a report without problems exits with 1.
  // All paths share the one return, which also removes the preference store.
  int status = 1;
  if (!LoadContentFor(options, content, error)) {
    std::fprintf(stderr, "validate-world: %s\n", error.c_str());
  } else {
    Engine engine;
    AddHeadlessSystems(engine);
    RegisterScenes(engine, content);
    // The asset is asked for only after a complete start-up. The local handle is kept while Report
    // uses the bare pointer taken from it.
    auto bake = StartUp(engine) ? engine.GetResources().LoadAsset<const TerrainBake>("Island") : nullptr;
    if (!bake) {
      std::fprintf(stderr, "validate-world: start-up did not build the island\n");
    } else {
      const WorldValidation::Context c{.TheScene = &engine.GetScene(),
                                       .Res = &engine.GetResources(),
                                       .Chunks = MapChunkManager::Instance,
                                       .Bake = bake.get(),
                                       .Content = &content,
                                       .AssetDir = content.AssetDir};
      // The count is folded to 0 or 1, because a system that keeps eight bits of an exit status
      // would show 256 problems as 0.
      status = Report(c) == 0 ? 0 : 1;
    }
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
