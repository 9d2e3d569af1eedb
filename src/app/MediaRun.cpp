#include "app/MediaRun.h"

#include <chrono>
#include <thread>

#include "app/Showcase.h"
#include "app/TestFlight.h"
#include "content/scene/GameScene.h"
#include "platform/app/Screen.h"
#include "platform/app/desktop/DesktopEventPump.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/render/gl/Window.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"

namespace tv {

int RunWithMedia(const MediaOptions& options) {
  std::unique_ptr<Window> window;
  std::unique_ptr<OffscreenContext> offscreen;
  GlContext* context = nullptr;
  if (!options.Headless) {
    window = Window::Create(1280, 720, "Tervalis");
    if (!window) return kNoWindow;
    context = window.get();
  }
  if (!context) {
    std::string error;
    offscreen = OffscreenContext::Create(&error);
    if (!offscreen) {
      Log::Error("No window and no offscreen rendering: " + error);
      return 1;
    }
    context = offscreen.get();
    Screen::SetSize(1280, 720);
  }
  auto backend = GlRenderBackend::Create(*context);
  if (!backend) {
    Log::Error("The OpenGL renderer could not start");
    return 1;
  }

  const bool flying = options.Scene == "game" && options.FlyPlane >= 0;
  if (flying) {
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  } else if (options.Scene == "game") {
    std::filesystem::path dir = options.DataDir.empty() ? DefaultDataDirectory() : options.DataDir;
    OpenedPreferenceStore opened = OpenPreferenceStore(dir);
    if (opened.IsFallback) Log::Warning("Playing without saving: progress is kept in memory only");
    Preferences::Install(std::move(opened.Store));
  }

  int status = 0;
  {
    Engine engine;
    engine.AddSystem(std::make_unique<InputSystem>());
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    if (window) {
      auto& pump = engine.AddSystem(std::make_unique<DesktopEventPump>());
      Window* w = window.get();
      pump.OnResize = [w](int width, int height) { w->OnResized(width, height); };
      pump.OnToggleFullscreen = [w] { w->ToggleFullscreen(); };
    }
    auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
    ui.UseInputSystem = true;  // pointers and hover straight from the input module
    if (window)
      engine.AddSystem(SdlAudioBackend::CreateAudioSystem());
    else
      engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    render.SetUiOverlay(&ui);

    std::vector<AirportSiteData> airports;
    if (options.Scene == "showcase") {
      engine.RegisterScene("showcase", [](Scene& s) { BuildShowcase(s); });
      engine.LoadScene("showcase");
    } else {
      GameContent content;
      std::string error;
      if (!LoadGameContent(options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir, content,
                           error)) {
        Log::Error("Content could not be loaded: " + error);
        return 1;
      }
      RegisterScenes(engine, content);
      engine.LoadScene("scene_loader");
      airports = content.Airports;
    }

    int frames = options.Frames >= 0 ? options.Frames : (window ? -1 : 120);
    TestFlight flight(options.FlyPlane);
    // A test flight counts its frames from its start; start-up gets this many to reach it.
    constexpr int kStartupFrames = 2000;
    int startup = 0, counted = 0;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      const bool waiting = flying && !flight.Started();
      if (!waiting && frames >= 0 && counted >= frames) break;
      if (waiting && (!flight.Failure().empty() || startup++ >= kStartupFrames)) {
        if (flight.Failure().empty()) Log::Error("The test flight did not start: start-up did not finish");
        status = 1;
        break;
      }
      if (engine.QuitRequested() || (window && !window->IsOpen())) break;
      double dt = 1.0 / 60.0;
      if (window) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        int fps = Time::TargetFrameRate();
        if (fps > 0 && dt < 1.0 / fps) {
          std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - dt));
          now = std::chrono::steady_clock::now();
          dt = std::chrono::duration<double>(now - last + std::chrono::duration<double>(dt)).count();
          last = now;
        }
        window->ApplyTargetFrameRate(fps);
      }
      engine.RunFrame(dt);
      if (waiting)
        flight.Update(airports);
      else
        ++counted;
    }
    if (status == 0 && !options.Screenshot.empty() && !render.Screenshot(options.Screenshot.string())) status = 1;
    engine.Shutdown();
  }
  if (options.Scene == "game") Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
