#pragma once
// The game's log: warnings and errors, to stderr by default. Tests install a
// LogCapture to read what was logged.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  /// Silences Info lines on stderr (the default for headless runs).
  static void SetVerbose(bool verbose);
};

/// While alive, every log entry is recorded here (and not printed unless
/// `echo` is set). Captures nest: the innermost one receives the entries.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return _entries; }
  /// Number of entries of the level whose message equals `message`.
  int Count(LogLevel level, std::string_view message) const;
  /// Number of entries of the level whose message contains `fragment`.
  int CountContaining(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { _entries.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> _entries;
  bool _echo;
  LogCapture* _outer;
};

}  // namespace platform
