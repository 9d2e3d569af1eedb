/*
 * Stands in for a phone's host in tests, driven by a script held in memory. Call logs what the
 * game asks and queues the matching replies; Poll later hands those to the bridge, followed by the
 * script's own callbacks whose frame has come. Call itself sends nothing, so a reply waits for the
 * next Poll.
 */
#include "platform/app/ScriptHost.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/loop/Time.h"

namespace tv {

namespace {
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}
}  // namespace

ScriptHost::ScriptHost(std::vector<HostScriptLine> script, const std::filesystem::path& log)
    : script_(std::move(script)), played_(script_.size(), false) {
  if (log.empty()) return;
  log_.open(log, std::ios::out | std::ios::trunc);
  if (!log_) Log::Error("Host log " + log.string() + " cannot be written");
}

void ScriptHost::Call(const std::string& method, const std::vector<std::string>& args) {
  if (log_.is_open()) {
    std::string line =
        "{\"frame\":" + std::to_string(Time::FrameCount()) + ",\"method\":" + JsonString(method) + ",\"args\":[";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + JsonString(args[i]);
    log_ << line << "]}\n";
    log_.flush();
  }
  // The host answers the object and callback the call named, as a phone's host does.
  for (const HostScriptLine& s : script_)
    if (!s.On.empty() && s.On == method && args.size() >= 2)
      replies_.push_back({.Object = args[0], .Method = args[1], .Arg = s.Reply});
}

void ScriptHost::Poll(HostBridge& bridge) {
  for (HostBridge::Inbound& r : replies_) bridge.Send(std::move(r.Object), std::move(r.Method), std::move(r.Arg));
  replies_.clear();
  const int64_t frame = Time::FrameCount();
  for (size_t i = 0; i < script_.size(); ++i) {
    const HostScriptLine& s = script_[i];
    // Frame is a lower bound: a line for frame 10 still plays at frame 12 if no Poll ran in
    // between, and played_ keeps it from playing twice.
    if (played_[i] || !s.On.empty() || s.Frame > frame) continue;
    played_[i] = true;
    bridge.Send(s.Object, s.Method, s.Arg);
  }
}

}  // namespace tv
