#include "support/GameHarness.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
std::filesystem::path SourceContent() {
  if (const char* src = std::getenv("TV_SOURCE_DIR")) return std::filesystem::path(src) / "content";
  return DefaultContentDirectory();
}
}  // namespace

GameHarness::GameHarness(std::unique_ptr<PreferenceStore> store, double frameTime) {
  Preferences::Install(store ? std::move(store) : std::make_unique<MemoryPreferenceStore>());
  std::string error;
  if (!LoadGameContent(SourceContent(), content_, error)) throw std::runtime_error("content: " + error);
  engine_ = std::make_unique<Engine>();
  driver_ = std::make_unique<HeadlessDriver>(*engine_, frameTime);
  RegisterScenes(*engine_, content_);
}

GameHarness::~GameHarness() {
  driver_.reset();
  engine_.reset();
  Preferences::Install(nullptr);
}

PreferenceStore& GameHarness::Prefs() { return Preferences::Current(); }

bool GameHarness::Start(int maxFrames) {
  engine_->LoadScene("scene_loader");
  for (frames_ = 0; frames_ < maxFrames; ++frames_) {
    GameManager* gm = GameManager::Instance;
    if (gm && (gm->HasFinishedStartupProcedure || gm->StartupFailed())) break;
    driver_->Step(1);
  }
  return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure;
}

}  // namespace tv
