/*
 * Runs the game or the showcase scene with the real OpenGL renderer, in a window or offscreen, and
 * fills a report. RunWithMedia opens the surface, builds the backend on its context, installs a
 * preference store where one is needed, adds the systems, loads the scene and hands over to
 * FrameLoop. The surface outlives the engine, whose renderer and event pump use it, and the store
 * is removed only after the engine has shut down. The two public helpers work out the frame
 * interval and test a screenshot path before a run.
 */
#include "app/MediaRun.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/GameRun.h"
#include "app/Notifications.h"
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
#include "shell/GameManager.h"

namespace tv {

namespace {
// Where the frames go: a window, or an offscreen context when there is none.
struct Surface {
  std::unique_ptr<Window> Win;
  std::unique_ptr<OffscreenContext> Offscreen;
  // Points into whichever of the two above is set and owns nothing.
  GlContext* Context = nullptr;
};

// 0 when the surface is ready; else the exit status (kNoWindow when a window was wanted).
int OpenSurface(const MediaOptions& options, Surface& surface) {
  if (!options.Headless) {
    surface.Win = Window::Create(1280, 720, "Tervalis");
    // Not logged, unlike the offscreen failure below: the status alone tells the caller that no
    // window came up.
    if (!surface.Win) return kNoWindow;
    surface.Context = surface.Win.get();
    return 0;
  }
  std::string error;
  surface.Offscreen = OffscreenContext::Create(&error);
  if (!surface.Offscreen) {
    Log::Error("No window and no offscreen rendering: " + error);
    return 1;
  }
  surface.Context = surface.Offscreen.get();
  Screen::SetSize(1280, 720);
  return 0;
}

// A test flight keeps its preferences in memory and a played game uses the player's store. The
// showcase installs none, which is why RunWithMedia removes the store only for the game.
void InstallStore(const MediaOptions& options, bool flying) {
  if (flying)
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  else if (options.Scene == "game")
    InstallPlayerStore(options.DataDir);
}

RenderSystem& AddMediaSystems(Engine& engine, Window* window, std::unique_ptr<RenderBackend> backend) {
  engine.AddSystem(std::make_unique<InputSystem>());
  engine.AddSystem(std::make_unique<PhysicsWorld>());
  if (window) {
    auto& pump = engine.AddSystem(std::make_unique<DesktopEventPump>());
    // Both callbacks hold the bare window pointer, so the window must outlive the engine that owns
    // the pump.
    pump.OnResize = [window](int width, int height) { window->OnResized(width, height); };
    pump.OnToggleFullscreen = [window] { window->ToggleFullscreen(); };
  }
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  ui.UseInputSystem = true;  // pointers and hover straight from the input module
  if (window)
    engine.AddSystem(SdlAudioBackend::CreateAudioSystem());
  else
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  render.SetUiOverlay(&ui);
  return render;
}

// Loads the scene to run; false (logged) when the game's content cannot be read.
bool LoadMediaScene(Engine& engine, const MediaOptions& options, std::vector<AirportSiteData>& airports) {
  // The showcase needs no content, so the airports stay empty.
  if (options.Scene == "showcase") {
    engine.RegisterScene("showcase", [](Scene& s) { BuildShowcase(s); });
    engine.LoadScene("showcase");
    return true;
  }
  GameContent content;
  std::string error;
  if (!LoadGameContent(options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir, content, error)) {
    Log::Error("Content could not be loaded: " + error);
    return false;
  }
  // Both overrides are in place before the scenes are registered and loaded.
  if (!options.AssetServer.empty()) content.AssetServerURL = options.AssetServer;
  if (!options.CacheDir.empty()) engine.GetResources().Bundles().SetDirectory(options.CacheDir);
  RegisterScenes(engine, content);
  engine.LoadScene("scene_loader");
  // Copied out because the content ends with this function, while the test flight needs the
  // airports in later frames.
  airports = content.Airports;
  return true;
}

// The real time since the last frame, after waiting out the rest of the frame's interval.
double PacedFrameTime(Window& window, std::chrono::steady_clock::time_point& last) {
  // Asked again each frame, so a target the game changes takes effect from the next frame on.
  const int fps = Time::TargetFrameRate();
  window.ApplyTargetFrameRate(fps);
  const double interval = FrameInterval(fps, window.RefreshRate());
  auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - last).count();
  if (dt < interval) {
    std::this_thread::sleep_for(std::chrono::duration<double>(interval - dt));
    now = std::chrono::steady_clock::now();
    // Measured again because a sleep may last longer than asked. At 60 frames a second a frame
    // that took 10 ms sleeps about 6.7 ms, and the game is told the time that really passed.
    dt = std::chrono::duration<double>(now - last).count();
  }
  last = now;
  return dt;
}

// Holds references only, so everything it is given must outlive Run. Counted is read afterwards
// for the report.
struct FrameLoop {
  Engine& Eng;
  Window* Win;
  const MediaOptions& Options;
  const std::vector<AirportSiteData>& Airports;
  TestFlight& Flight;
  StartupClock& Clock;
  int Counted = 0;

