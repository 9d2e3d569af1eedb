#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  return src ? fs::path(src) : fs::current_path();
}

// The trace's output, or empty when it did not end well.
std::string Trace(const std::string& path, const std::string& quality) {
  const fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  const std::string cmd = "timeout 120 '" + exe.string() + "' --headless --content '" +
                          (SourceDir() / "content").string() + "' --world-trace '" +
                          (SourceDir() / "tests/world/paths" / path).string() + "' --quality " + quality +
                          " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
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
  const Case cases[] = {
      {"origin.path", "mid", {{"3,3", 28}, {"3,4", 32}, {"4,3", 32}, {"4,4", 36}}},
      {"origin.path", "low", {}},
      {"chunk-centre.path", "high", {{"3,3", 28}, {"2,3", 24}, {"3,2", 24}, {"3,4", 32}, {"4,3", 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " " + c.Quality);
    const std::string out = Trace(c.Path, c.Quality);
    ASSERT_NE(out.find("world-trace: frames="), std::string::npos) << out;
    EXPECT_EQ(Upgrades(out), c.Expected) << out;
    EXPECT_EQ(out.find("LowQuality"), std::string::npos) << out;
  }
  // The same run twice prints the same lines.
  EXPECT_EQ(Trace("origin.path", "mid"), Trace("origin.path", "mid"));
}

}  // namespace
