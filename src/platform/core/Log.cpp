/*
 * Sends each message to stderr, if echo is on, and then to the registered listeners, which live
 * with the other settings in one shared LogState. Capture is a listener tied to an object's
 * lifetime that stores messages for Contains to search. It also advances a generation counter, so
 * sites that log once may log again and be seen by the capture.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace tv {

namespace {
struct LogState {
  std::map<int, Log::Sink> listeners;
  int nextId = 1;
  bool echo = true;
};
// Bumped by every Capture; a guard site remembers the generation it last logged in.
std::atomic<uint32_t> onceGeneration{1};
LogState& State() {
  // Built on first use, so logging also works from the constructors of other static objects.
  static LogState s;
  return s;
}
const char* TypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "log";
    case LogType::Exception: return "exception";
    case LogType::Debug: return "debug";
  }
  return "log";
}
}  // namespace

void Log::Write(LogType type, std::string_view message) {
  auto& s = State();
  // Looked up once, at the first message; being set is enough, whatever the value. Debug messages
  // reach the listeners either way.
  static const bool debugEcho = std::getenv("TERVALIS_DEBUG") != nullptr;
  if (s.echo && (type != LogType::Debug || debugEcho))
    std::fprintf(stderr, "[%s] %.*s\n", TypeName(type), static_cast<int>(message.size()), message.data());
  // Copy so that a listener may remove itself while being called.
  auto listeners = s.listeners;
  for (auto& [id, sink] : listeners) sink(type, message);
}

int Log::AddListener(Sink sink) {
  auto& s = State();
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveListener(int id) { State().listeners.erase(id); }
void Log::SetEcho(bool enabled) { State().echo = enabled; }

bool Log::FirstAtSite(std::atomic<uint32_t>& site) {
  const uint32_t now = onceGeneration.load(std::memory_order_relaxed);
  // The exchange reads and marks the site in one step, so of several threads arriving together
  // just one gets true.
  return site.exchange(now, std::memory_order_relaxed) != now;
}

Log::Capture::Capture() {
  onceGeneration.fetch_add(1, std::memory_order_relaxed);
  // The sink holds this object's address, so the destructor has to remove it.
  id_ = AddListener([this](LogType t, std::string_view m) { entries_.push_back({t, std::string(m)}); });
}
Log::Capture::~Capture() { RemoveListener(id_); }

bool Log::Capture::Contains(std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.Message.find(fragment) != std::string::npos) return true;
  return false;
}
bool Log::Capture::Contains(LogType type, std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.Type == type && e.Message.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace tv
