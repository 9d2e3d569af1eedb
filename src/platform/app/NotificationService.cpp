/*
 * Collects push notifications from a socket and from an inbox folder and feeds them to one
 * handler. A worker thread runs Serve, reads each connection and leaves the result in Arrivals
 * under Lock. On the main thread PollEvents moves these to Queue, adds inbox files through Scan,
 * and Deliver offers them to the handler and settles the outcome. Queue, KnownFiles and the
 * counters are used on the main thread alone and need no lock.
 */
#include "platform/app/NotificationService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/app/NotifyChannel.h"
#include "platform/app/UnixSocket.h"
#include "platform/core/Log.h"

namespace tv {

namespace fs = std::filesystem;

namespace {
// What the worker hands over: a message, or a refusal to count and log on the main thread.
struct Arrival {
  // If both strings are empty the connection carried nothing, and Serve drops it.
  std::string Message;
  std::string Refusal;
};

struct Pending {
  std::string Message;
  fs::path File;  // empty: came through the socket
};

// MSG_NOSIGNAL turns a sender that has already gone into an ignored error; otherwise SIGPIPE could
// end the game.
void Answer(int fd, std::string_view text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// One message per connection, read to its end (2 s at most, kMaxBytes at most).
Arrival ReadConnection(int fd) {
  if (!UnixSocket::PeerIsUs(fd)) {
    Answer(fd, "refused: not this user's\n");
    return {.Message = {}, .Refusal = "a notification from another user refused"};
  }
  // A recv that gets nothing for 2 s fails, so a silent sender does not hold up the worker, which
  // serves one connection at a time.
  const timeval tv{.tv_sec = 2, .tv_usec = 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Answer(fd, "refused: the message did not end in time\n");
      return {.Message = {}, .Refusal = "a notification that did not end in time refused"};
    }
    // Zero means that the sender has closed its writing side. That marks the end of the message;
    // no length is sent.
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // Checked after each piece, so at most one buffer of 4096 bytes beyond the limit is held in
    // memory. A message of exactly the limit is accepted.
    if (text.size() > NotifyChannel::kMaxBytes) {
      Answer(fd, "refused: longer than 65536 bytes\n");
      return {.Message = {}, .Refusal = "a notification longer than 65536 bytes refused"};
    }
  }
  // An empty connection is a game checking whether this one still listens.
  if (!text.empty()) Answer(fd, "ok\n");
  // The "ok" goes out before the handler sees the message, so it tells the sender that the text
  // was received, not that it was applied.
  return {.Message = std::move(text), .Refusal = {}};
}

bool ReadSmallFile(const fs::path& file, std::string& text, std::string& why) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    why = "cannot be read (" + ec.message() + ")";
    return false;
  }
  if (size > NotifyChannel::kMaxBytes) {
    why = "longer than 65536 bytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  // A file that could not be opened fails here. An empty file does not: copying nothing sets the
  // fail flag on buf, not on in, so it yields an empty message for the handler to judge.
  if (!in) {
    why = "cannot be read";
    return false;
  }
  text = std::move(buf).str();
  return true;
}
}  // namespace

struct NotificationService::Impl {
  fs::path DataDir;
  Handler Handle;
  int ListenFd = -1;
  // A pipe that ends the worker: Serve polls Wake[0], and Close writes a byte to Wake[1].
  int Wake[2] = {-1, -1};
  fs::path SocketFile;
  std::thread Worker;
  std::mutex Lock;
  std::deque<Arrival> Arrivals;  // guarded by Lock
  std::deque<Pending> Queue;
  // Names already picked up. They are never taken out, so a file still waiting in Queue is not
  // read again, and neither is a later file that reuses a name.
  std::set<std::string> KnownFiles;
  // Empty until the first scan, so the first PollEvents looks at the inbox at once.
  std::optional<std::chrono::steady_clock::time_point> LastScan;
  int AppliedCount = 0, RejectedCount = 0;

  void Open();
  void Serve();
  void Close();
  void TakeArrivals();
  void Scan();
  void Deliver();
  void Settle(const Pending& p, Outcome outcome, const std::string& why);
};

void NotificationService::Impl::Open() {
  std::string error;
  SocketFile = NotifyChannel::SocketPath(DataDir, error);
  if (!SocketFile.empty()) ListenFd = UnixSocket::Listen(SocketFile, error);
  // The pipe is made only if the socket is listening. When either is lacking, ListenFd ends as -1,
  // which Listening and Close read as "no socket, no worker".
  if (ListenFd < 0 || pipe2(Wake, O_CLOEXEC) != 0) {
    Log::Info("Push notifications arrive only through the inbox: " + error);
    if (ListenFd >= 0) close(ListenFd);
    ListenFd = -1;
    SocketFile.clear();
    return;
  }
  Worker = std::thread([this] { Serve(); });
}

