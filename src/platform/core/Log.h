#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Numbers are fixed: the in-game log filter compares them. Debug lines (other libraries'
// chatter) reach standard error only when TERVALIS_DEBUG is set; listeners always hear them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4, Debug = 5 };

struct LogEntry {
  LogType Type;
  std::string Message;
};

class Log {
 public:
  using Sink = std::function<void(LogType, std::string_view)>;

  static void Write(LogType type, std::string_view message);
  static void Info(std::string_view message) { Write(LogType::Log, message); }
  static void Warning(std::string_view message) { Write(LogType::Warning, message); }
  static void Error(std::string_view message) { Write(LogType::Error, message); }
  static void Exception(std::string_view message) { Write(LogType::Exception, message); }
  static void Debug(std::string_view message) { Write(LogType::Debug, message); }

  // Extra listeners beside the standard-error printer; returns an id for RemoveListener.
  static int AddListener(Sink sink);
  static void RemoveListener(int id);
  // Silences standard error (tests keep their output readable); listeners still hear.
  static void SetEcho(bool enabled);

  // True the first time a guard's call site asks since the last Capture began, so a guard logs
  // once per call site (and once more in each test that captures the log).
  static bool FirstAtSite(std::atomic<uint32_t>& site);

  // Collects every line written while it lives (for tests).
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogType type, std::string_view fragment) const;
    void Clear() { entries_.clear(); }

   private:
    int id_;
    std::vector<LogEntry> entries_;
  };
};

}  // namespace tv

// Guards for what must exist (a manager, a scene reference that content fills): when `cond`
// holds, log `message` as an error once per call site and return. The message names the object
// and the field, and is only built when the guard fires:
//   TV_ERR_FAIL_COND_MSG(!levers, "FlightHud: no ThrottleStateHandler for the throttle levers");
// Silence (a plain `if (!x) return;`) stays only where a missing object is expected.
#define TV_ERR_FAIL_COND_MSG(cond, message) TV_ERR_FAIL_COND_V_MSG(cond, , message)
#define TV_ERR_FAIL_COND_V_MSG(cond, retval, message)                     \
  do {                                                                    \
    if (cond) [[unlikely]] {                                              \
      static std::atomic<uint32_t> tvGuardSite{0};                        \
      if (::tv::Log::FirstAtSite(tvGuardSite)) ::tv::Log::Error(message); \
      return retval;                                                      \
    }                                                                     \
  } while (false)
// The same inside a loop: skips the current element instead of returning.
#define TV_ERR_CONTINUE_MSG(cond, message)                              \
  if (cond) [[unlikely]] {                                              \
    static std::atomic<uint32_t> tvGuardSite{0};                        \
    if (::tv::Log::FirstAtSite(tvGuardSite)) ::tv::Log::Error(message); \
    continue;                                                           \
  } else                                                                \
    static_cast<void>(0)
