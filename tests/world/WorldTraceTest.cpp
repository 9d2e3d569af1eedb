/*
 * Runs the built tervalis program headless as a child process and judges it by the text it prints.
 * The world-trace tests get that text through Trace and parse its "frame N: chunk X,Y quality=Q"
 * lines, while the validation test runs its own command and searches the report. Both need
 * TV_BUILD_DIR defined at compile time and find the content below SourceDir.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Without TV_SOURCE_DIR the tests must be started from the source root, since content and
// tests/world/paths are looked up below this directory.
fs::path SourceDir() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  return src ? fs::path(src) : fs::current_path();
}

// The trace's output, or empty when it did not end well.
std::string Trace(const std::string& path, const std::string& quality, const std::string& extra = "") {
  const fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  // A run that hangs is ended after 300 seconds with a non-zero status, so it comes back as empty.
  // The extra text goes in unquoted, so callers quote their own paths.
  const std::string cmd = "timeout 300 '" + exe.string() + "' --headless --content '" +
                          (SourceDir() / "content").string() + "' --world-trace '" +
                          (SourceDir() / "tests/world/paths" / path).string() + "' --quality " + quality + " " + extra +
                          " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // Output printed before a failure is dropped too, so no caller compares half a trace.
    if (pclose(p) != 0) return "";
  }
  return out;
}

// What the checks read off a trace: each upgraded cell and its (F - D) mod 256.
std::map<std::string, int> Upgrades(const std::string& out) {
  const size_t at = out.find("delay=");
  const int delay = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
  std::map<std::string, int> cells;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    int frame = 0, x = 0, y = 0;
    char quality[32] = {};
    // Taking the delay off gives the frame that asked for the chunk: with a delay of 10, frame 294
    // gives 284 % 256 = 28. A cell upgraded twice keeps its last value.
    if (std::sscanf(line.c_str(), "frame %d: chunk %d,%d quality=%31s", &frame, &x, &y, quality) == 4 &&
        std::string(quality) == "HighQuality")
      cells[std::to_string(x) + "," + std::to_string(y)] = (frame - delay) % 256;
  }
  return cells;
}

TEST(WorldTrace, HoldingStillUpgradesTheNearCellsOnTheirOwnFrames) {
  struct Case {
    const char* Path;
    const char* Quality;
    std::map<std::string, int> Expected;
  };
  // The expected values are (x + y) * 4 + 4, so 3,3 gives 28 and 4,4 gives 36.
  const Case cases[] = {
      {"origin.path", "mid", {{"3,3", 28}, {"3,4", 32}, {"4,3", 32}, {"4,4", 36}}},
      {"origin.path", "low", {}},
      {"chunk-centre.path", "high", {{"3,3", 28}, {"2,3", 24}, {"3,2", 24}, {"3,4", 32}, {"4,3", 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " " + c.Quality);
    const std::string out = Trace(c.Path, c.Quality);
    // An empty result would otherwise pass the low case, which expects no upgrades.
    ASSERT_NE(out.find("world-trace: frames="), std::string::npos) << out;
    EXPECT_EQ(Upgrades(out), c.Expected) << out;
    EXPECT_EQ(out.find("LowQuality"), std::string::npos) << out;
  }
  // The same run twice prints the same lines.
  EXPECT_EQ(Trace("origin.path", "mid"), Trace("origin.path", "mid"));
}

// Across the island with the HD map in the cache: every fall-back on its cell's examination frame,
// HD chunks arriving one at a time, and the same lines on a rerun.
TEST(WorldTrace, ACrossingWithTheHDMapLoadsItsChunksOneAtATime) {
  const fs::path cache = fs::temp_directory_path() / ("tv_trace_bundles_" + std::to_string(::getpid()));
  fs::create_directories(cache);
  // Creating the link throws if the name exists, hence the process id in the folder name.
  fs::create_symlink(fs::path(TV_BUILD_DIR) / "baked/hd/assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd",
                     cache / "mountolympusmap.hd.v0");
  const std::string hd = "--hd --cache-dir '" + cache.string() + "'";
  const std::string out = Trace("crossing.path", "mid", hd);
  ASSERT_NE(out.find("world-trace: frames="), std::string::npos) << out;
  std::map<int, int> hdPerFrame;
  int lows = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    int frame = 0, x = 0, y = 0;
    char quality[32] = {};
    if (std::sscanf(line.c_str(), "frame %d: chunk %d,%d quality=%31s", &frame, &x, &y, quality) != 4) continue;
    const std::string q = quality;
    EXPECT_NE(q, "HighQuality") << line;
    if (q == "HighDefinition") {
      // A second HD chunk in the same frame raises the count to 2 and fails.
      EXPECT_EQ(++hdPerFrame[frame], 1) << line;
    } else if (q == "LowQuality") {
      // No delay is taken off here, because a fall-back happens on the examination frame itself:
      // cell 2,5 on 32.
      EXPECT_EQ(frame % 256, (x + y) * 4 + 4) << line;
      ++lows;
    }
  }
  // These minimums keep the loop's checks from passing on a trace with hardly any changes.
  EXPECT_GT(hdPerFrame.size(), 8u);
  EXPECT_GT(lows, 8);
  EXPECT_EQ(Trace("crossing.path", "mid", hd), out);
  fs::remove_all(cache);
}

// The validation of the built island: every check passes, and two start-ups build the same
// terrain.
TEST(ValidateWorld, TheBuildsIslandPassesEveryCheck) {
  const fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  const std::string cmd = "timeout 300 '" + exe.string() + "' --headless --content '" +
                          (SourceDir() / "content").string() + "' --validate-world 2>/dev/null";
  auto run = [&] {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[1024];
      while (fgets(buf, sizeof buf, p)) out += buf;
      EXPECT_EQ(pclose(p), 0) << out;
    }
    return out;
  };
  const std::string out = run();
  EXPECT_EQ(out.rfind("world: seed=", 0), 0u) << out;
  EXPECT_NE(out.find(" chunks=64 airports="), std::string::npos) << out;
  for (const char* check : {"names", "placement", "collision", "drawn-vs-collision", "seams", "heights", "runways",
                            "approaches", "airports", "water", "layers", "sky", "bundle"})
    EXPECT_NE(out.find(std::string("check ") + check + ": ok"), std::string::npos) << check << "\n" << out;
  EXPECT_NE(out.find("\nproblems: 0\n"), std::string::npos) << out;
  auto hash = [](const std::string& s) {
    const size_t at = s.find("heights_sha256=");
    // 15 is the length of the label and 64 that of a SHA-256 in hex digits.
    return at == std::string::npos ? std::string() : s.substr(at, 15 + 64);
  };
  // Two missing hashes would compare equal below.
  ASSERT_FALSE(hash(out).empty()) << out;
  EXPECT_EQ(hash(run()), hash(out));
}

}  // namespace
