#pragma once
#include <chrono>
#include <filesystem>
#include <string>

namespace tv {

struct MediaOptions {
  std::string Scene = "game";  // "game" or "showcase"
  bool Headless = false;       // no window: offscreen rendering
  int Frames = -1;             // -1: until the window closes (windowed), 120 (headless)
  std::filesystem::path Screenshot;
  std::filesystem::path DataDir;
  std::filesystem::path ContentDir;
  // >= 0: a test flight with this aircraft once start-up is done (the game scene only); Frames
  // then counts the frames flown. The preferences stay in memory.
  int FlyPlane = -1;
  // The bundle cache's folder (empty: the default) and the asset server (empty: the setting's).
  std::filesystem::path CacheDir;
  std::string AssetServer;
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

struct RunReport;

// Runs a scene with the real renderer, UI, audio and input: in a window, or offscreen with no
// display, and fills the report. Returns the process exit status, or kNoWindow when a window was
// wanted and none could be opened.
inline constexpr int kNoWindow = -1;
int RunWithMedia(const MediaOptions& options, RunReport& report);

// The shortest time between two frames in a window: the game's target frame rate, else the
// display's refresh (60 Hz when unknown). Vsync alone does not pace every driver, and an idle
// menu drawn as fast as it can be keeps cores busy for nothing.
double FrameInterval(int targetFps, int refreshHz);

// Before anything is rendered: why a screenshot could not be written to file, or "".
std::string CheckScreenshotPath(const std::filesystem::path& file);

}  // namespace tv
