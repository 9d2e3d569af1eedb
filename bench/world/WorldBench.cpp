// The island streaming under a flight: aircraft 0 flown along a path (kinematic, as the world
// trace does) with the OpenGL renderer drawing every frame offscreen at 1280 x 720, or headless.
// Prints the start-up frame holding the map's Init (its 64 PRELOAD loads: ms and MB), the
// start-up's time and RSS, the frame times along the path (median, p99, worst), the peak RSS and
// the time of (re)activating MainMap.
//   bench_world [--gl] [--path FILE] [--quality low|mid|high] [--hd --cache-dir DIR]
//               [--no-streaming] [--seconds S] [--screenshot FILE.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/WorldTrace.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/Screen.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "world/MapChunkManager.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

namespace {
// Measures start-up, flight and map activation in one process, with the options gathered here
// steering each stage. main() parses them, picks the renderer, installs the preferences and loads
// the content, then hands the engine to Run. Run brings the game up with StartUp, starts the trace
// flight, applies the quality, HD and streaming choices, and lets Fly time the path. The stages
// find the game's managers through their static Instance pointers, which are tested for null
// because they are not taken to exist before start-up has finished.
struct Args {
  bool Gl = false, Hd = false, Streaming = true;
  std::string Path = "tests/world/paths/crossing.path", Quality = "mid", CacheDir, Screenshot;
  double Seconds = 0;  // 0: the whole path
};

// Returns false for an unknown option and also for an option that lacks its value: with `--path`
// as the last argument `more` is false, so the chain falls through to the final else. The word
// after a value option is taken as it stands, even if it begins with dashes. Text that is not a
// number after `--seconds` gives 0, which means the whole path.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    const bool more = i + 1 < argc;
    if (s == "--gl")
      a.Gl = true;
    else if (s == "--hd")
      a.Hd = true;
    else if (s == "--no-streaming")
      a.Streaming = false;
    else if (s == "--path" && more)
      a.Path = argv[++i];
    else if (s == "--quality" && more)
      a.Quality = argv[++i];
    else if (s == "--cache-dir" && more)
      a.CacheDir = argv[++i];
    else if (s == "--seconds" && more)
      a.Seconds = std::atof(argv[++i]);
    else if (s == "--screenshot" && more)
      a.Screenshot = argv[++i];
    else
      return false;
  }
  return true;
}

// Resident and peak resident memory in MB.
double StatusMb(const char* key) {
  // Linux reports these fields in kB, one per line. The key includes its colon and must open the
  // line; atof then skips the blanks and stops at the unit, so "VmRSS: 204800 kB" gives 200.
  // Without the file or the field the result is 0.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

// Registers the same systems as the headless run, with the OpenGL backend passed in. The backend
// is created on `context`, which main() declares before the engine so that it is destroyed after
// it.
bool AddGlSystems(Engine& engine, OffscreenContext& context) {
  auto backend = GlRenderBackend::Create(context);
  if (!backend) return false;
  AddHeadlessSystems(engine, std::move(backend));
  return true;
}

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Takes its own copy of the times because it sorts them. The early return also protects the index
// below, since size() - 1 would wrap around on an empty vector.
void PrintFrames(std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  // Picks an element by rank, without interpolation. With 250 frames the median is element 125 and
  // the p99 element 247 (247.5 cut down), while the worst is the last, 249.
  auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
  };
  std::printf("frames: %zu median_ms=%.2f p99_ms=%.2f worst_ms=%.2f\n", ms.size(), at(0.5), at(0.99), ms.back());
}

// The path flown frame by frame, each frame timed.
void Fly(Engine& engine, FlightHandler& fh, const TracePath& path, double seconds) {
  // `seconds` can shorten the flight but never extend it past the end of the path.
  const double frameTime = 1.0 / 60.0, end = seconds > 0 ? std::min(seconds, path.Duration()) : path.Duration();
  const int64_t from = Time::FrameCount();
  std::vector<double> ms;
  // Both ends are included: a flight of 1 second runs frames 0 to 60, which makes 61 samples.
  for (int frame = 0; frame * frameTime <= end; ++frame) {
    // Path time is counted from the frame number at take-off, so the start-up frames do not shift
    // the aircraft along the path. The placing happens before the clock is read and is not part of
    // the frame time.
    PlaceOnPath(fh, path.At(static_cast<double>(Time::FrameCount() - from) * frameTime));
    const auto t = Clock::now();
    engine.RunFrame(frameTime);
    ms.push_back(Ms(t));
  }
  PrintFrames(std::move(ms));
}

