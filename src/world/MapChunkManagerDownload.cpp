// The HD map's download, its removal and the start-up check of the cached copy.
#include "persistence/SaveDataManager.h"
#include "platform/assets/BundleCache.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "ui/MessagePopupHandler.h"
#include "world/DownloadProgressManager.h"
#include "world/MapChunkManager.h"
#include "world/SetHDMapButtonState.h"

namespace tv {

namespace {
BundleCache& Cache() { return Engine::Current().GetResources().Bundles(); }

// With no popup handler in the scene the message is dropped silently, so callers need no check of
// their own.
void Popup(const char* title, const char* text, const char* more, bool pause) {
  if (MessagePopupHandler* popup = MessagePopupHandler::Instance) popup->SetValues(title, text, more, pause);
}

// Lets go of a download whose task was stopped (the map's object put away, the game closing):
// the transfer is aborted and the chunks may stream again.
class HDMapDownloadingHold {
 public:
  HDMapDownloadingHold(MapChunkManager& m, std::shared_ptr<BundleDownloadRequest> r)
      : manager_(&m), request_(std::move(r)) {}
  // Runs when the task ends or is stopped. Comparing against Instance first keeps it from touching
  // a manager that has already been destroyed, since OnDestroy clears Instance.
  ~HDMapDownloadingHold() {
    if (!request_->IsDone()) request_->Dispose();
    if (MapChunkManager::Instance == manager_ && !done_) manager_->SetHDMapDownloading(false);
  }
  HDMapDownloadingHold(const HDMapDownloadingHold&) = delete;
  HDMapDownloadingHold& operator=(const HDMapDownloadingHold&) = delete;
  // Called once the transfer has ended and the task takes over clearing the downloading flag;
  // after that the destructor leaves the flag alone.
  void Done() { done_ = true; }

 private:
  MapChunkManager* manager_;
  // A share of its own, so the destructor can still ask the request whether it is done after the
  // manager's download_ has been reset.
  std::shared_ptr<BundleDownloadRequest> request_;
  bool done_ = false;
};
}  // namespace

void MapChunkManager::ScanBundleCache() {
  BundleCache& cache = Cache();
  if (!cache.HasScanned()) {
    // The expectation is registered before the scan starts, so that the scan can judge the copy by
    // it. A cache that has already scanned skips both steps and goes straight to settling.
    if (HDMapBundle.Known()) cache.Expect(AssetServerURL + ChunkBundlePath, 0, HDMapBundle);
    cache.StartScan();
  }
  StartTask(SettleCachedHDMap());
}

// Waits for the cache, then corrects the flags in one direction only. A removed copy clears them
// in every case, a missing one only if the map was marked as available, and any other result
// leaves them as they were: a copy that is found does not switch the flag on.
Task MapChunkManager::SettleCachedHDMap() {
  BundleCache& cache = Cache();
  while (!cache.Ready()) co_await NextFrame{};
  const std::string url = AssetServerURL + ChunkBundlePath;
  const BundleCache::CachedCopy found = cache.ScanResult(url, 0);
  if (found == BundleCache::CachedCopy::Removed) {
    Log::Error("The cached HD map was damaged and has been removed (" + cache.ScanProblem(url, 0) +
               "); the standard map is used");
    ClearHDMapFlags();
  } else if (found == BundleCache::CachedCopy::Missing && IsHDMapAvailable) {
    Log::Warning("The HD map is no longer in the bundle cache; the standard map is used");
    ClearHDMapFlags();
  }
}

// IsHDMapAvailable changes before the button is refreshed, because UpdateState reads it to choose
// the button's look. Without a save manager the flag still goes off for this session, but nothing
// is written.
void MapChunkManager::ClearHDMapFlags() {
  IsHDMapAvailable = false;
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    sdm->PlayerAnalytics.HasDownloadedHDMap = false;
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
  if (SetHDMapButtonState::Instance) SetHDMapButtonState::Instance->UpdateState();
}

void MapChunkManager::DownloadHDMap() { StartTask(ForceDownloadHDMap()); }

Task MapChunkManager::ForceDownloadHDMap() {
  if (isHDMapDownloading_) co_return;
  BundleCache& cache = Cache();
  while (!cache.Ready()) co_await NextFrame{};
  // A second start made while the cache was not ready got this far too.
  if (isHDMapDownloading_) co_return;
  DownloadProgressManager* progress = DownloadProgressManager::Instance;
  if (progress) {
    progress->SetDownloadProgressState(true);
    progress->SetPrependString("HD map downloading");
  }
  // No suspension lies between the last check and this line, so a second start cannot slip in
  // between; it finds the flag set and returns.
  isHDMapDownloading_ = true;
  ++hdMapRequests_;
  auto request = cache.LoadFromCacheOrDownload({.Url = AssetServerURL + DownloadBundlePath,
                                                .Version = 0,
                                                .Expected = HDMapBundle,
                                                .StallSeconds = HDMapStallSeconds});
  // Shared with the manager so that OnQuit can reach the running transfer from outside this task.
  download_ = request;
  HDMapDownloadingHold hold(*this, request);
  while (!request->IsDone()) {
    if (progress) progress->UpdateProgress(request->Progress());
    co_await NextFrame{};
  }
  // An empty error string means success. Both outcomes below clear the downloading flag
  // themselves, which is why the hold is told it is done first.
  const std::string error = request->Error();
  download_.reset();
  hold.Done();
  if (!error.empty()) {
    IsHDMapAvailable = false;
    isHDMapDownloading_ = false;
    if (progress) progress->SetDownloadProgressState(false);
    Log::Error("Failed to download map.. " + error);
    Popup("Download Failed!",
          "Failed to download HD map! Make sure you have an active connection and enough free space available and "
          "try again later!",
          "Tap to continue!", true);
    co_return;
  }
  if (progress) progress->SetDownloadProgressState(false);
  // Set ahead of the save and the button refresh, so that the button turns from download to
  // remove.
  IsHDMapAvailable = true;
  isHDMapDownloading_ = false;
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    sdm->PlayerAnalytics.HasDownloadedHDMap = true;
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
  if (SetHDMapButtonState::Instance) SetHDMapButtonState::Instance->UpdateState();
}

void MapChunkManager::ConfirmDownloadHDMap() {
  Popup("Download started!",
        "The HD map is downloading! [c][FF0000]Game performance may be affected during the download![-][/c] The game "
        "will run in very low quality mode until downloaded!",
        "Tap to continue..", false);
  DownloadHDMap();
}

void MapChunkManager::ConfirmRemoveHDMap() {
  // The flags are cleared only after the cache reports success; when removal fails the map stays
  // marked as available and the player can try again.
  if (!Cache().ClearCache()) {
    Popup("Failed to remove HD map!", "The file seems to be in use, try again later!", "Tap to continue..", false);
    return;
  }
  ClearHDMapFlags();
}

void MapChunkManager::OnQuit() {
  // The task empties download_ as soon as its request is done, so quitting after a finished
  // download has nothing to abort.
  if (download_) download_->Dispose();
}

}  // namespace tv
