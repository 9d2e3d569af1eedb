#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The method of each JSON line the script host wrote, in order.
std::vector<std::string> Methods(const fs::path& log) {
  std::vector<std::string> methods;
  std::ifstream in(log);
  const std::string key = "\"method\":\"";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const size_t start = at + key.size();
    methods.push_back(line.substr(start, line.find('"', start) - start));
  }
  return methods;
}
}  // namespace

// The walk taps through every screen a fresh game shows with the script host of
// tests/host/publisher.json: each advert show point it passes asks the host once, in order, and
// the publisher's buttons ask for their values and call their services.
TEST(HostWalk, EveryShowPointAsksTheHostOnceInOrder) {
  const char* src = std::getenv("TV_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const fs::path source = src;
  const fs::path dir = fs::temp_directory_path() / ("tervalis-host-walk-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const fs::path log = dir / "calls.jsonl";
  const std::string cmd = "timeout 300 " + Quote((fs::path(TV_BUILD_DIR) / "tervalis").string()) + " --headless" +
                          " --content " + Quote((source / "content").string()) +
                          " --host script:" + Quote((source / "tests/host/publisher.json").string()) + " --host-log " +
                          Quote(log.string()) + " --player " +
                          Quote((source / "tests/scripts/host-walk.tap").string()) + " > " +
                          Quote((dir / "out").string()) + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream out(dir / "out");
  const std::string text{std::istreambuf_iterator<char>(out), {}};
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  // The options screen opens with the publisher's row; Back, Play, the training's start, Resume,
  // and the question to leave the flight.
  EXPECT_EQ(Methods(log),
            (std::vector<std::string>{"OptionBtnAD", "SetMoreGame", "SetPolicy", "SetEmail", "MoreGame", "BackBtnAD",
                                      "IntroBtnAD", "TrainingStartAD", "ResumeGameAD", "YesNoPopAD"}))
      << text;
  // The script's call to an object that does not exist is dropped with a line, not delivered.
  EXPECT_NE(text.find("Host call NoSuchObject.setEmail dropped"), std::string::npos) << text;
  fs::remove_all(dir);
}
