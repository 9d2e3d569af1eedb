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
  const std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  if (name.empty() || name[0] == '.') return "";
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return "";
  return name;
}
}  // namespace

BundleCache::BundleCache() : directory_(DefaultDirectory()) {}

std::filesystem::path BundleCache::DefaultDirectory() {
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
  r->framesLeft_ = std::max(1, RequestFrames);
  const std::filesystem::path file = CachedFile(url, version);
  std::error_code ec;
  if (file.empty()) {
    r->error_ = "the address \"" + url + "\" names no bundle file";
  } else if (!std::filesystem::is_regular_file(file, ec)) {
    r->error_ = "no copy of " + file.filename().string() + " in the bundle cache";
  } else {
    std::string why;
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
  if (open_ > 0) return false;
  std::error_code ec;
  if (!std::filesystem::exists(directory_, ec)) return true;
  for (const auto& f : std::filesystem::directory_iterator(directory_, ec))
    if (f.is_regular_file(ec)) std::filesystem::remove(f.path(), ec);
  return !ec;
}

void BundleCache::Advance() {
  for (auto& r : opening_) --r->framesLeft_;
  for (auto& r : loading_) --r->framesLeft_;
  std::erase_if(opening_, [](const auto& r) { return r->IsDone(); });
  std::erase_if(loading_, [](const auto& r) { return r->IsDone(); });
}

std::shared_ptr<BundleAssetRequest> AssetBundle::LoadAssetWithSubAssetsAsync(const std::string& name) {
  auto r = std::make_shared<BundleAssetRequest>();
  r->framesLeft_ = cache_ ? std::max(1, cache_->RequestFrames) : 1;
  if (!file_)
    r->error_ = "the bundle is closed";
  else
    r->templ_ = BundleAssets::LoadTemplate(*file_, name, r->error_);
  if (cache_) cache_->loading_.push_back(r);
  return r;
}

void BundleRequest::Dispose() {
  if (bundle_ && bundle_.use_count() == 1) bundle_->Unload(false);
  bundle_.reset();
}

void AssetBundle::Unload(bool /*unloadAllLoadedObjects*/) {
  // What was loaded holds its own meshes, materials and textures: closing the file leaves them.
  if (!file_) return;
  file_.reset();
  if (cache_) --cache_->open_;
}

}  // namespace tv
