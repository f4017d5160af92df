/*
 * Reads, replaces, deletes and locks files, chiefly those of the data folder, and hands back a
 * result with, where asked, a readable reason. WriteAtomic is the centre: it fills a uniquely
 * named temporary beside the target, syncs it, may keep the old file under another name, and
 * renames the new one into place. A run that ends midway can leave a temporary behind, which
 * RemoveLeftTemporaries recognises by the pattern TempSuffix writes. Successful writes and
 * deletions report to one shared change hook.
 */
#include "platform/core/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Engine.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
void (*g_changeHook)() = nullptr;
}  // namespace

// A variable set to an empty string counts as unset. With neither variable usable the result is
// relative, so it depends on the working directory.
std::string Files::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/zarnock";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/zarnock";
  return ".zarnock";
}

const std::string& Files::DataDir() {
  // Static so that a reference can be returned without an engine; it is worked out again on each
  // such call. With an engine, the reference lives only as long as that engine.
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
  // With the error code overload, a path that cannot be checked counts as absent instead of
  // throwing.
  return fs::exists(path, ec);
}

// On failure `out` keeps its old content, because the text is moved into it only at the very end.
// A file of exactly maxBytes is accepted.
bool Files::ReadText(const std::string& path, std::string& out, std::string* why, size_t maxBytes, ReadError* error) {
  auto fail = [&](ReadError kind, std::string reason) {
    if (why) *why = std::move(reason);
    if (error) *error = kind;
    return false;
  };
  if (error) *error = ReadError::None;
  // Without blocking: opening a FIFO that has no writer would wait for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist and counts
    // as missing; a refused permission, for instance, counts as unreadable.
    return fail(err == ENOENT || err == ENOTDIR ? ReadError::Missing : ReadError::Unreadable, std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved at once, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return fail(ReadError::Unreadable, std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadError::Unreadable, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(ReadError::TooLarge, "it is larger than " + std::to_string(maxBytes) + " bytes");
  }
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // The size may change while reading: read to the end, within the limit.
  for (;;) {
    if (got == text.size()) {
      // The buffer is full at the limit, so a single extra byte is tried to tell a file that ends
      // exactly here from one that is too large.
      if (text.size() >= maxBytes) {
        char probe;
        ssize_t n = ::read(fd, &probe, 1);
        if (n > 0) {
          ::close(fd);
          return fail(ReadError::TooLarge, "it is larger than " + std::to_string(maxBytes) + " bytes");
        }
        break;
      }
      // A 10-byte file fills its 10-byte buffer, which then grows to 4096; the next read returns 0
      // and the text is trimmed back to 10. A file whose reported size is 0 is read the same way.
      text.resize(std::min(maxBytes, std::max<size_t>(4096, text.size() * 2)));
    }
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return fail(ReadError::Unreadable, std::strerror(err));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  out = std::move(text);
  return true;
}

bool Files::MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Asks whether the folder is there now, because create_directories also returns false when it
  // existed before.
  return fs::is_directory(path, ec);
}

namespace {

// One write may take fewer bytes than offered: of 100 bytes it may accept 60, and the next turn
// offers the remaining 40. On failure errno holds the reason for the caller.
bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// ".tmp.<process>.<count>": no two writers, in this process or another,
// share a temporary file.
std::string TempSuffix() {
  static std::atomic<unsigned> count{0};
  return ".tmp." + std::to_string(::getpid()) + "." + std::to_string(count.fetch_add(1));
}

// Makes a rename inside the folder last through a power cut.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure is ignored, as the rename has already taken place and only its durability is at stake.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Until the final rename the target keeps its old content, and each failure removes the temporary.
// The folder of the target is created when needed, but that of keepPreviousAs must already exist.
bool Files::WriteAtomic(const std::string& path, std::string_view content, std::string* why,
                        const std::string& keepPreviousAs) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // A link is written through: the file it leads to is the one replaced.
  const std::string file = ResolveLinks(path);
  fs::path target(file);
  std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string();
  if (!folder.empty() && !MakeDirs(folder)) return fail("cannot create the folder \"" + folder + "\"");
  // Placed beside the target, because a rename cannot cross file systems.
  const std::string tmp = file + TempSuffix();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  // The content must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an incomplete file.
  if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(std::strerror(err));
  }
  // Some file systems report a delayed write error only on close, so its result decides too.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(std::strerror(err));
  }
  if (!keepPreviousAs.empty() && Exists(file)) {
    // The current file becomes the previous copy in one step (a second name
    // for it, renamed into place), so some good copy exists at every moment.
    const std::string link = keepPreviousAs + TempSuffix();
    // Goes through a temporary name because link refuses a name that exists, whereas rename
    // replaces it.
    bool linked = ::link(file.c_str(), link.c_str()) == 0;
    if (!linked) {
      // A file system without hard links, or a link into another one: copy.
      std::string current;
      int out = -1;
      // The chain stops at the first failure, so `out` stays -1 unless the copy was opened, and
      // only then is it closed.
      linked = ReadText(file, current) &&
               (out = ::open(link.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)) >= 0 &&
               WriteAll(out, current) && ::fsync(out) == 0;
      if (out >= 0) ::close(out);
    }
    if (!linked || std::rename(link.c_str(), keepPreviousAs.c_str()) != 0) {
      int err = errno;
      ::unlink(link.c_str());
      ::unlink(tmp.c_str());
      return fail(std::string("cannot keep the previous copy: ") + std::strerror(err));
    }
    // A rename between two names of one file does nothing (the previous
    // copy was this file already): the second name goes.
    ::unlink(link.c_str());
  }
  // Here the new content appears in one step: a reader opening the file gets either the old
  // version or the new one, not a mixture.
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(std::strerror(err));
  }
  SyncFolder(folder);
  if (g_changeHook) g_changeHook();
  return true;
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  // A path that does not exist yields false and does not call the hook.
  bool removed = fs::remove(path, ec);
  if (removed && g_changeHook) g_changeHook();
  return removed;
}