void NotificationService::Impl::Serve() {
  for (;;) {
    pollfd fds[2] = {{.fd = ListenFd, .events = POLLIN, .revents = 0}, {.fd = Wake[0], .events = POLLIN, .revents = 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at first, so shutting down wins over connections still waiting.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Arrival a = ReadConnection(fd);
    close(fd);
    if (a.Message.empty() && a.Refusal.empty()) continue;
    // The lock is taken only once the message has been read, so a slow sender does not make the
    // main thread wait in TakeArrivals.
    std::lock_guard lock(Lock);
    Arrivals.push_back(std::move(a));
  }
}

void NotificationService::Impl::Close() {
  if (ListenFd < 0) return;
  [[maybe_unused]] const ssize_t n = write(Wake[1], "x", 1);
  // The worker must have ended before the descriptors are closed, since it polls them. If it is
  // reading a connection, the join waits for that to finish.
  if (Worker.joinable()) Worker.join();
  close(ListenFd);
  close(Wake[0]);
  close(Wake[1]);
  ListenFd = -1;
  unlink(SocketFile.c_str());
}

void NotificationService::Impl::TakeArrivals() {
  std::deque<Arrival> taken;
  {
    std::lock_guard lock(Lock);
    taken.swap(Arrivals);
  }
  for (Arrival& a : taken) {
    if (!a.Refusal.empty()) {
      ++RejectedCount;
      Log::Warning("Push notification: " + a.Refusal);
    } else {
      Queue.push_back({.Message = std::move(a.Message), .File = {}});
    }
  }
}

void NotificationService::Impl::Scan() {
  LastScan = std::chrono::steady_clock::now();
  const fs::path inbox = NotifyChannel::InboxDir(DataDir);
  std::error_code ec;
  std::vector<fs::path> found;
  // With the error_code overloads a missing inbox just gives an empty loop, not an exception.
  for (fs::directory_iterator it(inbox, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden names are files still being written.
    if (name.starts_with(".") || !name.ends_with(".json") || KnownFiles.count(name)) continue;
    if (!it->is_regular_file(ec)) continue;
    found.push_back(it->path());
  }
  // Directory order is arbitrary. Names made by NotifyChannel begin with a zero-padded time, so
  // sorting by name puts the oldest first.
  std::sort(found.begin(), found.end());
  for (const fs::path& file : found) {
    // Noted before the read, so a file that cannot be read is rejected once and not again at every
    // scan.
    KnownFiles.insert(file.filename().string());
    Pending p{.Message = {}, .File = file};
    std::string why;
    if (ReadSmallFile(file, p.Message, why))
      Queue.push_back(std::move(p));
    else
      Settle(p, Outcome::Rejected, why);
  }
}

// Counts the outcome and clears up the inbox file: removed if applied, moved aside if rejected. A
// socket message has no file and is done after the count.
void NotificationService::Impl::Settle(const Pending& p, Outcome outcome, const std::string& why) {
  const std::string from = p.File.empty() ? std::string("socket") : p.File.filename().string();
  if (outcome == Outcome::Applied) ++AppliedCount;
  if (outcome == Outcome::Rejected) {
    ++RejectedCount;
    Log::Warning("Push notification from " + from + " rejected: " + why);
  }
  if (p.File.empty()) return;
  std::error_code ec;
  if (outcome == Outcome::Applied) {
    fs::remove(p.File, ec);
    if (ec) Log::Error("Push notification " + p.File.string() + " was applied but cannot be removed: " + ec.message());
    return;
  }
  const fs::path rejected = NotifyChannel::RejectedDir(DataDir);
  fs::create_directories(rejected, ec);
  if (!ec) fs::rename(p.File, rejected / p.File.filename(), ec);
  if (ec) Log::Error("Push notification " + p.File.string() + " cannot be moved aside: " + ec.message());
}

void NotificationService::Impl::Deliver() {
  while (!Queue.empty()) {
    std::string why;
    // The message stays at the front while the handler looks at it, so Later leaves it in place
    // for the next frame. Having no handler counts as Later.
    const Outcome outcome = Handle ? Handle(Queue.front().Message, why) : Outcome::Later;
    if (outcome == Outcome::Later) return;
    const Pending p = std::move(Queue.front());
    Queue.pop_front();
    Settle(p, outcome, why);
  }
}

NotificationService::NotificationService(fs::path dataDir, Handler handler) : impl_(std::make_unique<Impl>()) {
  // The folder and handler are set before Open, which derives the socket path from the folder and
  // starts the worker.
  impl_->DataDir = std::move(dataDir);
  impl_->Handle = std::move(handler);
  impl_->Open();
}

NotificationService::~NotificationService() { impl_->Close(); }

bool NotificationService::Listening() const { return impl_->ListenFd >= 0; }
int NotificationService::Applied() const { return impl_->AppliedCount; }
int NotificationService::Rejected() const { return impl_->RejectedCount; }
void NotificationService::ScanInbox() { impl_->Scan(); }

void NotificationService::PollEvents(Engine& /*engine*/) {
  // Socket messages are queued before the scan, so they go ahead of files found in the same frame,
  // and both can be delivered in it.
  impl_->TakeArrivals();
  using namespace std::chrono_literals;
  if (!impl_->LastScan || std::chrono::steady_clock::now() - *impl_->LastScan >= 1s) impl_->Scan();
  impl_->Deliver();
}

}  // namespace tv
