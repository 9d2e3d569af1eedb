// The HD map's download over loopback, in the game as a player starts it from the options:
// throughput, the main thread's cost per frame while the transfer runs, the check of the cached
// copy, and the time from the download's success to the first HD chunk shown under a flight.
//   bench_hd [--frames-after N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/GameRun.h"
#include "app/WorldTrace.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "platform/assets/BundleCache.h"
#include "platform/assets/BundleDownload.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "support/AssetServer.h"
#include "world/MapChunkManager.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy because it sorts, leaving the caller's samples in time order. The rank is rounded
// to the nearest index: for 60 samples, p = 0.5 gives 0.5 * 59 + 0.5 = 30, and p = 1 gives 59.5,
// cut to 59, the maximum. No samples give 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// One high-definition cell anywhere in the grid is enough, so the scan stops at the first it
// finds.
bool AnyHD(const MapChunkManager& chunks) {
  for (const auto& column : chunks.MapChunk.X)
    for (const auto& cell : column.Y)
      if (cell.ChunkState == MapChunkDataStorageY::ChunkStates::HighDefinition) return true;
  return false;
}
}  // namespace

int main() {
  Log::SetEcho(false);
  GameContent content;
  std::string error;
  if (!LoadGameContent(DefaultContentDirectory(), content, error)) {
    std::fprintf(stderr, "content: %s\n", error.c_str());
    return 1;
  }
  // The process id keeps runs at the same time out of each other's cache. Clearing the directory
  // first removes any leftover copy, so the map has to be fetched.
  const std::filesystem::path cache =
      std::filesystem::temp_directory_path() / ("tervalis-bench-hd-" + std::to_string(::getpid()));
  std::filesystem::remove_all(cache);
  AssetServer server;
  if (!server.Start({.Root = content.AssetDir / "hd"}, error)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return 1;
  }
  // The address is known only once the server has started, and it has to be in the content before
  // the scenes are registered with it.
  content.AssetServerURL = server.Address();
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  int status = 0;
  {
    // The engine lives in this scope so that it is gone before the preferences are uninstalled and
    // the cache directory is deleted.
    Engine engine;
    AddHeadlessSystems(engine);
    // Redirected before the first scene loads, so bundles go to the temporary directory from the
    // start.
    engine.GetResources().Bundles().SetDirectory(cache);
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    HeadlessDriver driver(engine);
    driver.StepUntil([] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; }, 2000);
    FlightHandler* fh = StartTraceFlight(engine, content, error);
    MapChunkManager* chunks = MapChunkManager::Instance;
    if (!fh || !chunks) {
      std::fprintf(stderr, "flight: %s\n", error.c_str());
      return 1;
    }
    // Over the city, low: near cells go HD once the map is there.
    PlaceOnPath(*fh, {0, 600, 0});
    // These frames run untimed after the jump to the new position, to keep its aftermath out of
    // the baseline.
    driver.Step(240);
    std::vector<double> before;  // the same frames with no transfer running, to compare
    for (int i = 0; i < 60; ++i) {
      const auto t = Clock::now();
      driver.Step(1);
      before.push_back(Ms(Clock::now() - t) * 1000);
    }

    const auto started = Clock::now();
    chunks->ConfirmDownloadHDMap();
    std::vector<double> frames;
    // The second condition guarantees at least one sample, even if no transfer is reported when
    // the loop is first reached.
    while (chunks->IsHDMapDownloading() || frames.empty()) {
      const auto t = Clock::now();
      driver.Step(1);
      // The sample is taken before the sleep, so the pause doesn't count as main thread cost. It
      // does count in the total download time, and the end of the transfer is noticed only between
      // frames.
      frames.push_back(Ms(Clock::now() - t) * 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a frame's pace, so the transfer runs beside it
    }
    const double seconds = Ms(Clock::now() - started) / 1000;
    const auto done = Clock::now();
    // A failed download sets the exit status but doesn't stop the run. The limit of 2000 frames
    // below then ends the wait for an HD chunk that may not come.
    if (!chunks->IsHDMapAvailable) {
      std::fprintf(stderr, "the download failed\n");
      status = 1;
    }
    int framesToHD = 0;
    while (!AnyHD(*chunks) && framesToHD < 2000) {
      driver.Step(1);
      ++framesToHD;
    }
    // A megabyte here is 1024 * 1024 bytes, for both the size and the throughput.
    const double mb = static_cast<double>(chunks->HDMapBundle.Size) / (1024.0 * 1024.0);
    std::printf("download: %.1f MB in %.2f s = %.1f MB/s over loopback\n", mb, seconds, mb / seconds);
    std::printf(
        "main thread per frame while downloading: median %.0f us, max %.0f us (%zu frames); before it: "
        "median %.0f us, max %.0f us\n",
        Percentile(frames, 0.5), Percentile(frames, 1.0), frames.size(), Percentile(before, 0.5),
        Percentile(before, 1.0));
    // The frames after the download run without sleeping, so the wall time can differ from the
    // last figure, which converts the frame count to 60 fps: 30 frames would be 500 ms.
    std::printf("success to first HD chunk shown: %.0f ms, %d frames (at 60 fps: %.0f ms)\n", Ms(Clock::now() - done),
                framesToHD, framesToHD * 1000.0 / 60);
    const auto t = Clock::now();
    // An empty result means the copy passed; otherwise the text is the reason, printed after the
    // time.
    const std::string bad = BundleDownload::CheckFile(cache / "mountolympusmap.hd.v0", 0, chunks->HDMapBundle);
    std::printf("cached copy check (size, SHA-256, every entry): %.0f ms%s\n", Ms(Clock::now() - t),
                bad.empty() ? "" : (" FAILED: " + bad).c_str());
  }
  Preferences::Install(nullptr);
  std::filesystem::remove_all(cache);
  return status;
}
