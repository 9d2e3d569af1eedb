/*
 * Gets a message to the game that runs on a given data folder, and defines the paths both sides
 * use. Deliver tries the folder's socket first and falls back to Enqueue, which leaves a file in
 * the inbox, when there is no socket path or nobody listens. SocketPath derives the name from the
 * folder itself, so sender and game find each other without exchanging anything else.
 */
#include "platform/app/NotifyChannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/app/UnixSocket.h"

namespace tv::NotifyChannel {

namespace {
namespace fs = std::filesystem;

// Turns a path of any length into a fixed-size value; the unsigned product wraps on overflow by
// definition. Sender and game must compute the same value, or they would use different sockets.
uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The same folder reached through another spelling or a link names the same socket.
std::string FolderKey(const fs::path& dataDir) {
  std::error_code ec;
  // The weak form accepts a folder that does not exist yet: it resolves links in the part that
  // exists and tidies the rest.
  fs::path p = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
  if (ec) p = fs::absolute(dataDir, ec).lexically_normal();
  return p.generic_string();
}

fs::path RuntimeBase() {
  // A relative value is ignored, since it would depend on each process's working directory. The
  // fallback name carries the user id because the temporary folder may be shared between users.
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/') return fs::path(dir) / "tervalis";
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return tmp / ("tervalis-" + std::to_string(getuid()));
}

// A folder only this user can enter: made 0700, or an existing one of ours narrowed to it.
bool PrivateFolder(const fs::path& dir, std::string& error) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = dir.string() + ": cannot be made (" + std::strerror(errno) + ")";
    return false;
  }
  // lstat looks at the entry itself, so a symbolic link in this place is refused as not a folder,
  // even if it leads to one.
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = dir.string() + ": not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    error = dir.string() + ": belongs to another user";
    return false;
  }
  // The mask picks the group and other bits: 0755 leaves 055 and is narrowed, while 0700 leaves 0
  // and needs no chmod.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    error = dir.string() + ": others can enter it";
    return false;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  // write may take only part of the bytes, so the loop drops what was written and goes on with the
  // rest. An interrupted call is simply repeated.
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string InboxName() {
  static std::atomic<unsigned> counter{0};
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  char name[96];
  // Twenty padded digits make name order equal time order. The process id and counter keep names
  // apart when two messages get the same time.
  std::snprintf(name, sizeof name, "%020lld-%d-%u.json", static_cast<long long>(ns), static_cast<int>(getpid()),
                counter++);
  return name;
}

Delivery Failed(std::string why) { return Delivery{.Result = Delivery::Kind::Failed, .QueuedFile = {}, .Error = why}; }
}  // namespace

fs::path InboxDir(const fs::path& dataDir) { return dataDir / "inbox"; }
fs::path RejectedDir(const fs::path& dataDir) { return InboxDir(dataDir) / "rejected"; }

fs::path SocketPath(const fs::path& dataDir, std::string& error) {
  const fs::path base = RuntimeBase();
  if (!PrivateFolder(base, error)) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.sock", static_cast<unsigned long long>(Fnv1a(FolderKey(dataDir))));
  fs::path path = base / name;
  // The field must also hold the closing zero byte, so a path as long as the field is already too
  // long. On Linux it has 108 bytes, which leaves 107 for the path.
  if (path.native().size() >= sizeof(sockaddr_un::sun_path)) {
    error = path.string() + ": too long for a socket";
    return {};
  }
  return path;
}

// Writes under a hidden ".part" name that the inbox scan skips, then renames, so the game sees
// either the whole message or none.
Delivery Enqueue(const fs::path& dataDir, std::string_view message) {
  const fs::path inbox = InboxDir(dataDir);
  std::error_code ec;
  fs::create_directories(inbox, ec);
  if (ec) return Failed(inbox.string() + ": cannot be made (" + ec.message() + ")");
  const std::string name = InboxName();
  const fs::path hidden = inbox / ("." + name + ".part");
  const fs::path final = inbox / name;
  // O_EXCL makes an existing file an error, so another sender's message is not overwritten.
  const int fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Failed(hidden.string() + ": cannot be written (" + std::strerror(errno) + ")");
  // The data is synced before the rename; otherwise a crash could leave the final name on an
  // incomplete file.
  const bool written = WriteAll(fd, message) && fsync(fd) == 0;
  // Kept because close may change errno before the reason is reported.
  const int writeErrno = errno;
  close(fd);
  if (!written || rename(hidden.c_str(), final.c_str()) != 0) {
    const std::string why = std::strerror(written ? errno : writeErrno);
    unlink(hidden.c_str());
    return Failed(final.string() + ": cannot be written (" + why + ")");
  }
  // The rename itself survives a crash only once the folder is synced.
  if (const int dir = open(inbox.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return Delivery{.Result = Delivery::Kind::Queued, .QueuedFile = final, .Error = {}};
}

Delivery Deliver(const fs::path& dataDir, std::string_view message) {
  if (message.size() > kMaxBytes) return Failed("longer than " + std::to_string(kMaxBytes) + " bytes");
  std::string error;
  const fs::path socket = SocketPath(dataDir, error);
  // No private socket folder: the game still finds the inbox.
  if (socket.empty()) return Enqueue(dataDir, message);
  UnixSocket::Connection c = UnixSocket::Connect(socket);
  if (c.State == UnixSocket::Connection::Kind::NoListener) return Enqueue(dataDir, message);
  // Other connection errors, and a failed exchange below, are reported and not queued. Once
  // sending has begun the game may already have the message, and an inbox copy could apply it
  // twice.
  if (c.State != UnixSocket::Connection::Kind::Connected) return Failed(c.Error);
  std::string reply;
  if (!UnixSocket::SendAndClose(c.Fd, message, reply, error)) return Failed(error);
  // The game's answer ends in a newline, so this comparison relies on the reply arriving without
  // it. A refusal already reads as a phrase, giving for example "the game refused: not this
  // user's".
  if (reply == "ok") return Delivery{.Result = Delivery::Kind::Delivered, .QueuedFile = {}, .Error = {}};
  return Failed(reply.empty() ? "the game gave no answer" : "the game " + reply);
}

}  // namespace tv::NotifyChannel
