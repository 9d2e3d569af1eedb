#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/tasks/Task.h"

namespace tv {

// What a bundle must be before it may stand in the cache: its size and the SHA-256 of all of
// its bytes (lower-case hex).
struct BundleIntegrity {
  uint64_t Size = 0;
  std::string Sha256 = {};
  bool Known() const { return Size > 0 && Sha256.size() == 64; }
};

// Where a download comes from and what it must turn out to be.
struct BundleDownloadDef {
  std::string Url = {};
  uint32_t Version = 0;
  BundleIntegrity Expected = {};
  // The transfer fails after this long without a byte.
  int StallSeconds = 30;
};

// A download into the cache, run on a thread of its own. The bytes go to NAME.vV.part and only a
// file whose size, hash and every entry the strict reader checked are right is renamed into
// place; any failure removes the partial file and leaves the cache as it was.
class BundleDownloadRequest : public AsyncOperation {
 public:
  bool IsDone() const override { return state_->Done.load(std::memory_order_acquire); }
  float Progress() const override;
  // Empty while running and on success.
  std::string Error() const { return IsDone() ? state_->Error : std::string(); }
  // Whether bytes were fetched (false: a good copy was already in the cache, or it failed first).
  bool Transferred() const { return IsDone() && state_->Transferred; }
  // Stops a running transfer (its partial file is removed); harmless once done.
  void Dispose() { state_->Abort.store(true); }

  // Shared with the worker, which outlives a request dropped by its caller.
  struct State {
    std::atomic<bool> Done{false};
    std::atomic<bool> Abort{false};
    std::atomic<uint64_t> Received{0};
    uint64_t Expected = 0;
    std::string Error;  // written by the worker before Done
    bool Transferred = false;
  };
  explicit BundleDownloadRequest(std::shared_ptr<State> s) : state_(std::move(s)) {}

 private:
  std::shared_ptr<State> state_;
};

namespace BundleDownload {

// Empty when the address may be fetched: https anywhere, plain http only on this machine's
// loopback (127.0.0.0/8, ::1, localhost); else why not.
std::string RefusedAddress(const std::string& url);

// Whether `file` is the bundle `expected` describes: size, SHA-256, and the strict reader over
// the table and every entry (of bundle version `version`). Empty when it is, else why not.
std::string CheckFile(const std::filesystem::path& file, uint32_t version, const BundleIntegrity& expected);

// Runs on the worker: fetches def.Url into `part`, checks it, renames it to `target`. Sets
// state.Error (empty on success) and then state.Done.
void Run(const BundleDownloadDef& def, const std::filesystem::path& part, const std::filesystem::path& target,
         BundleDownloadRequest::State& state);

// libcurl's one-time set-up; call on the main thread before the first transfer.
void InitOnce();

}  // namespace BundleDownload

}  // namespace tv
