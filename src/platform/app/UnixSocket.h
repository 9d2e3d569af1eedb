#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tv::UnixSocket {

struct Connection {
  enum class Kind { Connected, NoListener, Failed } State = Kind::Failed;
  int Fd = -1;
  std::string Error;
};

// Connects to the listener at `path` and checks that it runs as this user.
Connection Connect(const std::filesystem::path& path);
// Sends `message`, closes the sending half, reads the one-line answer (5 s at most) and closes.
bool SendAndClose(int fd, std::string_view message, std::string& reply, std::string& error);
// A listening socket at `path`, 0600. A stale socket left by a game that died is replaced; one
// that still answers is left to its game (-1 with `error` set).
int Listen(const std::filesystem::path& path, std::string& error);
// The connected peer runs as this user.
bool PeerIsUs(int fd);

}  // namespace tv::UnixSocket
