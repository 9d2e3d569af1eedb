// The HD map downloaded, kept over a restart and removed by the scripted player, each a run of
// the game as a player would start it, against the test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "content/data/HdMapSettingsLoader.h"
#include "platform/core/Sha256.h"
#include "support/AssetServer.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

fs::path Source() {
  const char* src = std::getenv("TV_SOURCE_DIR");
  return src ? fs::path(src) : fs::current_path();
}

// The game's report (standard output) of one run.
std::string RunGame(const std::string& args, const fs::path& out) {
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 240 " +
                          (fs::path(TV_BUILD_DIR) / "tervalis").string() + " --headless " + args + " > " +
                          out.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string HashOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string b = bytes.str();
  return Sha256::Hex(Sha256::Of(b.data(), b.size()));
}

TEST(HdPlayer, TheMapIsDownloadedKeptAndRemovedFromTheOptions) {
  // A folder of this process's own: two build trees may run the test at once.
  const fs::path root = fs::path(::testing::TempDir()) / ("hd-player-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path data = root / "data", cache = root / "cache";
  const fs::path served = fs::path(TV_BUILD_DIR) / "baked" / "hd";
  const auto settings = LoadHdMapSettings(served / "settings.json");
  ASSERT_TRUE(settings.Ok()) << settings.Error;
  AssetServer server;
  std::string error;
  ASSERT_TRUE(server.Start({.Root = served}, error)) << error;
  const std::string common = "--data-dir " + data.string() + " --cache-dir " + cache.string();

  std::string out = RunGame(common + " --asset-server " + server.Address() + " --player " +
                                (Source() / "tests/scripts/hd-download.tap").string(),
                            root / "download.txt");
  EXPECT_NE(out.find("walk: ok"), std::string::npos) << out;
  EXPECT_NE(out.find("hd_map: present\n"), std::string::npos) << out;
  EXPECT_EQ(HashOf(cache / "mountolympusmap.hd.v0"), settings.Value.HDMapBundleSha256);
  EXPECT_EQ(server.Requests(), 1);
  server.Stop();

  out = RunGame(common, root / "restart.txt");
  EXPECT_NE(out.find("hd_map: present\n"), std::string::npos) << out;

  out = RunGame(common + " --player " + (Source() / "tests/scripts/hd-remove.tap").string(), root / "remove.txt");
  EXPECT_NE(out.find("walk: ok"), std::string::npos) << out;
  EXPECT_NE(out.find("hd_map: standard\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(cache)) << "the removal clears the cache";
  fs::remove_all(root);
}

}  // namespace
}  // namespace tv
