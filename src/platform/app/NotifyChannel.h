#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// How a push notification reaches the game that runs on a data folder: through a Unix socket
// that only this user can reach (a 0700 folder of the runtime directory, the socket 0600, the
// peer's uid checked on both ends), or, with no game listening, a file in DIR/inbox/ that the
// next start picks up. One message a connection, at most kMaxBytes.
namespace NotifyChannel {
inline constexpr size_t kMaxBytes = 64 * 1024;

// The socket for a data folder: $XDG_RUNTIME_DIR/tervalis/<hash of the folder>.sock (without a
// runtime directory, a per-user folder under the temporary one). Creates the folder 0700 and
// refuses one that another user owns or others can enter; "" with `error` set then.
std::filesystem::path SocketPath(const std::filesystem::path& dataDir, std::string& error);

std::filesystem::path InboxDir(const std::filesystem::path& dataDir);
std::filesystem::path RejectedDir(const std::filesystem::path& dataDir);

struct Delivery {
  enum class Kind { Delivered, Queued, Failed } Result = Kind::Failed;
  std::filesystem::path QueuedFile;  // for Queued
  std::string Error;                 // for Failed
};

// Hands `message` to the running game, or queues it in the inbox when none listens.
Delivery Deliver(const std::filesystem::path& dataDir, std::string_view message);

// Writes `message` as a new inbox file: written and synced under a hidden name, then renamed,
// so the game never reads half a file. Names sort in arrival order.
Delivery Enqueue(const std::filesystem::path& dataDir, std::string_view message);
}  // namespace NotifyChannel

}  // namespace tv
