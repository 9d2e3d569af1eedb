/*
 * Chooses how the program runs, carries out the windowless run and turns its outcome into printed
 * lines and an exit status. RunGame hands four named scenes to their own runners, tries a window
 * for the rest, and falls back to offscreen rendering or RunHeadless. RunHeadless installs a
 * preference store, loads the content, builds an engine, steps frames and gathers the report while
 * the scene is still loaded. The store is global state that the engine's quit hooks write to, so
 * it goes in before the engine and comes out after it.
 */
#include "app/GameRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/AircraftGallery.h"
#include "app/AppOptions.h"
#include "app/AudioRun.h"
#include "app/CameraViewsRun.h"
#include "app/HdMapReport.h"
#include "app/HostSetup.h"
#include "app/MediaRun.h"
#include "app/Notifications.h"
#include "app/SoundTour.h"

#include "app/TestFlight.h"
#include "app/WorldSceneRun.h"
#include "app/WorldTrace.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Format.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"

#include "content/scene/GameScene.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/HostBridge.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderBackend.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
const char* StateName(LevelManager::PlayerLevelStates s) {
  switch (s) {
    case LevelManager::PlayerLevelStates::Menu: return "Menu";
    case LevelManager::PlayerLevelStates::PlaneSelection: return "PlaneSelection";
    case LevelManager::PlayerLevelStates::Loading: return "Loading";
    case LevelManager::PlayerLevelStates::Ingame: return "Ingame";
    case LevelManager::PlayerLevelStates::Win: return "Win";
    case LevelManager::PlayerLevelStates::Fail: return "Fail";
  }
  return "Unknown";
}
const char* TrueFalse(bool v) { return v ? "true" : "false"; }
const char* QualityName(QualityLevels q) {
  return q == QualityLevels::Low ? "Low" : q == QualityLevels::Mid ? "Mid" : q == QualityLevels::High ? "High" : "?";
}
const char* DifficultyName(DifficultyLevels d) {
  return d == DifficultyLevels::Hard     ? "Hard"
         : d == DifficultyLevels::Normal ? "Normal"
         : d == DifficultyLevels::Easy   ? "Easy"
                                         : "?";
}
// Any value other than the first two prints as MindControl; there is no "?" fallback here.
const char* ControlName(ControlModes c) {
  return c == ControlModes::Buttons ? "Buttons" : c == ControlModes::Accelerometer ? "Accelerometer" : "MindControl";
}

// Reads report.Failure when the flight has no reason of its own, so JudgeStartup has to run first.
// Without a started flight and a current handler the report gets the "flight" line alone.
void ReportFlight(RunReport& report, const TestFlight& flight) {
  auto& v = report.Values;
  v["flight"] =
      flight.Started() ? "started" : "failed: " + (flight.Failure().empty() ? report.Failure : flight.Failure());
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  if (!flight.Started() || !fh) return;
  const Vector3 p = fh->GetTransform().Position();
  v["aircraft"] = std::to_string(PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1);
  v["aircraft_active"] = TrueFalse(fh->GetGameObject().ActiveInHierarchy());
  v["aircraft_position"] = Format::OneDecimal(p.x) + " " + Format::OneDecimal(p.y) + " " + Format::OneDecimal(p.z);
  v["controllable"] = TrueFalse(fm->IsControllable);
  v["engine"] = fm->IsEngineStarted ? "on" : "off";
  v["on_ground"] = TrueFalse(fm->IsOnGround);
  v["crashed"] = TrueFalse(fm->IsCrashed);
}
}  // namespace

// Takes ownership of the backend and passes it on to the render system; a null one is replaced by
// the null backend. The reference returned is to a system handed to the engine, so it must not be
// used once the engine is gone.
InputSystem& AddHeadlessSystems(Engine& engine, std::unique_ptr<RenderBackend> backend) {
  Screen::SetSize(1280, 720);
  auto& input = engine.AddSystem(std::make_unique<InputSystem>());
  engine.AddSystem(std::make_unique<PhysicsWorld>());
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  ui.UseInputSystem = true;
  engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  engine.AddSystem(std::make_unique<HostBridge>());
  auto& render = engine.AddSystem(
      std::make_unique<RenderSystem>(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()));
  // The overlay is a plain pointer to the UI system added above, which is why that system is
  // created before this one.
  render.SetUiOverlay(&ui);
  return input;
}

