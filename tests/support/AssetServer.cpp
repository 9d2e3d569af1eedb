/*
 * Answers HTTP requests on loopback with files from a root folder, optionally spoiled by a fault
 * chosen at start. Start binds the socket and launches the accept thread, which gives each
 * connection its own thread running Serve; that reads the head, maps the path through Resolve and
 * sends the reply. Stop or the end of the lifetime clears running_, which the accept loop and
 * stalled connections poll. The fault settings are written before the accept thread starts and
 * only read by the threads.
 */
#include "support/AssetServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

namespace tv {

namespace {
constexpr size_t kMaxRequest = 8192;
constexpr uint64_t kStallPiece = 64 * 1024;

// Twelve digits at most keep the value far below the 64-bit limit, so stoull cannot overflow and
// throw; signs and spaces are refused too.
bool ParseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoull(text);
  return true;
}

// Sends everything unless the peer is gone.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // could end the process. A send may take only part of the data, so the loop moves on by n.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The request's head, up to the blank line; empty when the peer sent none within a few seconds.
std::string ReadHead(int fd) {
  std::string head;
  char buffer[1024];
  while (head.size() < kMaxRequest && head.find("\r\n\r\n") == std::string::npos) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    // The five seconds start afresh for each wait. Stop joins the connection threads, so a silent
    // peer can hold it up this long.
    if (::poll(&p, 1, 5000) <= 0) return "";
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return "";
    head.append(buffer, static_cast<size_t>(n));
  }
  return head.find("\r\n\r\n") == std::string::npos ? "" : head;
}

std::string Status(int code, uint64_t length) {
  const char* reason = code == 200 ? "OK" : code == 404 ? "Not Found" : code == 400 ? "Bad Request" : "Error";
  return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
         "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

// Holds a stalled connection open until the client gives up or the server stops.
void WaitForClose(int fd, const std::atomic<bool>& running) {
  char sink[256];
  while (running.load()) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 100) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) return;
  }
}
}  // namespace

std::string AssetServer::CheckFault(const std::string& fault) {
  uint64_t n = 0;
  if (fault == "none" || fault == "404" || fault == "corrupt" || fault == "stall") return "";
  if (fault.rfind("truncate=", 0) == 0 && ParseCount(fault.substr(9), n)) return "";
  if (fault.rfind("drop-after=", 0) == 0 && ParseCount(fault.substr(11), n)) return "";
  return "unknown fault \"" + fault + "\" (none|404|truncate=N|drop-after=N|corrupt|stall)";
}

bool AssetServer::Start(const AssetServerDef& def, std::string& error) {
  if (error = CheckFault(def.Fault); !error.empty()) return false;
  def_ = def;
  const size_t eq = def.Fault.find('=');
  // "truncate=100" gives the kind "truncate" and 100 bytes; "stall" has no '=', so substr takes it
  // whole.
  faultKind_ = def.Fault.substr(0, eq);
  if (eq != std::string::npos) ParseCount(def.Fault.substr(eq + 1), faultBytes_);
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(def.Port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int yes = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t len = sizeof addr;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  // Set before the thread exists, or Accept could find it false and end at once.
  running_ = true;
  acceptor_ = std::thread([this] { Accept(); });
  return true;
}

void AssetServer::Stop() {
  running_ = false;
  // The acceptor goes first so that no connection is added while the list is being joined. Serve
  // does not take the mutex, so joining under it cannot deadlock. A repeated call, as from the
  // destructor, finds nothing left to join or close.
  if (acceptor_.joinable()) acceptor_.join();
  std::lock_guard lock(connectionsMutex_);
  for (auto& c : connections_)
    if (c.joinable()) c.join();
  connections_.clear();
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
}

void AssetServer::Accept() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(def_.LifetimeSeconds);
  while (running_.load() && std::chrono::steady_clock::now() < until) {
    pollfd p{.fd = listen_, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(connectionsMutex_);
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
  // At the end of the lifetime this frees stalled connections and makes Running() false; finished
  // threads stay in the list until Stop joins them.
  running_ = false;
}

std::filesystem::path AssetServer::Resolve(const std::string& path) const {
  if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos || path.find('%') != std::string::npos)
    return {};
  for (unsigned char c : path)
    if (c < 0x21 || c == 0x7F || c == '\\') return {};
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(def_.Root, ec);
  // The leading slash is dropped because joining an absolute path would replace the root.
  // "//etc/x" still does so, and the comparison below rejects it.
  const std::filesystem::path file = std::filesystem::weakly_canonical(root / path.substr(1), ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return {};
  const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return r == root.end() ? file : std::filesystem::path();
}

void AssetServer::Serve(int fd) {
  const std::string head = ReadHead(fd);
  if (head.empty()) return;
  const std::string line = head.substr(0, head.find("\r\n"));
  const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  const std::string method = line.substr(0, sp1);
  // In "GET /a.bin HTTP/1.1" the spaces are at 3 and 10, which leaves the six characters "/a.bin".
  const std::string path = sp1 != std::string::npos && sp2 > sp1 ? line.substr(sp1 + 1, sp2 - sp1 - 1) : "";
  ++requests_;
  auto log = [&](int code, uint64_t bytes) {
    if (def_.Log)
      def_.Log("assetd: " + method + " " + path + " " + std::to_string(code) + " " + std::to_string(bytes) +
               " bytes (fault " + def_.Fault + ")");
  };
  const std::filesystem::path file = method == "GET" ? Resolve(path) : std::filesystem::path();
  if (file.empty() || faultKind_ == "404") {
    const std::string body = "not found\n";
    const std::string reply = Status(404, body.size()) + body;
    SendAll(fd, reply.data(), reply.size());
    log(404, body.size());
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The full size is announced before a fault shortens the body, so a client can tell a cut
  // transfer from a complete one.
  const std::string status = Status(200, bytes.size());
  if (!SendAll(fd, status.data(), status.size())) return;
  uint64_t send = bytes.size();
  if (faultKind_ == "truncate" || faultKind_ == "drop-after") send = std::min<uint64_t>(send, faultBytes_);
  // A file of 64 KiB or less therefore arrives whole, and only the close is held back.
  if (faultKind_ == "stall") send = std::min<uint64_t>(send, kStallPiece);
  // The length stays right, so only a check of the content can notice; in a file of 5000 bytes,
  // byte 2500 changes.
  if (faultKind_ == "corrupt" && !bytes.empty()) bytes[bytes.size() / 2] ^= 0x5A;
  SendAll(fd, bytes.data(), send);
  log(200, send);
  if (faultKind_ == "drop-after") {
    // A reset, as a lost connection looks, rather than an orderly end.
    linger hard{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else if (faultKind_ == "stall") {
    WaitForClose(fd, running_);
  } else {
    ::shutdown(fd, SHUT_WR);
  }
}

}  // namespace tv
