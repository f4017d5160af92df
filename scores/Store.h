#pragma once
// What the service keeps: players, games (each one a verification job while
// pending) and the boards, over a pool of database connections.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Db.h"

namespace scores {

/// A few connections shared by the request threads and the workers; each
/// one is used by one thread at a time.
class DbPool {
 public:
  DbPool(std::string target, size_t size);
  /// Runs `work` with a connection of its own; a connection whose work threw
  /// is dropped (it may be broken) and opened again on a later call.
  template <class F>
  auto With(F&& work) {
    auto db = Take();
    struct Back {
      DbPool* pool;
      std::unique_ptr<Db>& db;
      bool ok = false;
      ~Back() { pool->Give(ok ? std::move(db) : nullptr); }
    } back{this, db};
    if constexpr (std::is_void_v<decltype(work(*db))>) {
      work(*db);
      back.ok = true;
    } else {
      auto r = work(*db);
      back.ok = true;
      return r;
    }
  }
  const std::string& Target() const { return _target; }

 private:
  std::unique_ptr<Db> Take();
  void Give(std::unique_ptr<Db> db);

  std::string _target;
  size_t _size;
  size_t _open = 0;
  std::vector<std::unique_ptr<Db>> _free;
  std::mutex _m;
  std::condition_variable _cv;
};

struct GameSummary {
  int64_t score = 0;
  int64_t highestMultiplier = 0;
  int64_t largestClump = 0;
  double timeSurvived = 0;
};

struct GameRecord {
  std::string id, playerId, status, reason, detail;
  std::string summary;  // JSON text of the replay's summary; "" until verified
  int64_t submittedMs = 0;
  int64_t verifiedMs = 0;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string playerId;
  std::optional<std::string> name;
  GameSummary game;
  int64_t playedMs = 0;
  std::string gameId;
};

struct Job {
  std::string gameId, playerId;
  std::string recording;
  int64_t submittedMs = 0;
  int attempts = 0;
};

struct Verdict {
  bool verified = false;
  std::string reason;   // for a rejection: "other-version", "mismatch", "malformed", "over-budget"
  std::string detail;   // what a person reads
  std::string summary;  // JSON text of the replay's summary, when it ran
  GameSummary game;
};

/// The verification queue is full: the submission is refused, not queued.
struct Busy : std::runtime_error {
  Busy() : std::runtime_error("busy") {}
};

class Store {
 public:
  Store(const std::string& target, size_t connections);
  DbPool& Pool() { return _pool; }

  void CreatePlayer(const std::string& id, const std::string& tokenHash, int64_t nowMs);
  /// The stored hash of a player's token; nothing for an unknown player.
  std::optional<std::string> TokenHash(const std::string& playerId);
  void SetName(const std::string& playerId, const std::string& name);
  std::optional<std::string> Name(const std::string& playerId);

  struct Submitted {
    std::string gameId, status;
    bool existed = false;  // the same recording was sent before
    bool busy = false;     // (within the store) the queue was full
  };
  /// Keeps a game (committed to disk before it returns) as pending, or
  /// finds the one with the same body hash. Throws Busy when `maxPending`
  /// games already wait.
  Submitted Submit(const std::string& newId, const std::string& playerId, const std::string& bodyHash,
                   const std::string& recording, int64_t nowMs, int64_t maxPending);
  std::optional<GameRecord> Game(const std::string& id);
  std::optional<std::string> Recording(const std::string& id);

  /// Claims the oldest pending game whose lease has run out, for
  /// `leaseMs`. Games whose verification was started `maxAttempts` times
  /// without an answer (their worker died) are rejected as over budget.
  std::optional<Job> Claim(const std::string& worker, int64_t nowMs, int64_t leaseMs, int maxAttempts);
  /// Gives a claimed game back to the queue (the worker could not run it).
  void Release(const Job& job, const std::string& worker);
  /// Records the verdict of a claimed game; a verified game enters the
  /// boards of `periods` (its best for the player in each). False when the
  /// game was no longer this worker's (its lease ran out and it was done).
  bool Finish(const Job& job, const std::string& worker, const Verdict& v, int64_t nowMs,
              const std::vector<std::string>& periods);
  int64_t PendingCount();

  /// The best `limit` of a period's board, or the `limit` around a player's
  /// entry (the top when the player has none there).
  std::vector<BoardEntry> Board(const std::string& period, int64_t limit, const std::string& aroundPlayer);

 private:
  DbPool _pool;
};

}  // namespace scores