// There is a single slot: a new hook replaces the previous one, and null turns notification off.
void Files::SetChangeHook(void (*hook)()) { g_changeHook = hook; }

std::string Files::ResolveLinks(const std::string& path) {
  constexpr int MAX_LINKS = 32;
  fs::path p(path);
  std::error_code ec;
  // Follows one link per turn. A dangling link yields the missing file it names, which a write
  // then creates; a circle of links ends after 32 turns.
  for (int i = 0; i < MAX_LINKS && fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder: /a/save leading to ../b/save becomes
    // /a/../b/save.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

int Files::RemoveLeftTemporaries(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  // Subfolders are searched too, and a folder that cannot be opened gives no entries. Whether the
  // process in a name still runs is not checked, so call this only while nobody is writing there.
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // "<file>.tmp.<process>.<count>", as TempSuffix names them.
    const size_t at = name.rfind(".tmp.");
    if (at == std::string::npos || at == 0) continue;
    // For "save.json.tmp.512.0" this is "512.0", which splits into two runs of digits, so the file
    // goes; "notes.tmp.old" has no second dot and stays.
    const std::string rest = name.substr(at + 5);
    const size_t dot = rest.find('.');
    auto digits = [](const std::string& t) {
      return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dot == std::string::npos || !digits(rest.substr(0, dot)) || !digits(rest.substr(dot + 1))) continue;
    std::error_code removeError;
    if (entry.is_regular_file(removeError) && fs::remove(entry.path(), removeError)) ++removed;
  }
  return removed;
}

// `why` is filled only when the lock is not obtained. The lock belongs to the open descriptor, so
// a second call for the same folder in this process also reports Taken.
Files::LockResult Files::LockFolder(const std::string& folder, std::string& why) {
#if defined(__EMSCRIPTEN__)
  (void)folder;
  (void)why;
  return LockResult::Held;  // one page, one file system of its own
#else
  if (!MakeDirs(folder)) {
    why = "cannot create the folder";
    return LockResult::Unavailable;
  }
  const std::string path = folder + "/" + LOCK_FILE;
  // Opened without truncating, since the file may hold the number of the process that has the
  // lock, which is read below.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return LockResult::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = std::string(LOCK_FILE) + " is not a regular file";
    return LockResult::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    // EWOULDBLOCK means that someone else has the lock; any other error means that locking itself
    // failed here.
    if (err != EWOULDBLOCK) {
      ::close(fd);
      why = std::strerror(err);
      return LockResult::Unavailable;
    }
    char pid[32] = {};
    ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    // Only digits are kept, so "512\n" gives "512". The text is empty when the holder has not
    // written its number yet.
    std::string holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
    holder.erase(std::remove_if(holder.begin(), holder.end(), [](char c) { return c < '0' || c > '9'; }),
                 holder.end());
    why = holder.empty() ? "another process holds its lock" : "process " + holder + " holds its lock";
    return LockResult::Taken;
  }
  // Held by this process until it ends (the descriptor is never closed):
  // the system drops the lock with the process, however it ends.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first: writing "512\n" over "12345\n" would leave "512\n5\n", which reads back as
  // 5125. A failure is ignored because the number only serves the message; the lock holds without
  // it.
  if (::ftruncate(fd, 0) == 0) (void)::pwrite(fd, pid.data(), pid.size(), 0);
  return LockResult::Held;
#endif
}

}  // namespace platform