// Start-up frame by frame; the frame in which the map's Init builds its 64 PRELOAD chunks is
// timed with the memory it adds.
bool StartUp(Engine& engine) {
  const auto started = Clock::now();
  engine.LoadScene("scene_loader");
  auto done = [] { return GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure; };
  // Gives up after 2000 frames, about 33 seconds of game time, so a start-up that hangs still ends
  // the run.
  for (int i = 0; i < 2000 && !done(); ++i) {
    // Taken before the frame and compared after it: the one frame in which the chunk list goes
    // from empty to filled is the frame that ran Init. A manager that does not exist yet counts as
    // empty.
    const bool empty = !MapChunkManager::Instance || MapChunkManager::Instance->MapChunk.X.empty();
    const double rss = StatusMb("VmRSS:");
    const auto t = Clock::now();
    engine.RunFrame(1.0 / 60);
    if (empty && MapChunkManager::Instance && !MapChunkManager::Instance->MapChunk.X.empty())
      std::printf("init_frame: frame=%d ms=%.1f mb=%.1f\n", i, Ms(t), StatusMb("VmRSS:") - rss);
  }
  std::printf("startup: ms=%.1f rss_mb=%.1f\n", Ms(started), StatusMb("VmRSS:"));
  // Asks again instead of looking at the frame count, so finishing on the very last permitted
  // frame still counts as success.
  return done();
}

// Only the switch back on is timed; the switch off comes before the clock starts. Work that the
// map leaves to later frames is not in the figure. Without a menu manager or a map nothing is
// printed.
void TimeMainMapActivation() {
  GameObject* map = MenuScreenManager::Instance ? MenuScreenManager::Instance->MainMap.Get() : nullptr;
  if (!map) return;
  map->SetActive(false);
  const auto t = Clock::now();
  map->SetActive(true);
  std::printf("main_map_activation: ms=%.2f\n", Ms(t));
}

// Returns the exit status: 2 for a path or quality that cannot be used, 1 when start-up or the
// flight does not come about, 0 otherwise.
int Run(const Args& a, Engine& engine, const GameContent& content) {
  std::string error;
  const TracePath path = TracePath::Read(a.Path, error);
  int quality = 1;
  if (path.Points.empty() || !ParseQuality(a.Quality, quality)) {
    std::fprintf(stderr, "bench_world: %s\n", error.empty() ? "bad --quality" : error.c_str());
    return 2;
  }
  // Set before the scenes are registered and start-up runs, so bundles requested there are already
  // looked up in this directory.
  if (!a.CacheDir.empty()) engine.GetResources().Bundles().SetDirectory(a.CacheDir);
  RegisterScenes(engine, content);
  if (!StartUp(engine)) {
    std::fprintf(stderr, "bench_world: start-up did not finish\n");
    return 1;
  }
  // Read only now, after StartUp has run the frames in which the manager appears.
  MapChunkManager* chunks = MapChunkManager::Instance;
  FlightHandler* fh = chunks && SaveDataManager::Instance ? StartTraceFlight(engine, content, error) : nullptr;
  if (!fh) {
    std::fprintf(stderr, "bench_world: %s\n", error.c_str());
    return 1;
  }
  // The settings are changed once the flight has been started and before Fly, so start-up is
  // measured the same way for each quality, HD and streaming choice.
  SaveDataManager::Instance->PlayerSettings.QualityLevel = static_cast<QualityLevels>(quality);
  // Sets two flags in one statement: the saved record of the download and the manager's own view
  // that the HD map is available.
  if (a.Hd) SaveDataManager::Instance->PlayerAnalytics.HasDownloadedHDMap = chunks->IsHDMapAvailable = true;
  if (!a.Streaming)
    for (MapChunkHandler* h : engine.GetScene().FindComponents<MapChunkHandler>(true)) h->SetEnabled(false);
  std::printf("flight: path=%s quality=%s hd=%d streaming=%d renderer=%s\n", a.Path.c_str(), a.Quality.c_str(),
              a.Hd ? 1 : 0, a.Streaming ? 1 : 0, a.Gl ? "gl-1280x720" : "headless");
  Fly(engine, *fh, path, a.Seconds);
  // Taken after the last frame, so the picture shows the end of the flight.
  if (RenderSystem* render = engine.GetSystem<RenderSystem>(); render && !a.Screenshot.empty())
    render->Screenshot(a.Screenshot);
  std::printf("rss: now_mb=%.1f peak_mb=%.1f\n", StatusMb("VmRSS:"), StatusMb("VmHWM:"));
  // Comes after the memory line, so reactivating the map cannot raise the reported peak.
  TimeMainMapActivation();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: bench_world [--gl] [--path FILE] [--quality Q] [--hd --cache-dir DIR] "
                 "[--no-streaming] [--seconds S] [--screenshot FILE.png]\n");
    return 2;
  }
  Log::SetEcho(false);
  std::unique_ptr<OffscreenContext> context;
  if (a.Gl) {
    std::string error;
    context = OffscreenContext::Create(&error);
    if (!context) {
      std::fprintf(stderr, "no offscreen OpenGL: %s\n", error.c_str());
      return 1;
    }
  }
  // Preferences live in memory for this run, so it starts with an empty store and leaves no save
  // data on disk.
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  GameContent content;
  std::string error;
  if (!LoadGameContent(DefaultContentDirectory(), content, error)) {
    std::fprintf(stderr, "content: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    // The inner scope destroys the engine before the preferences are removed below, so the store
    // is still installed while the engine shuts down.
    Engine engine;
    // The comma expression runs AddHeadlessSystems and yields false, so only the OpenGL branch can
    // end the program here.
    if (a.Gl ? !AddGlSystems(engine, *context) : (AddHeadlessSystems(engine), false)) return 1;
    status = Run(a, engine, content);
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  return status;
}
