#pragma once
// Files of saved state (the preferences, the key-value store) that one bad
// byte or a crash in the middle of a save cannot lose:
//
// - every save is atomic, and keeps the file it replaces as the previous
//   good copy ("<file>.bak") when that file was known to be good;
// - what is recovered (the previous copy, or what a damaged file still
//   holds) is written back as the file at once by its owner, so that the
//   recovery lasts past this run;
// - a file that is there but cannot be read (no permission, a FIFO, a
//   device) is told and left as it is: it is not damage, no save replaces it;
// - a NUL byte anywhere makes a file damaged;
// - loading takes the file, else the previous copy, else whatever values a
//   damaged file still holds (the owner salvages them), before nothing;
// - a damaged file is kept aside as "<file>.corrupt", and a file over
//   MAX_BYTES is refused unread, as damaged;
// - a save can be written off the frame (SaveInBackground, through the
//   SaveQueue): the bytes are taken at once, writes keep their order, and
//   the synchronous operations here wait for the queued writes first.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class StoreFile {
 public:
  static constexpr size_t MAX_BYTES = 1u << 20;
  static constexpr const char* PREVIOUS_SUFFIX = ".bak";
  static constexpr const char* CORRUPT_SUFFIX = ".corrupt";

  /// Reads one candidate text; false with the reason in `why` when it is no
  /// good. Must not keep anything from a text it refuses.
  using Reader = std::function<bool(const std::string& text, std::string& why)>;

  enum class Source { None, Current, Previous };
  struct Loaded {
    Source source = Source::None;
    /// Why the current file was not used (empty when it was, or was absent).
    std::string problem;
    /// The current file is there but could not be read (no permission, not
    /// a regular file): it is left as it is, and no save replaces it. When
    /// false, a problem means damage: the file was moved aside.
    bool leftAlone = false;
    /// The damaged current file's text, for salvage (empty when it was
    /// absent, unreadable or too large).
    std::string damaged;
  };

  /// Tries the file with `read` (after every save still queued); when it is damaged, moves it aside to
  /// "<file>.corrupt" and tries the previous copy. No file at all is no
  /// damage: nothing is read then.
  static Loaded Load(const std::string& path, const Reader& read);

  /// Whether the file on disk is one its store read or wrote (so a save
  /// keeps it as the previous copy), shared with that store's saves still on
  /// their way: each save reads it when it writes and sets it when it
  /// succeeds.
  using KnownGood = std::shared_ptr<std::atomic<bool>>;
  static KnownGood MakeKnownGood(bool good) { return std::make_shared<std::atomic<bool>>(good); }

  /// Writes `content` atomically, after every save still queued. `currentIsGood`
  /// says the file on disk is one this store read or wrote, so it becomes the
  /// previous copy; a file known to be damaged is replaced without touching
  /// the previous copy. False, with the reason in `why`, when nothing was
  /// written.
  static bool Save(const std::string& path, std::string_view content, bool currentIsGood, std::string& why);
  /// The same with the store's shared state, read after the queued saves
  /// and set true when this one succeeds.
  static bool Save(const std::string& path, std::string_view content, const KnownGood& fileIsGood, std::string& why);
  /// Saves `content` off the frame: the write happens on the save queue, in
  /// order with the other saves, and `done` hears on the frame thread
  /// whether it reached the file. A failure is first reported as
  /// ReportFailedSave reports one, naming `what`.
  static void SaveInBackground(std::string path, std::string content, KnownGood fileIsGood, std::string what,
                               std::function<void(bool saved, const std::string& why)> done = {});

  /// Logs a failed save of `what` with the reason, and counts it for the
  /// running engine: the run's summary and exit status tell it.
  static void ReportFailedSave(const std::string& what, const std::string& why);
  /// The saves that failed since the running engine started.
  static int FailedSaves();

  /// Salvage helper: calls `member` for each `"name": value` pair that still
  /// reads in a damaged JSON text, in order, with value the raw JSON of a
  /// string, number, true, false or null ("" for an object or array, whose
  /// own members follow).
  static void ForEachMember(std::string_view text,
                            const std::function<void(const std::string& name, std::string_view value)>& member);
};

}  // namespace platform
