/*
 * Command-line tool that makes the game's derived assets from the content folder. A first word
 * without leading dashes picks a mode from a table and passes it the remaining arguments.
 * Otherwise main bakes the sounds and then, unless told not to, the sprite atlas, which RunAtlas
 * also serves as a mode of its own. Both bakes collect their failures as text, print them to
 * stderr and turn them into exit status 1; main answers arguments it cannot use with the usage
 * text and 2.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bake/atlas/AtlasBake.h"
#include "bake/sky/SkyBake.h"
#include "bake/sound/SoundBake.h"
#include "bake/terrain/TerrainBakeMode.h"
#include "content/data/ContentLoaders.h"
#include "content/data/SoundContent.h"

using namespace tv;

namespace {
// Declared ahead because the mode table needs its address, while its body needs RunAtlas, which
// comes after the table.
int BakeAtlasMode(const std::vector<std::string>& args);

// The bakes of one asset each, and the island's authoring aids.
struct Mode {
  const char* Name;
  const char* Usage;
  // Receives the words after the mode's name; its result becomes the exit status.
  int (*Run)(const std::vector<std::string>&);
};
// Both the lookup in main and the usage text read this table, so a new mode needs just a row here.
const Mode kModes[] = {
    {"terrain", "terrain --out FILE [--content DIR] [--seed N] [--jobs N]", BakeTerrain},
    {"hd", "hd --out DIR [--terrain FILE] [--content DIR] [--seed N] [--jobs N]", BakeHd},
    {"atlas", "atlas --out DIR [--content DIR] [--source DIR]", BakeAtlasMode},
    {"sky", "sky --out DIR [--jobs N]", BakeSky},
    {"survey", "survey [--content DIR] [--seed N]", SurveyAirports},
    {"probe", "probe --x X --z Z [--terrain FILE] [--content DIR] [--seed N]", Probe},
    {"map", "map --out FILE.png [--terrain FILE] [--content DIR] [--seed N] [--size PIXELS] [--x X --z Z --span U]",
     DrawMap},
};

// The sprite atlas alone; the sources whose sprite names it checks are beside the content.
int RunAtlas(const std::filesystem::path& content, const std::filesystem::path& source,
             const std::filesystem::path& out) {
  // Loads the roster itself, so it works both as a mode and as the last step of the full bake.
  auto roster = LoadRoster(content / "roster.json");
  if (!roster.Ok()) {
    std::fprintf(stderr, "bake: %s\n", roster.Error.c_str());
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  const AtlasBakeResult atlas = BakeAtlas(content, source, out, roster.Value.Planes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (const std::string& f : atlas.Failures) std::fprintf(stderr, "bake failed: %s\n", f.c_str());
  for (const std::string& line : atlas.Lines) std::printf("%s\n", line.c_str());
  std::printf("bake: atlas in %.2f s into %s\n", seconds, out.string().c_str());
  // Failures do not stop the report: the result lines and the time are printed either way, and the
  // status tells the two apart.
  return atlas.Failures.empty() ? 0 : 1;
}

int BakeAtlasMode(const std::vector<std::string>& args) {
  std::filesystem::path content = "content", out, source;
  // Reads name and value in pairs. A last word without a partner is not looked at here; the odd
  // count is refused after the loop.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--content")
      content = args[i + 1];
    else if (args[i] == "--out")
      out = args[i + 1];
    else if (args[i] == "--source")
      source = args[i + 1];
    else
      return 2;
  }
  if (out.empty() || args.size() % 2) return 2;
  // The default is the src folder beside the content: "game/content" gives "game/src", and plain
  // "content" gives "src".
  if (source.empty()) source = content.parent_path() / "src";
  return RunAtlas(content, source, out);
}

int Usage() {
  std::fputs(
      "tervalis-bake [--content DIR] [--out DIR] [--jobs N] [--quiet] [--no-atlas]\n"
      "  makes the game's derived assets from content/ into DIR (default ./baked):\n"
      "  DIR/sounds/NAME.wav for every sound and aircraft, and DIR/sounds/clips.txt;\n"
      "  the sprite atlas DIR/ui/atlas_N.png and DIR/ui/atlas.json\n"
      "tervalis-bake MODE [options]\n",
      stderr);
  for (const Mode& m : kModes) std::fprintf(stderr, "  %s\n", m.Usage);
  return 2;
}
}  // namespace

// The build-time bake: everything derived from content/ and a seed, the same bytes every time.
int main(int argc, char** argv) {
  // Words starting with "--" belong to the full bake. Anything else must match a mode's name
  // exactly, or the usage text is shown.
  if (argc >= 2 && std::strncmp(argv[1], "--", 2) != 0) {
    for (const Mode& m : kModes)
      if (!std::strcmp(argv[1], m.Name)) return m.Run(std::vector<std::string>(argv + 2, argv + argc));
    return Usage();
  }
  std::filesystem::path content = "content", out = "baked";
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound: 0 gives 1
  // job, 2 give 2 and 16 give 4.
  int jobs = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
  bool quiet = false, atlas = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--content" || a == "--out" || a == "--jobs";
    // Tested before the branches below, which step i forward and read the next word without
    // looking at argc.
    if (valued && i + 1 >= argc) return Usage();
    if (a == "--content")
      content = argv[++i];
    else if (a == "--out")
      out = argv[++i];
    else if (a == "--jobs")
      jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--quiet")
      quiet = true;
    else if (a == "--no-atlas")  // the build bakes the atlas as a step of its own
      atlas = false;
    else
      return Usage();
  }
  const auto started = std::chrono::steady_clock::now();
  auto roster = LoadRoster(content / "roster.json");
  if (!roster.Ok()) {
    std::fprintf(stderr, "bake: %s\n", roster.Error.c_str());
    return 1;
  }
  // Roster and recipes are both read before baking, so a broken input ends the run before any
  // sound is made.
  auto recipes = LoadSoundRecipes(content / "sounds");
  if (!recipes.Ok()) {
    std::fprintf(stderr, "bake: %s\n", recipes.Error.c_str());
    return 1;
  }
  const SoundBakeResult sounds = BakeSounds(recipes.Value, roster.Value.Planes, out / "sounds", jobs);
  // Taken before the atlas starts; RunAtlas measures its own time.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Quiet drops the detail lines only when all went well. The summary line is printed regardless.
  if (!quiet || !sounds.Failures.empty())
    for (const std::string& line : sounds.Lines) std::printf("%s\n", line.c_str());
  std::printf("bake: sounds in %.2f s (%d jobs) into %s\n", seconds, jobs, (out / "sounds").string().c_str());
  for (const std::string& f : sounds.Failures) std::fprintf(stderr, "bake failed: %s\n", f.c_str());
  // Made absolute first, so the parent is a full path even for the default "content": run in
  // /work, it gives /work/src.
  const std::filesystem::path source = std::filesystem::absolute(content).parent_path() / "src";
  // Runs even after sound failures, so one run reports the problems of both. A skipped atlas
  // counts as a success.
  const int atlasStatus = atlas ? RunAtlas(content, source, out / "ui") : 0;
  return sounds.Failures.empty() && atlasStatus == 0 ? 0 : 1;
}
