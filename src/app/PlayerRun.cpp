/*
 * Plays a tap script against the whole game without a window and turns the outcome into an exit
 * status. The script is parsed first, then the preference store and the game content are put in
 * place, and only then is an engine built, headless or with an offscreen renderer. Play alternates
 * one engine frame with one step of the script until the script ends, the engine wants to quit or
 * the frame limit is reached. The preference store is process-wide, so each return from RunPlayer
 * after its installation uninstalls it first.
 */
#include "app/PlayerRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/AppOptions.h"
#include "app/AudioRun.h"
#include "app/GameRun.h"
#include "app/HdMapReport.h"
#include "app/HostSetup.h"
#include "app/PlayerPilot.h"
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
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "support/ScriptPlayer.h"

namespace tv {

namespace {
constexpr double kFrameTime = 1.0 / 60.0;
// 60 frames x 60 seconds x 60 minutes = 216000 frames, the bound that ends Play even when a script
// never finishes.
constexpr int kMaxFrames = 60 * 60 * 60;  // an hour of game time

// Binary mode keeps the bytes as they are on disk. An empty file counts as read and gives an empty
// string; a file that cannot be opened leaves out untouched.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// The headless systems with the OpenGL renderer drawing offscreen, so frames can be saved.
RenderSystem& AddOffscreenSystems(Engine& engine, std::unique_ptr<RenderBackend> backend) {
  engine.AddSystem(std::make_unique<InputSystem>());
  engine.AddSystem(std::make_unique<PhysicsWorld>());
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  ui.UseInputSystem = true;
  engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  render.SetUiOverlay(&ui);
  return render;
}

// Render stays null unless pictures can be made, and Play takes that as its sign. It points at a
// system the engine owns, so it must not be used once the engine is gone.
struct PlayerSetup {
  std::unique_ptr<OffscreenContext> Context;
  RenderSystem* Render = nullptr;
};

// The systems for this run; false (logged) when pictures were asked for and cannot be made.
bool AddSystems(Engine& engine, const AppOptions& options, PlayerSetup& setup) {
  if (options.Screenshots.empty()) {
    AddHeadlessSystems(engine);
    return true;
  }
  std::string error;
  setup.Context = OffscreenContext::Create(&error);
  if (!setup.Context) {
    Log::Error("Screenshots need offscreen rendering: " + error);
    return false;
  }
  auto backend = GlRenderBackend::Create(*setup.Context);
  if (!backend) {
    Log::Error("The OpenGL renderer could not start");
    return false;
  }
  setup.Render = &AddOffscreenSystems(engine, std::move(backend));
  return true;
}

int Play(Engine& engine, std::vector<ScriptPlayer::Line> lines, const AppOptions& options, PlayerSetup& setup) {
  // The Fly hook holds a share of the pilot, so the pilot lives as long as any copy of the hook
  // does.
  auto pilot = std::make_shared<PlayerPilot>(*engine.GetSystem<InputSystem>());
  ScriptPlayer::Hooks hooks{.Screenshot = {}, .ScreenshotDir = options.Screenshots, .Fly = [pilot](bool first) {
                              return pilot->Step(first);
                            }};
  // The screenshot hook has to be filled in before the hooks are moved into the player below.
  if (setup.Render) {
    std::filesystem::create_directories(options.Screenshots);
    RenderSystem* render = setup.Render;
    hooks.Screenshot = [render](const std::filesystem::path& file) { return render->Screenshot(file.string()); };
  }
  ScriptPlayer player(engine, *engine.GetSystem<InputSystem>(), std::move(lines), std::move(hooks));
  // The frame runs first and the script looks at its result afterwards. Each turn advances the
  // game by the fixed 1/60 s, however long it takes in real time.
  for (int frame = 0; frame < kMaxFrames && !engine.QuitRequested(); ++frame) {
    engine.RunFrame(kFrameTime);
    if (!player.AfterFrame()) break;
  }
  std::printf("walk: %s path=%s\n", player.Failed() ? "failed" : "ok", player.Path().c_str());
  std::fflush(stdout);
  return player.Failed() ? 1 : 0;
}
}  // namespace

bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  // Refuses a missing x, an empty width ("x720") and an empty height ("1280x"). A second x fails
  // the digit test that follows.
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  // At most five digits on each side keep std::stoi within the range of int, as 99999 is the
  // largest number that gets through.
  if (x > 5 || text.size() - x - 1 > 5) return false;
  // Both outputs are written before the range is judged: "100x720" returns false with width
  // already 100, while a text refused earlier leaves them alone.
  width = std::stoi(text.substr(0, x));
  height = std::stoi(text.substr(x + 1));
  return width >= 320 && width <= 8192 && height >= 320 && height <= 8192;
}

