#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace tv {

class Engine;
class InputSystem;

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
};

struct RunReport {
  bool StartupFinished = false;
  int Frames = 0;
  double Milliseconds = 0;
  std::map<std::string, std::string> Values;  // the name: value lines
  std::string Failure;                        // why start-up (or the test flight) could not go on
};

// Runs the real game scene with no window and reports what came up. Used by the headless game
// and by the tests.
RunReport RunHeadless(const RunOptions& options);

// The game's systems on their null backends (UI, sound and pictures are computed, not shown), on
// a 1280 x 720 screen. Returns the input system, through which a test can play.
InputSystem& AddHeadlessSystems(Engine& engine);

}  // namespace tv
