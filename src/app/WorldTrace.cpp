/*
 * Flies an aircraft along a timed path read from a text file and prints a line when a map cell's
 * quality state changes. The path, quality and content are checked before an engine exists; then
 * the game is started headless, run until its start-up is done, and put in flight with a kinematic
 * body. From there each step places the aircraft at the path's position for that frame, runs the
 * frame and asks the watcher what changed. Time along the path comes from the frame count times
 * the frame time, not from a clock. The watcher must look once before the loop, since its first
 * look only records the states.
 */
#include "app/WorldTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/TestFlight.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"

namespace tv {

// Stops at the first bad line and drops the points read so far, so a caller can tell failure by an
// empty Points alone. Blank lines and lines with '#' in the first column are skipped but still
// counted, which keeps the reported line number true to the file.
TracePath TracePath::Read(const std::filesystem::path& file, std::string& error) {
  TracePath path;
  std::ifstream in(file);
  if (!in) {
    error = file.generic_string() + ": cannot be opened";
    return path;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    std::istringstream s(line);
    Point p{};
    std::string rest;
    // The extra read of rest succeeds only when a fifth value follows, and that rejects the line.
    // Times must rise strictly, because At divides by the gap between neighbouring times.
    if (!(s >> p.T >> p.Position.x >> p.Position.y >> p.Position.z) || (s >> rest) ||
        (!path.Points.empty() && p.T <= path.Points.back().T) || p.T < 0) {
      error = file.generic_string() + ":" + std::to_string(n) + ": want \"T X Y Z\" with T rising from 0";
      path.Points.clear();
      return path;
    }
    path.Points.push_back(p);
  }
  if (path.Points.empty()) error = file.generic_string() + ": holds no points";
  return path;
}

// Holds the first position before the path starts and the last one after it ends. Between points
// it interpolates: with x=0 at T=2 and x=100 at T=6, t=3 gives u=(3-2)/(6-2)=0.25 and x=25.
Vector3 TracePath::At(double t) const {
  if (Points.empty()) return {};
  if (t <= Points.front().T) return Points.front().Position;
  for (size_t i = 1; i < Points.size(); ++i)
    if (t <= Points[i].T) {
      const Point &a = Points[i - 1], &b = Points[i];
      const float u = static_cast<float>((t - a.T) / (b.T - a.T));
      return a.Position + (b.Position - a.Position) * u;
    }
  return Points.back().Position;
}

std::vector<ChunkWatcher::Change> ChunkWatcher::Look(const MapChunkManager& chunks, int64_t frame) {
  std::vector<Change> changes;
  size_t i = 0;
  for (int x = 0; x < static_cast<int>(chunks.MapChunk.X.size()); ++x)
    for (int y = 0; y < static_cast<int>(chunks.MapChunk.X[static_cast<size_t>(x)].Y.size()); ++y, ++i) {
      const auto state = chunks.MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)].ChunkState;
      // A cell seen for the first time is stored with its present state, so it is not reported as
      // a change. The flat index i pairs a cell with its stored state only while the grid keeps
      // its shape between looks.
      if (i >= last_.size()) last_.push_back(state);
      if (last_[i] != state) changes.push_back({frame, x, y, state});
      last_[i] = state;
    }
  return changes;
}

const char* ChunkStateName(MapChunkDataStorageY::ChunkStates s) {
  using S = MapChunkDataStorageY::ChunkStates;
  switch (s) {
    case S::None: return "None";
    case S::LowQuality: return "LowQuality";
    case S::HighQuality: return "HighQuality";
    case S::HighDefinition: return "HighDefinition";
  }
  return "?";
}

double FrameTimeOf(const AppOptions& options) {
  if (options.FrameTime.empty()) return 1.0 / 60.0;
  char* end = nullptr;
  const double v = std::strtod(options.FrameTime.c_str(), &end);
  // The whole text must be consumed, so "0.02s" gives 0 just as "abc" or "2" does.
  return end && !*end && v > 0 && v <= 1 ? v : 0;
}

// Leaves quality untouched on failure. Whole numbers are passed on as they are, not clamped to the
// 0 to 2 of the named levels.
bool ParseQuality(const std::string& text, int& quality) {
  if (text == "low") return quality = 0, true;
  if (text == "mid") return quality = 1, true;
  if (text == "high") return quality = 2, true;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The limits are tested while v is still a long, so the cast to int below cannot lose anything,
  // and strtol's saturated result for a huge number is refused too.
  if (text.empty() || !end || *end || v < -1000000 || v > 1000000) return false;
  quality = static_cast<int>(v);
  return true;
}

