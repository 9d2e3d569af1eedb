/*
 * Tests the path by which asset bundles reach the local cache: which addresses may be fetched,
 * what the start-up scan keeps, and how a download ends when it completes or is stopped.
 * AssetServer instances on this machine serve a small bundle, one of them with a stall fault so
 * that a transfer can be caught half-way. The cache works in the background, so tests poll its
 * operations against a deadline. Every expected copy is described by its size and SHA-256, and the
 * cache folder's file list shows what was really left behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/assets/BundleCache.h"
#include "platform/assets/BundleDownload.h"
#include "platform/core/Sha256.h"
#include "support/AssetServer.h"

namespace tv {
namespace {

TEST(BundleDownload, OnlyHttpsOrLoopbackAddressesAreFetched) {
  struct Case {
    const char* Url;
    bool Allowed;
  };
  const Case cases[] = {
      {"https://assets.example.org/assetbundles/a.hd", true},
      {"HTTPS://assets.example.org/a.hd", true},
      {"http://127.0.0.1:8080/a.hd", true},
      {"http://127.3.2.1/a.hd", true},
      {"http://localhost:9/a.hd", true},
      {"http://LocalHost/a.hd", true},
      {"http://[::1]:9/a.hd", true},
      {"http://assets.example.org/a.hd", false},
      {"http://10.0.0.1/a.hd", false},
      {"http://128.0.0.1/a.hd", false},
      {"http://127.0.0.1.example.org/a.hd", false},
      {"http://[::ffff:127.0.0.1]/a.hd", false},
      {"ftp://127.0.0.1/a.hd", false},
      {"file:///etc/passwd", false},
      {"127.0.0.1/a.hd", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BundleDownload::RefusedAddress(c.Url), c.Allowed ? "" : "asset server address refused") << c.Url;
}

// Bundles with different fill values have the same size but different contents, so a mix-up
// between them can be found only by the hash.
std::vector<uint8_t> TinyBundle(uint8_t fill) {
  BundleFile::Writer w;
  w.Add("Blob", BundleFile::Kind::Texture, std::vector<uint8_t>(300000, fill));
  return w.Bytes();
}

// Size and hash cover the whole file as served, not the payloads inside it.
BundleIntegrity IntegrityOf(const std::vector<uint8_t>& b) {
  return {.Size = b.size(), .Sha256 = Sha256::Hex(Sha256::Of(b.data(), b.size()))};
}

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& b) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream is closed at the end of the statement, so the file is complete when Write
  // returns.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class CacheFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs at the same time apart. The folder is emptied first
    // in case an earlier run left files under the same name.
    root = std::filesystem::path(::testing::TempDir()) /
           ("bundle-download-" + std::to_string(::getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root);
    cache.SetDirectory(root / "cache");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(root / "cache", ec)) out.push_back(f.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The deadline turns a hang into a failure. The assertion leaves only this helper, so the
  // caller's next checks still run.
  void WaitFor(const AsyncOperation& op, double seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!op.IsDone() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(op.IsDone());
  }
  std::filesystem::path root;
  BundleCache cache;
};

// The start-up scan: partial files go, a good copy stays, a damaged one goes and says why.
TEST_F(CacheFolder, TheScanKeepsOnlyGoodCopies) {
  const auto good = TinyBundle(1), other = TinyBundle(2);
  Write(root / "cache" / "good.hd.v0", good);
  // Holds other but is expected to be good. The sizes agree, which is why the reported problem
  // below is the hash and not the length.
  Write(root / "cache" / "bad.hd.v0", other);
  Write(root / "cache" / "good.hd.v0.part", other);
  cache.Expect("https://a/x/good.hd", 0, IntegrityOf(good));
  cache.Expect("https://a/x/bad.hd", 0, IntegrityOf(good));
  cache.Expect("https://a/x/gone.hd", 0, IntegrityOf(good));
  cache.StartScan();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!cache.Ready() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(cache.Ready());
  // Asked with another host and path than the ones expected above: a cached copy is found by its
  // file name and version alone.
  EXPECT_EQ(cache.ScanResult("https://b/good.hd", 0), BundleCache::CachedCopy::Good);
  EXPECT_EQ(cache.ScanResult("https://b/bad.hd", 0), BundleCache::CachedCopy::Removed);
  EXPECT_EQ(cache.ScanProblem("https://b/bad.hd", 0), "the SHA-256 does not match");
  EXPECT_EQ(cache.ScanResult("https://b/gone.hd", 0), BundleCache::CachedCopy::Missing);
  EXPECT_EQ(Files(), std::vector<std::string>{"good.hd.v0"});
}

// A good copy is served without a request; a download is checked before it is put in place;
// one stopped mid-way (or at the cache's end, as when the game closes) leaves nothing behind.
TEST_F(CacheFolder, DownloadsLandWholeOrNotAtAll) {
  const auto bundle = TinyBundle(7);
  Write(root / "served" / "b" / "tiny.hd", bundle);
  const BundleDownloadDef def = {.Url = "", .Expected = IntegrityOf(bundle), .StallSeconds = 5};
  AssetServer ok, stall;
  std::string error;
  ASSERT_TRUE(ok.Start({.Root = root / "served"}, error)) << error;
  ASSERT_TRUE(stall.Start({.Root = root / "served", .Fault = "stall"}, error)) << error;

  auto first = cache.LoadFromCacheOrDownload({.Url = ok.Address() + "/b/tiny.hd", .Expected = def.Expected});
  WaitFor(*first);
  EXPECT_EQ(first->Error(), "");
  EXPECT_TRUE(first->Transferred());
  // The same address again. Only one request may reach the server in total, which shows that this
  // load came from the cached file.
  auto again = cache.LoadFromCacheOrDownload({.Url = ok.Address() + "/b/tiny.hd", .Expected = def.Expected});
  WaitFor(*again);
  EXPECT_EQ(again->Error(), "");
  EXPECT_FALSE(again->Transferred());
  EXPECT_EQ(ok.Requests(), 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"tiny.hd.v0"});

  // The stalling server offers the same file name, so the good copy has to go first, or it would
  // be served without any transfer to interrupt.
  ASSERT_TRUE(cache.ClearCache());
  auto stopped = cache.LoadFromCacheOrDownload({.Url = stall.Address() + "/b/tiny.hd", .Expected = def.Expected});
  // Gives the transfer time to get under way, so that stopping it meets a download in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(stopped->IsDone());
  EXPECT_FALSE(cache.ClearCache()) << "a bundle being written is not cleared";
  stopped->Dispose();
  // Dispose only asks for the stop; the operation is waited for before the folder is looked at.
  WaitFor(*stopped);
  EXPECT_EQ(stopped->Error(), "the download was stopped");
  EXPECT_TRUE(Files().empty());

  {
    // A second cache on the same folder, destroyed at the end of the block with its download still
    // running. The folder is checked straight afterwards without waiting, so the destructor must
    // have finished the clean-up by the time it returns.
    BundleCache closing;
    closing.SetDirectory(root / "cache");
    auto running = closing.LoadFromCacheOrDownload({.Url = stall.Address() + "/b/tiny.hd", .Expected = def.Expected});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(Files().empty());
  // Nothing that could not be checked is fetched.
  auto unchecked = cache.LoadFromCacheOrDownload({.Url = ok.Address() + "/b/tiny.hd"});
  WaitFor(*unchecked);
  EXPECT_EQ(unchecked->Error(), "the bundle's expected size and SHA-256 are not set");
  // Still the one request from the first download: the load without an expected size and hash was
  // refused before contacting the server.
  EXPECT_EQ(ok.Requests(), 1);
}

}  // namespace
}  // namespace tv
