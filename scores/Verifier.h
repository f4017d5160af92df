#pragma once
// Verifies a submitted game by playing its recording again headless, in a
// child process of the game itself with a CPU, memory and wall-time budget:
// a hostile recording can at worst end its own replay.

#include <string>

#include "Store.h"

namespace scores {

struct Budget {
  double cpuSeconds = 20;
  double wallSeconds = 30;
  size_t memoryBytes = size_t{1} << 30;  // 0: no limit (sanitizer builds reserve far more)
};

/// Something kept the verifier from giving a verdict (no process could be
/// started): the game goes back to the queue.
struct VerifyError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Verifier {
 public:
  virtual ~Verifier() = default;
  virtual Verdict Verify(const std::string& recording) = 0;
};

class ReplayVerifier final : public Verifier {
 public:
  /// `game` is the zarnock executable, `content` its content folder, `work`
  /// a folder for the recordings while they are replayed.
  ReplayVerifier(std::string game, std::string content, std::string work, Budget budget);
  Verdict Verify(const std::string& recording) override;
  const std::string& ContentVersion() const { return _contentVersion; }

 private:
  std::string _game, _content, _work, _contentVersion;
  Budget _budget;
};

/// The summary fields a replay must reproduce, and those a board shows.
/// Fills `game` from `summary`; false when it holds no game's score.
bool BoardFields(const std::string& summaryJson, GameSummary& game);

}  // namespace scores