// The negative start value works as a latch: the first frame seen in Menu sets the time, and later
// returns to the menu leave it alone.
void StartupClock::AfterFrame() {
  if (menuMs_ < 0 && LevelManager::Instance &&
      LevelManager::Instance->ActiveLevelState == LevelManager::PlayerLevelStates::Menu)
    menuMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
}

// The run time is measured at the moment of this call, so callers stamp as their last act before
// returning the report. A run that did not reach the menu keeps -1, and PrintReport then leaves
// out startup_ms.
void StartupClock::Stamp(RunReport& report) const {
  report.StartupMilliseconds = menuMs_;
  report.RunMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
}

// StartupFinished, Frames and Failure must be filled in before this call. A manager that does not
// exist leaves its lines out, except that level_state then reads "none".
void ReportGameState(RunReport& report, const TestFlight* flight) {
  auto& v = report.Values;
  v["startup_finished"] = report.StartupFinished ? "true" : "false";
  v["frames"] = std::to_string(report.Frames);
  v["level_state"] = LevelManager::Instance ? StateName(LevelManager::Instance->ActiveLevelState) : "none";
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    v["launches"] = std::to_string(sdm->PlayerAnalytics.TotalLaunches);
    v["coins"] = std::to_string(sdm->CoinInfo);
    v["quality"] = QualityName(sdm->PlayerSettings.QualityLevel);
    v["difficulty"] = DifficultyName(sdm->PlayerSettings.DifficultyLevel);
    v["unreadable_slots"] = sdm->HasUnreadableSlots() ? "yes" : "no";
  }
  if (GameManager* gm = GameManager::Instance) {
    v["control_mode"] = ControlName(gm->ActiveControlMode);
    v["invalid_save_screen"] = gm->InvalidSaveScreen && gm->InvalidSaveScreen->ActiveSelf() ? "shown" : "hidden";
  }
  if (flight) ReportFlight(report, *flight);
  ReportHdMapAndQuality(v);
  // The flight is asked about first because RunHeadless gives it a memory store without any
  // SavingOff reason, so the check below could not tell that nothing is kept.
  if (flight)
    v["saving"] = "off (a test flight keeps nothing)";
  else if (const std::optional<SavingOff>& off = Preferences::CurrentSavingOff())
    v["saving"] = "off (" + off->File.string() + ": " + off->Reason + ")";
  else
    v["saving"] = "on";
  std::string keys;
  for (auto& k : Preferences::Current().Keys()) keys += (keys.empty() ? "" : ",") + k;
  v["pref_keys"] = keys;
}

void InstallPlayerStore(const std::filesystem::path& dataDir) {
  OpenedPreferenceStore opened = OpenPreferenceStore(dataDir.empty() ? DefaultDataDirectory() : dataDir);
  // The reason is taken while the opened result is still whole; the next line moves its store
  // away.
  std::optional<SavingOff> off = opened.Off();
  Preferences::Install(std::move(opened.Store), std::move(off));
}

// Values is a sorted map, so the lines come out in order of name, not in the order they were
// filled in.
void PrintReport(const RunReport& report) {
  for (auto& [k, v] : report.Values) std::printf("%s: %s\n", k.c_str(), v.c_str());
  if (report.StartupMilliseconds >= 0) std::printf("startup_ms: %.1f\n", report.StartupMilliseconds);
  std::printf("run_ms: %.1f\n", report.RunMilliseconds);
  std::fflush(stdout);
}

namespace {
bool StartupDone() { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; }
bool StartupGaveUp() { return GameManager::Instance && GameManager::Instance->StartupFailed(); }

// Runs until start-up finishes or gives up, or for exactly the asked frames; a test flight
// always runs until start-up is done.
int FrameLimit(const RunOptions& options) {
  // Frames of 100 with no flight gives 100, and 0 gives no frames at all. Frames of -1 gives the
  // 2000 cap, and so does 100 with a flight, because there the 100 are flown after start-up.
  return options.Frames >= 0 && options.FlyPlane < 0 ? options.Frames : 2000;
}

// Steps the game a frame at a time, so the start-up clock sees every frame.
struct FrameStepper {
  // Both are references, so the driver and the clock must outlive the stepper.
  HeadlessDriver& Driver;
  StartupClock& Clock;
  // Frames at wall-clock time: each waits for its moment.
  double RealtimeFrame = 0;
  // Starts at the time of construction, so the first paced frame has nothing to wait for.
  std::chrono::steady_clock::time_point Next = std::chrono::steady_clock::now();
  void Step(int n) {
    for (int i = 0; i < n; ++i) {
      if (RealtimeFrame > 0) {
        std::this_thread::sleep_until(Next);
        // Moves on from the previous deadline, not from the present time, so a slow frame is made
        // up by shorter waits after it and the pace does not drift. The cast is needed because a
        // duration in double seconds does not convert to whole clock ticks by itself.
        Next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(RealtimeFrame));
      }
      // One frame at a time even for large n, since AfterFrame has to look at the level state
      // after each.
      Driver.Step(1);
      Clock.AfterFrame();
    }
  }
};

