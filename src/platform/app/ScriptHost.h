#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/HostBridge.h"

namespace tv {

// One line of a test host's script: a reply to a call ("on" a method, the host answers the
// object and callback method the call named with `Reply`), or a call of its own at a frame.
struct HostScriptLine {
  std::string On = {};
  std::string Reply = {};
  int64_t Frame = -1;
  std::string Object = {};
  std::string Method = {};
  std::string Arg = {};
};

// A host for tests (--host script:FILE): writes every call the game makes to a log as a JSON
// line {"frame":F,"method":"M","args":[...]} and plays the script's replies and callbacks.
class ScriptHost : public Host {
 public:
  // An empty log path logs nothing.
  ScriptHost(std::vector<HostScriptLine> script, const std::filesystem::path& log);
  bool LogOpen() const { return log_.is_open(); }

  void Call(const std::string& method, const std::vector<std::string>& args) override;
  void Poll(HostBridge& bridge) override;

 private:
  std::vector<HostScriptLine> script_;
  std::vector<bool> played_;
  std::ofstream log_;
  std::vector<HostBridge::Inbound> replies_;
};

}  // namespace tv
