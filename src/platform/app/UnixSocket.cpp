/*
 * Carries one message between two processes of the same user over a Unix stream socket. The
 * sending side calls Connect and passes the connected descriptor to SendAndClose, which closes it
 * whether or not the send worked. The listening side calls Listen, which itself uses Connect to
 * tell a live socket file from a stale one. Failures come back as text, with false, -1 or a State
 * beside it.
 */
#include "platform/app/UnixSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tv::UnixSocket {

namespace {
sockaddr_un Address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  return addr;
}

std::string Why(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

void SetTimeouts(int fd, int seconds) {
  const timeval tv{.tv_sec = seconds, .tv_usec = 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies these credentials, so the peer cannot state a uid of its own. A failed
  // query counts as a foreign peer.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

Connection Connect(const std::filesystem::path& path) {
  Connection c;
  c.Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c.Fd < 0) {
    c.Error = Why("no socket");
    return c;
  }
  const sockaddr_un addr = Address(path);
  if (connect(c.Fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // Taken first, because the calls below may change errno. ENOENT means there is no socket file,
    // ECONNREFUSED a file that nobody listens on.
    const bool none = errno == ENOENT || errno == ECONNREFUSED;
    c.Error = Why(path.string());
    close(c.Fd);
    c.Fd = -1;
    c.State = none ? Connection::Kind::NoListener : Connection::Kind::Failed;
    return c;
  }
  if (!PeerIsUs(c.Fd)) {
    close(c.Fd);
    c.Fd = -1;
    c.Error = path.string() + ": the listener is another user's";
    return c;
  }
  c.State = Connection::Kind::Connected;
  return c;
}

bool SendAndClose(int fd, std::string_view message, std::string& reply, std::string& error) {
  SetTimeouts(fd, 5);
  bool ok = true;
  for (std::string_view rest = message; ok && !rest.empty();) {
    const ssize_t n = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
  }
  // Has to come before shutdown, while errno still belongs to the failed send.
  if (!ok) error = Why("the message could not be sent");
  // The half-close shows the reader where the message ends and leaves this side able to receive.
  shutdown(fd, SHUT_WR);
  // The answer is read even after a failed send: a refusal says why.
  char buf[256];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    // The size is tested before the append, so a reply that started empty stops at 1024 + 256 =
    // 1280 bytes at most.
    if (n <= 0 || reply.size() > 1024) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  if (!ok && !reply.empty()) error = "the game " + reply;
  return ok;
}

int Listen(const std::filesystem::path& path, std::string& error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = path.string() + ": something else is there";
      return -1;
    }
    Connection live = Connect(path);
    if (live.State == Connection::Kind::Connected) {
      close(live.Fd);
      error = path.string() + ": another game listens on this data folder";
      return -1;
    }
    unlink(path.c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = Why("no socket");
    return -1;
  }
  const sockaddr_un addr = Address(path);
  // The mode is set before listen, so no peer can connect while the file still has wider
  // permissions.
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, 8) != 0) {
    error = Why(path.string());
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

}  // namespace tv::UnixSocket
