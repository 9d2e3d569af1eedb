/*
 * Runs the built game's notify command through the shell and follows its messages into the game.
 * Refused messages come first, then deliveries to a game running in the background, then a message
 * queued while no game runs and applied at the next start. The steps share one data folder and
 * build on each other, since the coins saved by the first game are counted again in the second.
 * The fixture gives each test its own folders and turns a command line into an exit status and two
 * texts.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// tervalis notify against the real game: delivered to a running one, queued for the next start.
namespace {
// The text must not hold a single quote, which would end the quoting early in the shell.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A file that does not exist reads as an empty text, so callers can poll for output before it is
// written.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

class NotifyCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = fs::temp_directory_path() / ("tervalis-notify-" + std::to_string(rd()));
    // Creates root and the runtime folder but not the data folder, so an inbox found later was
    // made by the game.
    fs::create_directories(root / "run");
    data = root / "data";
  }
  void TearDown() override {
    // With an error code a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The command line up to its arguments: a runtime folder of the test's own, so no player's
  // game is reached.
  std::string Tervalis() const {
    std::string cmd = "env XDG_RUNTIME_DIR=" + Quote((root / "run").string()) + " timeout 90 " +
                      Quote((fs::path(TV_BUILD_DIR) / "tervalis").string()) + " --data-dir " + Quote(data.string());
    if (const char* src = std::getenv("TV_SOURCE_DIR"))
      cmd += " --content " + Quote((fs::path(src) / "content").string());
    return cmd;
  }
  // The arguments reach the shell as they are, so callers quote them. Each call overwrites the
  // output files of the last one. The result is -1 when the shell did not exit normally.
  int Run(const std::string& args, std::string& out, std::string& err) {
    const int status = std::system(
        (Tervalis() + " " + args + " > " + Quote((root / "out").string()) + " 2> " + Quote((root / "err").string()))
            .c_str());
    out = Slurp(root / "out");
    err = Slurp(root / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path root, data;
};
}  // namespace

TEST_F(NotifyCommandTest, DeliversToTheRunningGameAndQueuesForTheNextStart) {
  std::string out, err;
  // The closing braces are missing, so this text is not JSON at all; the next one is well formed
  // but has a value of the wrong type.
  EXPECT_EQ(Run("notify '{\"data\":{\"reward\":25'", out, err), 2);
  EXPECT_NE(err.find("notify: invalid JSON: "), std::string::npos) << err;
  EXPECT_EQ(Run("notify '{\"data\":{\"reward\":true}}'", out, err), 2);
  EXPECT_NE(err.find("notify: invalid JSON: data.reward must be a text or a whole number"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(data / "inbox")) << "a refused message is not queued";

  // A game paced at wall-clock time, long enough for two deliveries.
  const fs::path gameOut = root / "game.out";
  // The trailing ampersand makes the shell return at once, so 0 here says nothing yet about the
  // game. Its failures show up in game.err.
  ASSERT_EQ(std::system((Tervalis() + " --headless --realtime --frames 360 > " + Quote(gameOut.string()) + " 2> " +
                         Quote((root / "game.err").string()) + " &")
                            .c_str()),
            0);
  bool delivered = false;
  // Waits at most about 10 seconds, 100 rounds of 100 ms, for the socket to appear.
  for (int i = 0; i < 100 && !delivered; ++i) {
    std::this_thread::sleep_for(100ms);
    // Until the game listens, a message would be queued; wait for the socket instead.
    bool listening = false;
    for (const auto& e : fs::recursive_directory_iterator(root / "run"))
      if (e.is_socket()) listening = true;
    if (!listening) continue;
    ASSERT_EQ(Run("notify '{\"data\":{\"reward\":\"250\"}}'", out, err), 0) << err;
    EXPECT_EQ(out, "notify: delivered\n");
    delivered = true;
  }
  ASSERT_TRUE(delivered) << Slurp(root / "game.err");
  EXPECT_EQ(Run("notify '{\"data\":{\"discount\":\"150:2:48\"}}'", out, err), 0) << err;
  EXPECT_EQ(out, "notify: delivered\n");
  // The run_ms text is the sign that the report has been written; the wait gives up after about 30
  // seconds.
  for (int i = 0; i < 300 && Slurp(gameOut).find("run_ms") == std::string::npos; ++i)
    std::this_thread::sleep_for(100ms);
  const std::string report = Slurp(gameOut);
  EXPECT_NE(report.find("coins: 250\n"), std::string::npos) << report;
  EXPECT_NE(report.find("notifications_applied: 1\n"), std::string::npos) << report;
  // The discount message was delivered yet is counted here as rejected: delivery says only that
  // the game received it.
  EXPECT_NE(report.find("notifications_rejected: 1\n"), std::string::npos) << report;

  // With the game gone the message waits in the inbox, and the next start applies it.
  ASSERT_EQ(
      Run("notify '{\"data\":{\"stacked_notifications\":[{\"reward\":\"100\"},{\"discount\":\"30:2:0\"}]}}'", out, err),
      0)
      << err;
  EXPECT_EQ(out.rfind("notify: queued " + (data / "inbox").string() + "/", 0), 0u) << out;
  ASSERT_EQ(Run("--headless", out, err), 0) << err;
  // The 250 coins saved by the first game plus the 100 of the queued reward.
  EXPECT_NE(out.find("coins: 350\n"), std::string::npos) << out;
  EXPECT_NE(out.find("discounts: 2=30%/session\n"), std::string::npos) << out;
  // Both stacked entries took effect, but they count as the one message that carried them.
  EXPECT_NE(out.find("notifications_applied: 1\n"), std::string::npos) << out;
  // An applied message must leave the inbox, or the next start would find it again.
  EXPECT_TRUE(fs::is_empty(data / "inbox"));
}