// The frames of the run: start-up, then the test flight's if one is asked for. Returns how
// many ran.
int RunFrames(FrameStepper& stepper, const RunOptions& options, TestFlight& flight, const GameContent& content) {
  const bool flying = options.FlyPlane >= 0;
  const int limit = FrameLimit(options);
  int frames = 0;
  for (; frames < limit; ++frames) {
    // Tested before the step, so a start-up that finishes during the 40th frame gives a count of
    // 40. A fixed count without a flight skips this test and runs in full.
    if ((options.Frames < 0 || flying) && (StartupDone() || StartupGaveUp())) break;
    stepper.Step(1);
  }
  // The report says what the start-up check of the cached HD map found; it runs beside the game.
  if (options.Frames < 0 && StartupDone()) frames += WaitForBundleCheck([&] { stepper.Step(1); });
  if (!flying || !StartupDone()) return frames;
  // The aircraft comes out first and is started a frame later.
  for (int i = 0; i < 3 && !flight.Started() && flight.Failure().empty(); ++i) {
    // At most three attempts with a frame between them, ending early once the flight has started
    // or has given a reason for failing.
    flight.Update(content.Airports);
    if (!flight.Started()) stepper.Step(1);
  }
  if (flight.Started()) {
    // An explicit 0 is respected and flies no frames; only a negative count means the default of
    // 60.
    const int flown = options.Frames >= 0 ? options.Frames : 60;
    stepper.Step(flown);
    frames += flown;
  }
  return frames;
}

// With a fixed frame count an unfinished start-up is only a report; a start-up that gave up,
// or did not finish when asked to run until it does, is a failure.
void JudgeStartup(RunReport& report, const RunOptions& options) {
  // Giving up is checked first because it carries its own reason, and it counts even with a fixed
  // frame count. StartupGaveUp is true only when the GameManager exists, so the next line may use
  // the instance.
  if (StartupGaveUp())
    report.Failure = GameManager::Instance->StartupFailure();
  else if (!report.StartupFinished && options.Frames < 0)
    report.Failure = GameManager::Instance
                         ? "start-up did not finish within " + std::to_string(FrameLimit(options)) + " frames"
                         : "the game scene did not load";
}
}  // namespace

// Each early return stamps the clock and uninstalls the store, and a new exit has to do the same.
// Failures are returned in the report's Failure text.
RunReport RunHeadless(const RunOptions& options) {
  RunReport report;
  StartupClock clock(options.Started);

  const bool flying = options.FlyPlane >= 0;
  // A test flight is put on a memory store even when a data folder is given, so the player's save
  // file is not opened for it.
  if (options.InMemoryStore || flying)
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  else
    InstallPlayerStore(options.DataDir);

  GameContent content;
  std::string error;
  std::filesystem::path contentDir = options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir;
  if (!LoadGameContent(contentDir, content, error)) {
    report.Failure = "content could not be loaded: " + error;
    Preferences::Install(nullptr);
    clock.Stamp(report);
    return report;
  }
  // Replaces the address that came with the content, and must do so before RegisterScenes receives
  // that content.
  if (!options.AssetServer.empty()) content.AssetServerURL = options.AssetServer;

  {
    // This block ends the engine's life before the store is flushed and removed below, so whatever
    // the engine writes while closing still has a store to go to.
    Engine engine;
    AddHeadlessSystems(engine);
    // Set before the scene is loaded, so the scene starts with the cache already pointing at the
    // chosen folder.
    if (!options.CacheDir.empty()) engine.GetResources().Bundles().SetDirectory(options.CacheDir);
    if (!options.InMemoryStore && !flying)
      AddNotificationService(engine, options.DataDir.empty() ? DefaultDataDirectory() : options.DataDir);
    if (!InstallHost(engine, options.Host, options.HostLog, error)) {
      report.Failure = "the host could not be set up: " + error;
      clock.Stamp(report);
      Preferences::Install(nullptr);
      return report;
    }
    // Declared after the engine, so it is destroyed before it, also on the early return below.
    AudioRecording recording;
    if (WantsRecording(options.Audio) && !recording.Start(engine, options.Audio, error)) {
      report.Failure = "the sound could not be recorded: " + error;
      clock.Stamp(report);
      Preferences::Install(nullptr);
      return report;
    }
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    HeadlessDriver driver(engine, options.FrameTime);
    FrameStepper stepper{.Driver = driver, .Clock = clock, .RealtimeFrame = options.Realtime ? options.FrameTime : 0};
    TestFlight flight(options.FlyPlane);
    report.Frames = RunFrames(stepper, options, flight, content);
    // The order matters from here: JudgeStartup reads StartupFinished, and ReportGameState prints
    // the Failure that it sets.
    report.StartupFinished = StartupDone();
    JudgeStartup(report, options);
    ReportNotifications(report, engine);
    ReportGameState(report, flying ? &flight : nullptr);
    // A start-up failure already recorded is kept, since it is the cause of the flight not
    // starting.
    if (flying && !flight.Started() && report.Failure.empty()) report.Failure = flight.Failure();
    recording.Finish(report);
    // Quitting runs the quit hooks: the game saves like a player closing it.
    engine.Shutdown();
  }
  // A failed flush is logged and goes no further: the report and the exit status stay as they are.
  try {
    Preferences::Current().Flush();
  } catch (const std::exception& e) { Log::Error(std::string("Flushing the preferences failed: ") + e.what()); }
  Preferences::Install(nullptr);
  clock.Stamp(report);
  return report;
}

