#include "platform/core/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/Engine.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
void (*g_changeHook)() = nullptr;
}  // namespace

std::string Files::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/zarnock";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/zarnock";
  return ".zarnock";
}

const std::string& Files::DataDir() {
  static std::string fallback;
  Engine* e = Engine::Current();
  if (!e) {
    fallback = DefaultDataDir();
    return fallback;
  }
  return e->DataDir();
}

std::string Files::DataPath(std::string_view name) { return DataDir() + "/" + std::string(name); }

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool Files::MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool Files::WriteAtomic(const std::string& path, std::string_view content) {
  fs::path target(path);
  if (target.has_parent_path() && !MakeDirs(target.parent_path().string())) return false;
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (g_changeHook) g_changeHook();
  return true;
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (removed && g_changeHook) g_changeHook();
  return removed;
}

void Files::SetChangeHook(void (*hook)()) { g_changeHook = hook; }

}  // namespace platform