  // Runs until the frames are done or the window closes; the exit status.
  int Run() {
    const bool flying = Options.Scene == "game" && Options.FlyPlane >= 0;
    // A negative number means no limit, which happens only with a window; offscreen the default is
    // 120.
    const int frames = Options.Frames >= 0 ? Options.Frames : (Win ? -1 : 120);
    // A test flight counts its frames from its start; start-up gets this many to reach it.
    constexpr int kStartupFrames = 2000;
    int startup = 0;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      // Fixed before the frame runs, so the frame in which the test flight starts is not counted
      // as flown.
      const bool waiting = flying && !Flight.Started();
      if (!waiting && frames >= 0 && Counted >= frames) return 0;
      // Start-up frames are counted only while the flight reports no failure; after 2000 of them
      // the wait is given up.
      if (waiting && (!Flight.Failure().empty() || startup++ >= kStartupFrames)) {
        if (Flight.Failure().empty()) Log::Error("The test flight did not start: start-up did not finish");
        return 1;
      }
      // Closing the window or quitting is a normal end, even before a test flight has started.
      if (Eng.QuitRequested() || (Win && !Win->IsOpen())) return 0;
      // Offscreen each frame advances a fixed sixtieth of a second, however long the drawing
      // takes.
      Eng.RunFrame(Win ? PacedFrameTime(*Win, last) : 1.0 / 60.0);
      Clock.AfterFrame();
      if (waiting)
        Flight.Update(Airports);
      else
        ++Counted;
    }
  }
};
}  // namespace

// A target of 30 on a 144 Hz display gives 1/30, no target gives 1/144, and with neither known it
// is 1/60. The rate is always positive, so the division is sound.
double FrameInterval(int targetFps, int refreshHz) {
  constexpr int kUnknownRefresh = 60;
  const int fps = targetFps > 0 ? targetFps : refreshHz > 0 ? refreshHz : kUnknownRefresh;
  return 1.0 / fps;
}

std::string CheckScreenshotPath(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // A bare name such as "shot.png" has no parent path, so the current folder is tested instead.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  if (!fs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
  if (fs::is_directory(file, ec)) return file.string() + " is a folder";
  if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " cannot be written";
  // A file that already exists must itself be writable; a new one needs only the folder.
  if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return file.string() + " cannot be written";
  return "";
}

int RunWithMedia(const MediaOptions& options, RunReport& report) {
  StartupClock clock(options.Started);
  Surface surface;
  if (int status = OpenSurface(options, surface); status != 0) return status;
  auto backend = GlRenderBackend::Create(*surface.Context);
  if (!backend) {
    Log::Error("The OpenGL renderer could not start");
    return 1;
  }
  const bool game = options.Scene == "game";
  const bool flying = game && options.FlyPlane >= 0;
  InstallStore(options, flying);

  int status = 0;
  {
    // The engine lives in this block so that it is gone before the store is removed and before the
    // surface's context is destroyed.
    Engine engine;
    RenderSystem& render = AddMediaSystems(engine, surface.Win.get(), std::move(backend));
    if (game && !flying)
      AddNotificationService(engine, options.DataDir.empty() ? DefaultDataDirectory() : options.DataDir);
    std::vector<AirportSiteData> airports;
    if (!LoadMediaScene(engine, options, airports)) {
      if (game) Preferences::Install(nullptr);
      return 1;
    }
    TestFlight flight(options.FlyPlane);
    FrameLoop loop{.Eng = engine,
                   .Win = surface.Win.get(),
                   .Options = options,
                   .Airports = airports,
                   .Flight = flight,
                   .Clock = clock};
    status = loop.Run();
    report.Frames = loop.Counted;
    // Taken while the engine and its renderer still live. A picture that cannot be saved turns a
    // good run into status 1.
    if (status == 0 && !options.Screenshot.empty()) {
      if (render.Screenshot(options.Screenshot.string()))
        report.Values["screenshot"] = options.Screenshot.string();
      else
        status = 1;
    }
    if (game) {
      // Read before Shutdown, while the game manager can still be asked.
      report.StartupFinished = GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure;
      ReportGameState(report, flying ? &flight : nullptr);
    } else {
      report.Values["scene"] = options.Scene;
      report.Values["frames"] = std::to_string(report.Frames);
    }
    engine.Shutdown();
  }
  if (game) Preferences::Install(nullptr);
  clock.Stamp(report);
  return status;
}

}  // namespace tv