namespace {
// A variable that is set but empty counts as no display.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// The headless flag is passed in and not read from the options, because RunGame also ends up
// offscreen when no window can be had. The aircraft number is dropped for scenes other than
// "game".
MediaOptions MediaFrom(const AppOptions& o, bool headless) {
  return MediaOptions{.Scene = o.Scene,
                      .Headless = headless,
                      .Frames = o.Frames,
                      .Screenshot = o.Screenshot,
                      .DataDir = o.DataDir,
                      .ContentDir = o.ContentDir,
                      .FlyPlane = o.Scene == "game" ? o.FlyPlane : -1,
                      .CacheDir = o.CacheDir,
                      .AssetServer = o.AssetServer,
                      .Started = o.Started};
}

// A nonzero status wins over the report; a status of 0 still becomes 1 when Failure has text.
// StartupFinished decides which of the two messages is printed.
int Finish(const RunReport& report, int status) {
  PrintReport(report);
  if (!report.Failure.empty())
    std::fprintf(stderr,
                 report.StartupFinished ? "The test flight could not start: %s\n" : "Start-up could not finish: %s\n",
                 report.Failure.c_str());
  return status != 0 ? status : report.Failure.empty() ? 0 : 1;
}
}  // namespace

int RunGame(const AppOptions& o) {
  if (o.Scene == "sound-tour") return RunSoundTour(o);
  if (o.Scene == "camera-views") return RunCameraViews(o);
  if (o.Scene == "aircraft-gallery") return RunAircraftGallery(o);
  if (o.Scene == "world") return RunWorldScene(o);
  RunReport report;
  // Recorded sound is mixed in step with the fixed headless clock, never in a window.
  if (!o.Headless && !WantsRecording(AudioRecordingFrom(o))) {
    if (HasDisplay()) {
      const int status = RunWithMedia(MediaFrom(o, false), report);
      // Only kNoWindow falls through to the windowless paths below; any other status, failures
      // included, ends the run here.
      if (status != kNoWindow) return Finish(report, status);
      Log::Warning("No window could be opened; running without one");
    } else {
      Log::Info("No display: running without a window");
    }
  }
  // Other scenes and screenshots need pictures drawn, which RunHeadless with its null render
  // backend cannot give, so they go through the media run offscreen.
  if (o.Scene != "game" || !o.Screenshot.empty()) return Finish(report, RunWithMedia(MediaFrom(o, true), report));
  // InMemoryStore keeps its default of false, so a run without a test flight works on the player's
  // own save.
  RunOptions run;
  run.Frames = o.Frames;
  run.DataDir = o.DataDir;
  run.ContentDir = o.ContentDir;
  run.FlyPlane = o.FlyPlane;
  run.Started = o.Started;
  run.Audio = AudioRecordingFrom(o);
  run.FrameTime = FrameTimeOf(o);
  run.CacheDir = o.CacheDir;
  run.AssetServer = o.AssetServer;
  run.Realtime = o.Realtime;
  run.Host = o.Host;
  run.HostLog = o.HostLog;
  report = RunHeadless(run);
  return Finish(report, 0);
}

}  // namespace tv
