// Start-up to the menu in one process, as the game does it: content, the save store in a fresh
// data folder, the loader scene and the start-up procedure, frame by frame at 60 fps game time. Headless (null
// backends) or with the OpenGL renderer drawing every frame offscreen at 1280 x 720. Prints the milliseconds since
// main() and the frames, up to the end of the start-up procedure (the headless run's `startup_ms` counts the same).
// bench/startup/measure.sh runs it several times and reports medians.
//   bench_startup [--gl] [--data-dir DIR]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameRun.h"
#include "content/scene/GameScene.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

namespace {
const Clock::time_point gStarted = Clock::now();

// The systems of the offscreen media run.
bool AddGlSystems(Engine& engine, OffscreenContext& context) {
  auto backend = GlRenderBackend::Create(context);
  if (!backend) return false;
  AddHeadlessSystems(engine, std::move(backend));
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  bool gl = false;
  std::filesystem::path dir;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--gl"))
      gl = true;
    else if (!std::strcmp(argv[i], "--data-dir") && i + 1 < argc)
      dir = argv[++i];
  }
  Log::SetEcho(false);
  if (dir.empty()) dir = std::filesystem::temp_directory_path() / ("tervalis-startup-" + std::to_string(::getpid()));
  std::unique_ptr<OffscreenContext> context;
  if (gl) {
    std::string error;
    context = OffscreenContext::Create(&error);
    if (!context) {
      std::fprintf(stderr, "no offscreen OpenGL: %s\n", error.c_str());
      return 1;
    }
  }
  Preferences::Install(OpenPreferenceStore(dir).Store);
  GameContent content;
  std::string error;
  if (!LoadGameContent(DefaultContentDirectory(), content, error)) {
    std::fprintf(stderr, "content: %s\n", error.c_str());
    return 1;
  }
  int frames = 0;
  double ms = 0;
  {
    Engine engine;
    if (gl) {
      if (!AddGlSystems(engine, *context)) return 1;
    } else {
      AddHeadlessSystems(engine);
    }
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    // The procedure sets the Menu state, then opens the first screen and says it is done.
    auto atMenu = [] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; };
    for (; frames < 2000 && !atMenu(); ++frames) engine.RunFrame(1.0 / 60.0);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - gStarted).count();
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  std::filesystem::remove_all(dir);
  std::printf("menu_ms: %.1f\nframes: %d\n", ms, frames);
  return frames < 2000 ? 0 : 1;
}
