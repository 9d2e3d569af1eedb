/*
 * Builds a headless engine with the game's content and lets a test drive it frame by frame. The
 * constructor installs the preference store, loads the content and then creates the engine, its
 * systems, the driver and the scenes. Start loads the first scene and steps until start-up ends
 * and the screens rest; it must come before a test that needs the menus.
 */
#include "support/GameHarness.h"

#include <cstdlib>
#include <stdexcept>

#include "app/GameRun.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiRoot.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"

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
  // The same systems as the headless game.
  input_ = &AddHeadlessSystems(*engine_);
  // Never the developer's own bundle cache; a test that needs one sets its folder.
  engine_->GetResources().Bundles().SetDirectory(std::filesystem::temp_directory_path() / "tervalis-tests-no-cache");
  driver_ = std::make_unique<HeadlessDriver>(*engine_, frameTime);
  RegisterScenes(*engine_, content_);
}

// The driver was built on the engine and goes first; the preference store is removed last, so it
// is still there while the engine is torn down.
GameHarness::~GameHarness() {
  driver_.reset();
  engine_.reset();
  Preferences::Install(nullptr);
}

void GameHarness::Tap(Vector2 p) {
  // The step in between lets one frame see the press before the release comes.
  input_->InjectPointer(1, Touch::TouchPhase::Began, p);
  Step(1);
  input_->InjectPointer(1, Touch::TouchPhase::Ended, p);
  Step(1);
}

Vector2 GameHarness::UiToWindow(Vector3 uiPoint) const {
  UiRoot* root = engine_->GetScene().FindComponent<UiRoot>();
  // Without a UiRoot, a 1280x720 window at one pixel per unit is assumed: (100, 50) becomes (740,
  // 310).
  return root ? root->WorldToScreen(uiPoint) : Vector2{uiPoint.x + 640, 360 - uiPoint.y};
}

NullAudioBackend& GameHarness::AudioOut() {
  auto* out = dynamic_cast<NullAudioBackend*>(engine_->GetSystem<AudioSystem>()->Backend());
  if (!out) throw std::logic_error("the harness runs on the null audio backend");
  return *out;
}

PreferenceStore& GameHarness::Prefs() { return Preferences::Current(); }

bool GameHarness::Start(int maxFrames) {
  engine_->LoadScene("scene_loader");
  for (frames_ = 0; frames_ < maxFrames; ++frames_) {
    GameManager* gm = GameManager::Instance;
    // A failed start-up leaves the loop early rather than using up maxFrames.
    if (gm && (gm->HasFinishedStartupProcedure || gm->StartupFailed())) break;
    driver_->Step(1);
  }
  const bool started = GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure;
  return started && SettleScreens();
}

bool GameHarness::SettleScreens(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    const MenuScreenManager* screens = MenuScreenManager::Instance;
    // Tested before stepping, so screens already at rest cost no frame.
    if (!screens || !screens->IsTransitioning()) return true;
    driver_->Step(1);
    ++frames_;
  }
  return false;
}

}  // namespace tv
