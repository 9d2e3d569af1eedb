/*
 * Draws the ring positions for the whole island and writes them to rings.json in the content
 * folder. It starts the real game headless, waits for start-up, places the terrain chunks and lets
 * LevelManager choose the positions. The random generator is seeded and in-memory preferences are
 * installed before the engine exists, so the draw depends on the seed and not on a player's saved
 * settings.
 */
#include "app/AuthorRingsRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "content/data/SpecialsLoader.h"
#include "content/scene/GameScene.h"
#include "missions/LevelManager.h"
#include "platform/core/Random.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Layers.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "world/MapChunkManager.h"
#include "world/data/WorldData.h"

namespace tv {

namespace {
// Every chunk's collision at once: the candidates are tested against the whole island.
void LoadEveryChunk(Engine& engine) {
  // Without a chunk manager or container the chunks are still placed, only without a parent. Grid
  // cells that have no template are skipped.
  MapChunkManager* chunks = MapChunkManager::Instance;
  GameObject* container = chunks ? chunks->MapContainer.Get() : nullptr;
  if (MenuScreenManager::Instance)
    if (GameObject* map = MenuScreenManager::Instance->MainMap.Get()) map->SetActive(true);
  for (int x = 0; x < WorldGrid::Chunks; ++x)
    for (int y = 0; y < WorldGrid::Chunks; ++y)
      if (const TemplateBuilder* build =
              engine.GetResources().FindTemplate(MapChunkManager::ChunkName("PRELOAD", x, y)))
        engine.GetScene().Instantiate(*build, container ? &container->GetTransform() : nullptr);
}

// The engine lives and ends inside this function, so only the copied positions leave it. False
// comes with the reason in error.
bool Author(const AppOptions& o, RingsData& out, std::string& error) {
  GameContent content;
  const auto dir = o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir;
  if (!LoadGameContent(dir, content, error)) return false;
  Engine engine;
  AddHeadlessSystems(engine);
  RegisterScenes(engine, content);
  engine.LoadScene("scene_loader");
  HeadlessDriver driver(engine, 1.0 / 60.0);
  driver.StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; }, 3000);
  LevelManager* lm = LevelManager::Instance;
  // The wait above can end at its limit without start-up having finished, so the condition is
  // tested again.
  if (!lm || !GameManager::Instance->HasFinishedStartupProcedure) {
    error = "the game did not come up";
    engine.Shutdown();
    return false;
  }
  LoadEveryChunk(engine);
  // Two frames pass between placing the chunks and testing positions against them.
  driver.Step(2);
  // Replaces the manager's own mask, and must be set before the positions are generated.
  lm->RingCollisionLayers = Layers::GetMask({"Default", "Terrain", "Buildings"});
  lm->GenerateRandomRingPositions();
  out.Positions = lm->CollectableRingPositions;
  engine.Shutdown();
  return true;
}
}  // namespace

int RunAuthorRings(const AppOptions& o) {
  // Without --seed this mode uses 1, not the clock, so a plain run can be repeated.
  const uint32_t seed = o.Seed >= 0 ? static_cast<uint32_t>(o.Seed) : 1;
  Random::Shared().Seed(seed);
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  RingsData rings;
  std::string error;
  const bool ok = Author(o, rings, error);
  // Author has returned, so its engine is gone before the store is removed.
  Preferences::Install(nullptr);
  if (!ok) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const auto file = (o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir) / "rings.json";
  // Opening truncates the old rings.json, which is why it waits until the positions exist; a
  // failed run leaves the file as it was.
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << WriteRings(rings);
  // Flushing here brings a failed open or write to light before success is reported.
  if (!stream.flush()) {
    std::fprintf(stderr, "error: %s could not be written\n", file.generic_string().c_str());
    return 1;
  }
  std::printf("rings: %zu\nfile: %s\nseed: %u\n", rings.Positions.size(), file.generic_string().c_str(), seed);
  return 0;
}

}  // namespace tv