// An empty size is refused here, since it has no x; RunPlayer takes an empty size as its default
// of 1280x720.
std::string CheckPlayerSize(const AppOptions& options) {
  int w = 0, h = 0;
  return ParseSize(options.Size, w, h) ? std::string()
                                       : "--size: " + options.Size + " is not WIDTHxHEIGHT (320 to 8192)";
}

std::string CheckPlayerScript(const AppOptions& options) {
  std::string text, error;
  if (!ReadFile(options.PlayerScript, text)) return "--player: " + options.PlayerScript.string() + " cannot be read";
  std::vector<ScriptPlayer::Line> lines;
  if (!ScriptPlayer::Parse(text, lines, error)) return "--player: " + options.PlayerScript.string() + ": " + error;
  return "";
}

int RunPlayer(const AppOptions& options) {
  std::string text, error;
  std::vector<ScriptPlayer::Line> lines;
  // On failure the check runs again only to word the message. Status 2 sets a bad script apart
  // from 1, a run that could not start or failed.
  if (!ReadFile(options.PlayerScript, text) || !ScriptPlayer::Parse(text, lines, error)) {
    std::fprintf(stderr, "%s\n", CheckPlayerScript(options).c_str());
    return 2;
  }
  int width = 1280, height = 720;
  if (!options.Size.empty()) ParseSize(options.Size, width, height);
  // A script without a data folder plays on a fresh game that saves nothing.
  if (options.DataDir.empty())
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  else
    InstallPlayerStore(options.DataDir);
  GameContent content;
  if (!LoadGameContent(options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir, content, error)) {
    std::fprintf(stderr, "The content could not be loaded: %s\n", error.c_str());
    Preferences::Install(nullptr);
    return 1;
  }
  // Applied after loading, so that the address from the options wins over the one in the content.
  if (!options.AssetServer.empty()) content.AssetServerURL = options.AssetServer;
  int status = 0;
  {
    // The offscreen context outlives the engine: the renderer lets go of its GL objects in it.
    PlayerSetup setup;
    Engine engine;
    if (!AddSystems(engine, options, setup)) {
      Preferences::Install(nullptr);
      return 1;
    }
    if (!InstallHost(engine, options.Host, options.HostLog, error)) {
      std::fprintf(stderr, "The host could not be set up: %s\n", error.c_str());
      Preferences::Install(nullptr);
      return 1;
    }
    Screen::SetSize(width, height);
    AudioRecording recording;
    RunReport report;
    // Started before the first scene loads, so that the recording covers the game's startup too.
    if (WantsRecording(AudioRecordingFrom(options)) && !recording.Start(engine, AudioRecordingFrom(options), error)) {
      std::fprintf(stderr, "The sound could not be recorded: %s\n", error.c_str());
      Preferences::Install(nullptr);
      return 1;
    }
    if (!options.CacheDir.empty()) engine.GetResources().Bundles().SetDirectory(options.CacheDir);
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    status = Play(engine, std::move(lines), options, setup);
    // The recording and the report are completed while the engine still runs; Shutdown comes after
    // them.
    recording.Finish(report);
    ReportHdMapAndQuality(report.Values);
    if (!report.Values.empty()) PrintReport(report);
    engine.Shutdown();
  }
  try {
    // The store is written out only after the engine is gone, so changes made during shutdown are
    // included. A failure to write is logged and leaves the status of the run as it was.
    Preferences::Current().Flush();
  } catch (const std::exception& e) { Log::Error(std::string("Flushing the preferences failed: ") + e.what()); }
  Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