FlightHandler* StartTraceFlight(Engine& engine, const GameContent& content, std::string& failure) {
  if (!TestFlight::Prepare(0, content.Airports, failure)) return nullptr;
  // This frame lasts 1/60 whatever --frame-time says. It is over before RunWorldTrace reads its
  // starting frame, so it does not shift the path.
  engine.RunFrame(1.0 / 60.0);
  TestFlight::Start(content.Airports);
  FlightHandler* fh = FlightManager::Instance ? FlightManager::Instance->CurrentFlightHandler() : nullptr;
  if (!fh || !fh->SelfRigidbody) {
    failure = "aircraft 0 has no body";
    return nullptr;
  }
  fh->SelfRigidbody->SetIsKinematic(true);
  if (MenuScreenManager* screens = MenuScreenManager::Instance)
    if (GameObject* map = screens->MainMap.Get()) map->SetActive(true);
  return fh;
}

// Needs a flight handler with a body, which StartTraceFlight has checked. Body, transform and
// previous position are set together so that none of them keeps the last step's point.
void PlaceOnPath(FlightHandler& fh, const Vector3& p) {
  fh.SelfRigidbody->SetPosition(p);
  fh.GetTransform().SetPosition(p);
  fh.PrevPlanePosition = p;
}

// Returns 2 for a bad path file or quality, 1 when content or the flight cannot be started, and 0
// after a finished trace.
int RunWorldTrace(const AppOptions& options) {
  std::string error;
  const TracePath path = TracePath::Read(options.WorldTrace, error);
  if (path.Points.empty()) {
    std::fprintf(stderr, "world-trace: %s\n", error.c_str());
    return 2;
  }
  int quality = 1;
  if (!options.Quality.empty() && !ParseQuality(options.Quality, quality)) {
    std::fprintf(stderr, "world-trace: --quality is low, mid, high or a whole number\n");
    return 2;
  }
  const double frameTime = FrameTimeOf(options);
  // Preferences live in memory for the run, and the store is removed again on the paths that leave
  // after this point.
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  GameContent content;
  if (!LoadGameContent(options.ContentDir.empty() ? DefaultContentDirectory() : options.ContentDir, content, error)) {
    std::fprintf(stderr, "world-trace: %s\n", error.c_str());
    Preferences::Install(nullptr);
    return 1;
  }
  int status = 0;
  {
    Engine engine;
    AddHeadlessSystems(engine);
    if (!options.CacheDir.empty()) engine.GetResources().Bundles().SetDirectory(options.CacheDir);
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    for (int i = 0; i < 2000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++i)
      engine.RunFrame(frameTime);
    // The cache's check of the HD copy runs beside the game; waiting for it here keeps the
    // trace's frames the same from run to run.
    engine.GetResources().Bundles().WaitUntilReady(std::chrono::seconds(60));
    MapChunkManager* chunks = MapChunkManager::Instance;
    SaveDataManager* sdm = SaveDataManager::Instance;
    FlightHandler* fh = chunks && sdm ? StartTraceFlight(engine, content, error) : nullptr;
    if (!fh) {
      std::fprintf(stderr, "world-trace: %s\n", error.empty() ? "start-up did not finish" : error.c_str());
      status = 1;
    } else {
      sdm->PlayerSettings.QualityLevel = static_cast<QualityLevels>(quality);
      if (options.HD) sdm->PlayerAnalytics.HasDownloadedHDMap = chunks->IsHDMapAvailable = true;
      // Path time zero is this frame, after start-up and take-off frames have already been
      // counted.
      const int64_t from = Time::FrameCount();
      std::printf("world-trace: quality=%s hd=%d frame_time=%g ingame_from=%lld delay=%d\n",
                  options.Quality.empty() ? "mid" : options.Quality.c_str(), options.HD ? 1 : 0, frameTime,
                  static_cast<long long>(from), chunks->HighQualityLoadFrames);
      ChunkWatcher watcher;
      // Records the states before the first path frame; without it the first look inside the loop
      // would swallow that frame's changes.
      watcher.Look(*chunks, from);
      int frames = 0, changes = 0;
      // Runs one frame beyond the end of the path. With a duration of 1 and a frame time of 0.25,
      // frames goes from 0 to 5, which makes six frames, and the last, at 1.25, stays on the final
      // point.
      for (; (frames - 1) * frameTime <= path.Duration(); ++frames) {
        // Read before RunFrame, so a change is printed under the number of the frame that was
        // placed and run, not the one after it.
        const int64_t frame = Time::FrameCount();
        PlaceOnPath(*fh, path.At(static_cast<double>(frame - from) * frameTime));
        engine.RunFrame(frameTime);
        for (const auto& c : watcher.Look(*chunks, frame)) {
          std::printf("frame %lld: chunk %d,%d quality=%s\n", static_cast<long long>(c.Frame), c.X, c.Y,
                      ChunkStateName(c.State));
          ++changes;
        }
      }
      std::printf("world-trace: frames=%d changes=%d\n", frames, changes);
    }
    engine.Shutdown();
  }
  // Comes after the block above so that the engine is destroyed while the preference store is
  // still installed.
  Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
