#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameRun.h"
#include "app/MediaRun.h"
#include "platform/core/Log.h"

using namespace tv;

namespace {
void Usage() {
  std::puts(
      "tervalis [--headless] [--scene game|showcase] [--fly N] [--screenshot FILE] [--frames N]\n"
      "         [--data-dir DIR] [--content DIR]\n"
      "  (no option)   play in a window\n"
      "  --headless    run with no window: the game prints a start-up report; with --screenshot or\n"
      "                --scene showcase it renders offscreen\n"
      "  --scene S     the game (default) or the media showcase\n"
      "  --fly N       a free test flight with aircraft N (0-11) on the first runway, engine off;\n"
      "                nothing is saved, and --frames counts the frames flown\n"
      "  --screenshot F  write the last frame as a PNG\n"
      "  --frames N    run exactly N frames (default: until start-up finishes)\n"
      "  --data-dir D  keep the saved game in D (default: $XDG_DATA_HOME/tervalis)\n"
      "  --content D   read the game's content from D");
}
}  // namespace

int main(int argc, char** argv) {
  RunOptions options;  // its clock starts with the process
  options.Headless = false;
  MediaOptions media;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--headless")
      options.Headless = true;
    else if (a == "--frames") {
      char* end = nullptr;
      long n = std::strtol(next(), &end, 10);
      if (!end || *end || n < 0 || n > 100000000) {
        std::fprintf(stderr, "--frames wants a whole number of frames\n");
        return 2;
      }
      options.Frames = static_cast<int>(n);
    } else if (a == "--scene") {
      media.Scene = next();
      if (media.Scene != "game" && media.Scene != "showcase") {
        std::fprintf(stderr, "--scene is game or showcase\n");
        return 2;
      }
    } else if (a == "--fly") {
      char* end = nullptr;
      long n = std::strtol(next(), &end, 10);
      if (!end || *end || n < 0 || n > 1000) {
        std::fprintf(stderr, "--fly wants an aircraft number (0-11)\n");
        return 2;
      }
      options.FlyPlane = static_cast<int>(n);
    } else if (a == "--screenshot")
      media.Screenshot = next();
    else if (a == "--data-dir")
      options.DataDir = next();
    else if (a == "--content")
      options.ContentDir = next();
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }

  media.Headless = options.Headless;
  media.Frames = options.Frames;
  media.DataDir = options.DataDir;
  media.ContentDir = options.ContentDir;
  media.FlyPlane = media.Scene == "game" ? options.FlyPlane : -1;
  if (!options.Headless || media.Scene == "showcase" || !media.Screenshot.empty()) {
    int status = RunWithMedia(media);
    if (status != kNoWindow) return status;
    Log::Warning("No window could be opened; running without one");
  }

  RunReport report = RunHeadless(options);
  for (auto& [k, v] : report.Values) std::printf("%s: %s\n", k.c_str(), v.c_str());
  std::printf("startup_ms: %.1f\n", report.Milliseconds);
  if (!report.Failure.empty()) {
    std::fprintf(stderr,
                 report.StartupFinished ? "The test flight could not start: %s\n" : "Start-up could not finish: %s\n",
                 report.Failure.c_str());
    return 1;
  }
  return 0;
}
