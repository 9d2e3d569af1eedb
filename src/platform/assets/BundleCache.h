#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/BundleDownload.h"
#include "platform/assets/BundleFile.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Jobs.h"
#include "platform/tasks/Task.h"

namespace tv {

// The load of one template (with the entries it names) from an open bundle. It is decoded on a
// worker and done a fixed number of frames after the request (waiting for the worker then if it
// is late), so runs repeat frame for frame.
class BundleAssetRequest : public AsyncOperation {
 public:
  bool IsDone() const override { return framesLeft_ <= 0; }
  const TemplateBuilder* Template() const { return IsDone() && templ_ ? &templ_ : nullptr; }
  const std::string& Error() const { return error_; }

 private:
  friend class AssetBundle;
  friend class BundleCache;
  struct Decoded {
    TemplateBuilder Templ;
    std::string Error;
  };
  // Takes the worker's result (on the main thread).
  void Finish();
  int framesLeft_ = 1;
  std::shared_ptr<Job<Decoded>> decoding_;
  TemplateBuilder templ_;
  std::string error_;
};

// A bundle opened from the cache. Unloading closes its file; what was loaded from it stays.
class AssetBundle {
 public:
  std::shared_ptr<BundleAssetRequest> LoadAssetWithSubAssetsAsync(const std::string& name);
  void Unload(bool unloadAllLoadedObjects);
  bool IsOpen() const { return file_ != nullptr; }
  const BundleFile* File() const { return file_.get(); }

 private:
  friend class BundleCache;
  class BundleCache* cache_ = nullptr;
  std::shared_ptr<BundleFile> file_;  // shared with a decode still running after Unload
};

// Opening a cached bundle.
class BundleRequest : public AsyncOperation {
 public:
  bool IsDone() const override { return framesLeft_ <= 0; }
  float Progress() const override { return IsDone() ? 1.0f : 0.5f; }
  // Empty while running and when the bundle opened.
  const std::string& Error() const { return error_; }
  std::shared_ptr<AssetBundle> Bundle() const { return IsDone() ? bundle_ : nullptr; }
  // Lets go of the request; a bundle it opened and nobody took is closed, so a load stopped
  // before the request was done leaves no file open.
  void Dispose();

 private:
  friend class BundleCache;
  int framesLeft_ = 1;
  std::string error_;
  std::shared_ptr<AssetBundle> bundle_;
};

// The local cache of asset bundles: a folder with one file per bundle and version,
// "NAME.vVERSION", NAME the last part of the bundle's address. Requests complete a fixed number
// of frames later, so runs repeat.
class BundleCache {
 public:
  BundleCache();
  // Stops every download (their partial files go) and waits for the workers.
  ~BundleCache();
  BundleCache(const BundleCache&) = delete;
  BundleCache& operator=(const BundleCache&) = delete;
  void SetDirectory(std::filesystem::path dir) { directory_ = std::move(dir); }
  const std::filesystem::path& Directory() const { return directory_; }
  // False while the start-up scan runs.
  bool Ready() const { return !scanning_ || scanDone_->load(std::memory_order_acquire); }
  int RequestFrames = 1;
  // Frames a template load takes: time for its decode on a worker.
  int AssetFrames = 4;

  // What the cached copy of a bundle must be; the scan and downloads check against it.
  void Expect(const std::string& url, uint32_t version, BundleIntegrity integrity);
  // Off the main thread, once per run: partial files are removed and every expected bundle's
  // copy is checked; a bad one is removed. Ready() turns true when it is done.
  void StartScan();
  bool HasScanned() const { return scanning_; }
  // Blocks until the scan is done (at most `limit`): for runs whose frames must repeat exactly.
  bool WaitUntilReady(std::chrono::milliseconds limit) const;
  enum class CachedCopy { Unchecked, Missing, Good, Removed };
  // What the scan found for that bundle (Unchecked until it is done).
  CachedCopy ScanResult(const std::string& url, uint32_t version) const;
  // Why the scan removed a copy (empty if it did not).
  std::string ScanProblem(const std::string& url, uint32_t version) const;

  // A cached copy that is already good, else a download into the cache (checked before it is put
  // in place). An address that names no file, or no expected integrity, fails at once.
  std::shared_ptr<BundleDownloadRequest> LoadFromCacheOrDownload(const BundleDownloadDef& def);
  int ActiveDownloads() const;

  // The cached copy of the bundle at `url` in `version`. Nothing is downloaded here: without a
  // usable copy the request ends with an error saying why.
  std::shared_ptr<BundleRequest> LoadFromCache(const std::string& url, uint32_t version);
  // Where that copy is (empty when the address names no usable file).
  std::filesystem::path CachedFile(const std::string& url, uint32_t version) const;
  // Removes every cached bundle; false (and nothing removed) while a bundle is open or being
  // written.
  bool ClearCache();
  int OpenBundles() const { return open_; }

  // Called once per frame.
  void Advance();

  // $XDG_CACHE_HOME/tervalis/bundles, else ~/.cache/tervalis/bundles.
  static std::filesystem::path DefaultDirectory();

 private:
  friend class AssetBundle;
  std::filesystem::path directory_;
  std::vector<std::shared_ptr<BundleRequest>> opening_;
  std::vector<std::shared_ptr<BundleAssetRequest>> loading_;
  int open_ = 0;
  struct Expected {
    std::string File = {};
    uint32_t Version = 0;
    BundleIntegrity Integrity = {};
    CachedCopy Found = CachedCopy::Unchecked;  // written by the scan before scanDone_
    std::string Problem = {};
  };
  std::vector<Expected> expected_;
  const Expected* FindExpected(const std::string& url, uint32_t version) const;
  bool scanning_ = false;
  std::shared_ptr<std::atomic<bool>> scanDone_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::shared_ptr<BundleDownloadRequest::State>> downloads_;
  std::vector<std::thread> workers_;
};

}  // namespace tv
