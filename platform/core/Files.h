#pragma once
// The data folder and file helpers. The data folder is --data-dir, else
// $XDG_DATA_HOME/zarnock, else ~/.local/share/zarnock; created on demand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Files {
 public:
  /// The data folder of the running engine (created on demand).
  static const std::string& DataDir();
  /// The default data folder from the environment.
  static std::string DefaultDataDir();
  /// `DataDir()` joined with a file name.
  static std::string DataPath(std::string_view name);
  static bool Exists(const std::string& path);
  /// Reads a whole regular file; false when it cannot be read, is not a
  /// regular file (a folder, a device) or is larger than `maxBytes`, with
  /// the reason in `why` when given.
  static bool ReadText(const std::string& path, std::string& out, std::string* why = nullptr,
                       size_t maxBytes = SIZE_MAX);
  /// Writes a file atomically: a temporary file beside it, flushed, then
  /// renamed over the target. On failure the old file is left as it was and
  /// `why`, when given, says what went wrong. With `keepPreviousAs`, the file
  /// being replaced is first kept under that name, in one atomic step.
  static bool WriteAtomic(const std::string& path, std::string_view content, std::string* why = nullptr,
                          const std::string& keepPreviousAs = {});
  static bool Delete(const std::string& path);
  /// `hook` runs after each file these helpers write or delete (the browser
  /// build writes its data folder through to the page's storage).
  static void SetChangeHook(void (*hook)());
  /// Creates a folder and its parents; false on failure.
  static bool MakeDirs(const std::string& path);
};

}  // namespace platform
