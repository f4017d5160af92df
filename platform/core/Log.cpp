/*
 * Routes each entry to the innermost live capture, to stderr, or to both. Captures form a chain
 * through _outer with g_capture at its head, so they must be destroyed in the reverse order of
 * their creation.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace platform {

namespace {
LogCapture* g_capture = nullptr;
bool g_verbose = false;

void Print(LogLevel level, std::string_view message) {
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  // A string_view need not end in NUL, so its length is passed as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}
}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }
void Log::SetVerbose(bool verbose) { g_verbose = verbose; }

void Log::Write(LogLevel level, std::string_view message) {
  if (g_capture) {
    // Recorded ahead of the verbosity test, so a capture also holds Info entries that stderr would
    // not show.
    g_capture->_entries.push_back({level, std::string(message)});
    if (!g_capture->_echo) return;
  }
  if (level == LogLevel::Info && !g_verbose) return;
  Print(level, message);
}

// _outer takes the previous head before the body replaces it.
LogCapture::LogCapture(bool echo) : _echo(echo), _outer(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _outer; }

int LogCapture::Count(LogLevel level, std::string_view message) const {
  int n = 0;
  for (const auto& e : _entries) n += (e.level == level && e.message == message);
  return n;
}
int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
  int n = 0;
  // An empty fragment is found in every message, so it counts all entries of the level.
  for (const auto& e : _entries) n += (e.level == level && e.message.find(fragment) != std::string::npos);
  return n;
}
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& e : _entries) n += (e.level == level);
  return n;
}

}  // namespace platform
