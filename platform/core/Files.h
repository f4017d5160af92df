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
  /// Why ReadText failed: there is no file; there is one, but it cannot be
  /// read (no permission, not a regular file: a folder, a FIFO, a device);
  /// or it is larger than allowed.
  enum class ReadError { None, Missing, Unreadable, TooLarge };
  /// Reads a whole regular file; false when it cannot be read, is not a
  /// regular file or is larger than `maxBytes`, with the reason in `why` and
  /// its kind in `error` when given. Never blocks on what is not a regular
  /// file (a FIFO with no writer, a device).
  static bool ReadText(const std::string& path, std::string& out, std::string* why = nullptr,
                       size_t maxBytes = SIZE_MAX, ReadError* error = nullptr);
  /// Writes a file atomically: a temporary file beside it (named for this
  /// writer alone), flushed, then renamed over the target. A symbolic link
  /// is written through: the file it leads to is replaced, the link stays.
  /// On failure the old file is left as it was and `why`, when given, says
  /// what went wrong. With `keepPreviousAs`, the file being replaced is
  /// first kept under that name, in one atomic step.
  static bool WriteAtomic(const std::string& path, std::string_view content, std::string* why = nullptr,
                          const std::string& keepPreviousAs = {});
  static bool Delete(const std::string& path);
  /// `hook` runs after each file these helpers write or delete (the browser
  /// build writes its data folder through to the page's storage).
  static void SetChangeHook(void (*hook)());
  /// Creates a folder and its parents; false on failure.
  static bool MakeDirs(const std::string& path);
  /// The file a path leads to: the path itself, or where its symbolic
  /// links end (followed up to a limit; a link to nowhere gives the path it
  /// names).
  static std::string ResolveLinks(const std::string& path);

  /// The data folder's writer lock, held until the process ends.
  enum class LockResult { Held, Taken, Unavailable };
  /// Takes the advisory lock of `folder` (the file LOCK_FILE in it) for the
  /// rest of the process: Held when this process holds it now, Taken when
  /// another live process does (`why` names it when it can), Unavailable
  /// when no lock can be made there (the folder cannot be written, or the
  /// platform has no locks) - nothing can be saved there by anyone then.
  /// A lock left by a process that died does not count: the system drops it
  /// with the process.
  static LockResult LockFolder(const std::string& folder, std::string& why);
  /// Removes the temporary files writers killed in the middle of a save
  /// left in `folder` and the folders in it (call it holding the folder's
  /// lock, before any writer starts). Returns how many went.
  static int RemoveLeftTemporaries(const std::string& folder);
  static constexpr const char* LOCK_FILE = "zarnock.lock";
};

}  // namespace platform
