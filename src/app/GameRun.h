#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/null/NullAudioBackend.h"
#include "platform/render/RenderBackend.h"

namespace tv {

class Engine;
class InputSystem;
class TestFlight;
struct AppOptions;

struct RunOptions {
  bool Headless = true;
  int Frames = -1;  // -1: until start-up finishes (or gives up)
  std::filesystem::path DataDir;
  std::filesystem::path ContentDir;
  double FrameTime = 1.0 / 60.0;
  bool InMemoryStore = false;
  // >= 0: start a test flight with this aircraft once start-up is done, then run Frames more
  // frames (60 when Frames is -1). The preferences stay in memory.
  int FlyPlane = -1;
  // When the process started (the report counts from here).
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
  // The host application (HostSetup): none or script:FILE, and the log of its calls.
  std::string Host = "none";
  std::filesystem::path HostLog;
  // Frames paced at wall-clock time (a second command can reach the running game).
  bool Realtime = false;
  // Where the sound is recorded to (nothing: it is not mixed at all).
  AudioRecordingDef Audio;
  // The bundle cache's folder (empty: the default) and the asset server (empty: the setting's).
  std::filesystem::path CacheDir;
  std::string AssetServer;
};

struct RunReport {
  bool StartupFinished = false;
  int Frames = 0;
  double StartupMilliseconds = -1;            // from the process's start to the first Menu frame; -1: none
  double RunMilliseconds = 0;                 // the whole run
  std::map<std::string, std::string> Values;  // the name: value lines
  std::string Failure;                        // why start-up (or the test flight) could not go on
};

// Stamps the first frame on which the level state is Menu: what start-up costs a player.
class StartupClock {
 public:
  explicit StartupClock(std::chrono::steady_clock::time_point started) : started_(started) {}
  void AfterFrame();
  // Fills the report's times (the run's ends now).
  void Stamp(RunReport& report) const;

 private:
  std::chrono::steady_clock::time_point started_;
  double menuMs_ = -1;
};

// Runs the real game scene with no window and reports what came up. Used by the headless game
// and by the tests.
RunReport RunHeadless(const RunOptions& options);

// The report lines the game scene's managers give (level state, saved game, control mode) and,
// with a test flight, where the aircraft is. Call while the scene is still loaded.
void ReportGameState(RunReport& report, const TestFlight* flight);

// Opens the player's save file in dataDir (the default folder when empty) and installs it; when
// the file cannot be used, an in-memory store that says why saving is off.
void InstallPlayerStore(const std::filesystem::path& dataDir);

// The name: value lines on standard output, the times last.
void PrintReport(const RunReport& report);

// What tervalis does without a mode option: the game (or the showcase) in a window, or with no
// display (or --headless) the headless run or offscreen rendering. Returns the exit status.
int RunGame(const AppOptions& options);

// The game's systems on their null backends (UI, sound and pictures are computed, not shown), on
// a 1280 x 720 screen; `backend` draws the pictures instead (an offscreen GL one). Returns the input
// system, through which a test can play.
InputSystem& AddHeadlessSystems(Engine& engine, std::unique_ptr<RenderBackend> backend = nullptr);

}  // namespace tv
