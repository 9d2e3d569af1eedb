/*
 * Manages a folder of bundle files named by file and version, and hands out requests that finish
 * by frame count. Expect records what copies must look like, then StartScan checks them on a
 * worker and publishes its findings through scanDone_. LoadFromCacheOrDownload starts one thread
 * per download, while LoadFromCache opens a file at once and holds the result back. Advance must
 * run once per frame: it counts the queued requests down and collects finished decodes. open_
 * counts bundles opened here and not yet unloaded, and ClearCache refuses to delete while it is
 * above zero.
 */
#include "platform/assets/BundleCache.h"

#include <algorithm>
#include <cstdlib>

#include "platform/assets/BundleAssets.h"
#include "platform/core/Log.h"

namespace tv {

namespace {
// The file name an address ends in; only plain names, so an address cannot reach outside the
// cache's folder.
std::string FileNameOf(const std::string& url) {
  // Without a slash the whole string is the name. A query part stays in the name and is then
  // refused, because '?' is not among the accepted characters.
  const std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  // An address ending in '/' gives an empty name, and the leading dot rule turns away ".." as well
  // as hidden files.
  if (name.empty() || name[0] == '.') return "";
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return "";
  return name;
}
}  // namespace

BundleCache::BundleCache() : directory_(DefaultDirectory()) {}

BundleCache::~BundleCache() {
  // All downloads are told to stop before the first join, so they wind down together instead of
  // one after another. The joins must finish before the members go, since the scan thread works on
  // expected_ through a plain pointer.
  for (auto& d : downloads_) d->Abort.store(true);
  for (auto& w : workers_)
    if (w.joinable()) w.join();
}

void BundleCache::Expect(const std::string& url, uint32_t version, BundleIntegrity integrity) {
  TV_ERR_FAIL_COND_MSG(scanning_, "BundleCache: an expected bundle was added after the scan started");
  const std::string name = FileNameOf(url);
  TV_ERR_FAIL_COND_MSG(name.empty(), "BundleCache: the address \"" + url + "\" names no bundle file");
  // A second call for the same file and version replaces the first. Only the last part of the
  // address counts, so two addresses that differ just in their folders share one record.
  std::erase_if(expected_, [&](const Expected& e) { return e.File == name && e.Version == version; });
  expected_.push_back({.File = name, .Version = version, .Integrity = std::move(integrity)});
}

const BundleCache::Expected* BundleCache::FindExpected(const std::string& url, uint32_t version) const {
  const std::string name = FileNameOf(url);
  for (const Expected& e : expected_)
    if (e.File == name && e.Version == version) return &e;
  return nullptr;
}

void BundleCache::StartScan() {
  TV_ERR_FAIL_COND_MSG(scanning_, "BundleCache: the cache is scanned once per run");
  scanning_ = true;
  // The thread gets a copy of the folder path but a pointer to expected_. That vector must not
  // grow or move while the scan runs, which is why Expect refuses additions once scanning_ is set.
  workers_.emplace_back([dir = directory_, expected = &expected_, done = scanDone_] {
    std::error_code ec;
    // A partial file is what a stopped or failed download left; never a bundle.
    if (std::filesystem::is_directory(dir, ec))
      for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (f.path().extension() == ".part") std::filesystem::remove(f.path(), ec);
    for (Expected& e : *expected) {
      const std::filesystem::path file = dir / (e.File + ".v" + std::to_string(e.Version));
      if (!std::filesystem::exists(file, ec)) {
        e.Found = CachedCopy::Missing;
        continue;
      }
      // An empty reason means the copy passed. An entry without a known size and hash gets a
      // reason too, so its copy is removed like a damaged one.
      e.Problem = BundleDownload::CheckFile(file, e.Version, e.Integrity);
      e.Found = e.Problem.empty() ? CachedCopy::Good : CachedCopy::Removed;
      if (!e.Problem.empty()) std::filesystem::remove(file, ec);
    }
    // The release store pairs with the acquire load in Ready(): a thread that sees true also sees
    // the Found and Problem values written above.
    done->store(true, std::memory_order_release);
  });
}

bool BundleCache::WaitUntilReady(std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  // Polls every 2 ms. If no scan was started, Ready() is already true and this returns at once.
  while (!Ready() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return Ready();
}

BundleCache::CachedCopy BundleCache::ScanResult(const std::string& url, uint32_t version) const {
  // Found and Problem are plain fields that the worker writes, so they may be read only after
  // Ready() reports the scan done.
  const Expected* e = Ready() && scanning_ ? FindExpected(url, version) : nullptr;
  return e ? e->Found : CachedCopy::Unchecked;
}

std::string BundleCache::ScanProblem(const std::string& url, uint32_t version) const {
  const Expected* e = Ready() && scanning_ ? FindExpected(url, version) : nullptr;
  return e ? e->Problem : std::string();
}

int BundleCache::ActiveDownloads() const {
  return static_cast<int>(
      std::count_if(downloads_.begin(), downloads_.end(), [](const auto& d) { return !d->Done.load(); }));
}

std::shared_ptr<BundleDownloadRequest> BundleCache::LoadFromCacheOrDownload(const BundleDownloadDef& def) {
  // The state is shared by the request, downloads_ and the worker, so a caller may drop its
  // request while the transfer goes on.
  auto state = std::make_shared<BundleDownloadRequest::State>();
  state->Expected = def.Expected.Size;
  auto request = std::make_shared<BundleDownloadRequest>(state);
  const std::filesystem::path target = CachedFile(def.Url, def.Version);
  if (target.empty()) {
    state->Error = "the address \"" + def.Url + "\" names no bundle file";
    state->Done.store(true);
    return request;
  }
  BundleDownload::InitOnce();
  // Only the states of finished downloads are dropped here; their threads stay in workers_ until
  // the destructor joins them.
  std::erase_if(downloads_, [](const auto& d) { return d->Done.load(); });
  downloads_.push_back(state);
  std::filesystem::path part = target;
  // Appends to the full name, so "a.bundle.v3" becomes "a.bundle.v3.part". StartScan recognises
  // leftovers by that last extension.
  part += ".part";
  workers_.emplace_back([def, part, target, state] { BundleDownload::Run(def, part, target, *state); });
  return request;
}

std::filesystem::path BundleCache::DefaultDirectory() {
  // A variable that is set but empty counts as unset. With neither variable usable, the folder is
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "tervalis" / "bundles";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / "tervalis" / "bundles";
  return std::filesystem::path("cache") / "bundles";
}

std::filesystem::path BundleCache::CachedFile(const std::string& url, uint32_t version) const {
  const std::string name = FileNameOf(url);
  if (name.empty()) return {};
  return directory_ / (name + ".v" + std::to_string(version));
}

std::shared_ptr<BundleRequest> BundleCache::LoadFromCache(const std::string& url, uint32_t version) {
  auto r = std::make_shared<BundleRequest>();
  // At least one frame, so a request is never done in the call that made it, even if RequestFrames
  // is zero or negative.
  r->framesLeft_ = std::max(1, RequestFrames);
  const std::filesystem::path file = CachedFile(url, version);
  std::error_code ec;
  if (file.empty()) {
    r->error_ = "the address \"" + url + "\" names no bundle file";
  } else if (!std::filesystem::is_regular_file(file, ec)) {
    r->error_ = "no copy of " + file.filename().string() + " in the bundle cache";
  } else {
    std::string why;
    // The file is opened right away and only the answer is delayed. The version stored inside must
    // also match, as the file name alone does not prove it.
    auto opened = BundleFile::Open(BundleFile::FromFile(file), why);
    if (!opened)
      r->error_ = file.filename().string() + " in the bundle cache is damaged: " + why;
    else if (opened->Version() != version)
      r->error_ = file.filename().string() + " holds version " + std::to_string(opened->Version());
    else {
      r->bundle_ = std::make_shared<AssetBundle>();
      r->bundle_->cache_ = this;
      r->bundle_->file_ = std::move(opened);
      ++open_;
    }
  }
  opening_.push_back(r);
  return r;
}

bool BundleCache::ClearCache() {
  // The start-up scan may still run: what it reads or removes is gone either way, and a copy it
  // finds missing after this is what the game expects.
  if (open_ > 0 || ActiveDownloads() > 0) return false;
  std::error_code ec;
  if (!std::filesystem::exists(directory_, ec)) return true;
  for (const auto& f : std::filesystem::directory_iterator(directory_, ec))
    if (f.is_regular_file(ec)) std::filesystem::remove(f.path(), ec);
  return !ec;
}

void BundleCache::Advance() {
  // Opened bundles already have their result and just count down. With AssetFrames at 4, a
  // template load reaches zero on the fourth call, where Finish takes the decoded result before
  // the request leaves the list.
  for (auto& r : opening_) --r->framesLeft_;
  for (auto& r : loading_)
    if (--r->framesLeft_ <= 0) r->Finish();
  std::erase_if(opening_, [](const auto& r) { return r->IsDone(); });
  std::erase_if(loading_, [](const auto& r) { return r->IsDone(); });
}

// The decode job holds its own share of file_, so Unload during the decode does not pull the file
// away from it.
std::shared_ptr<BundleAssetRequest> AssetBundle::LoadAssetWithSubAssetsAsync(const std::string& name) {
  auto r = std::make_shared<BundleAssetRequest>();
  r->framesLeft_ = cache_ ? std::max(1, cache_->AssetFrames) : 1;
  if (!file_) {
    r->error_ = "the bundle is closed";
  } else if (!cache_) {
    r->templ_ = BundleAssets::LoadTemplate(*file_, name, r->error_);
  } else {
    // The decode touches only the bundle's file and what it makes: no scene object.
    r->decoding_ = Job<BundleAssetRequest::Decoded>::Start([file = file_, name] {
      BundleAssetRequest::Decoded d;
      d.Templ = BundleAssets::LoadTemplate(*file, name, d.Error);
      return d;
    });
    cache_->loading_.push_back(r);
  }
  return r;
}

void BundleAssetRequest::Finish() {
  // With no job left there is nothing to take, so a repeated call keeps the earlier result.
  if (!decoding_) return;
  Decoded d = decoding_->Take();
  templ_ = std::move(d.Templ);
  error_ = std::move(d.Error);
  decoding_.reset();
}

void BundleRequest::Dispose() {
  // A count of one means nobody took the bundle through Bundle(), so it is closed here and open_
  // goes down. Otherwise the other holder decides when to unload.
  if (bundle_ && bundle_.use_count() == 1) bundle_->Unload(false);
  bundle_.reset();
}

void AssetBundle::Unload(bool /*unloadAllLoadedObjects*/) {
  // What was loaded holds its own meshes, materials and textures: closing the file leaves them.
  if (!file_) return;
  // Clearing file_ makes a second Unload return early, so open_ drops once per opened bundle.
  file_.reset();
  if (cache_) --cache_->open_;
}

}  // namespace tv
