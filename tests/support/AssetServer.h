#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tv {

// A small HTTP/1.1 file server on 127.0.0.1 for the download tests, with the faults a real
// connection shows. It serves only regular files under its root and stops by itself.
struct AssetServerDef {
  std::filesystem::path Root = {};
  int Port = 0;  // 0: any free port
  // none | 404 | truncate=N (N bytes, then a clean close) | drop-after=N (N bytes, then a reset)
  // | corrupt (one byte flipped) | stall (the headers and a first piece, then nothing)
  std::string Fault = "none";
  double LifetimeSeconds = 300;
  // Each request, as one line.
  std::function<void(const std::string&)> Log = {};
};

class AssetServer {
 public:
  ~AssetServer() { Stop(); }
  // False with the reason when the fault is unknown or the port cannot be had.
  bool Start(const AssetServerDef& def, std::string& error);
  void Stop();
  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Requests() const { return requests_.load(); }
  bool Running() const { return running_.load(); }
  // Empty when `fault` is one of the above.
  static std::string CheckFault(const std::string& fault);

 private:
  void Accept();
  void Serve(int fd);
  // The file a request path names under the root; empty when none (or outside it).
  std::filesystem::path Resolve(const std::string& path) const;
  AssetServerDef def_;
  std::string faultKind_;
  uint64_t faultBytes_ = 0;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  std::mutex connectionsMutex_;
  std::vector<std::thread> connections_;
};

}  // namespace tv
