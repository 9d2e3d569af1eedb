#pragma once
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
