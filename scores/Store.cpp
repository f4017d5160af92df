/*
 * Runs each storage operation as a lambda on a connection borrowed from DbPool, with steps that
 * must hold together inside one Transaction. A game moves through the status column of its games
 * row: Submit inserts it as pending, Claim leases it to a worker or rejects it once its attempts
 * are used up, Release hands it back and Finish settles it. Finish writes the board entries in the
 * same transaction as the status. Which worker holds a game is written in the row itself, as
 * claimed_by and a lease time, and not in memory, so several servers can share one database.
 */
#include "Store.h"

#include <algorithm>

namespace scores {

// At least one connection: with a size of 0 and nothing open, Take would wait forever.
DbPool::DbPool(std::string target, size_t size) : _target(std::move(target)), _size(std::max<size_t>(1, size)) {}

// Prefers an idle connection, opens a new one while there is room, and otherwise waits for Give.
// _open counts lent and idle connections alike. Work that calls With again on the same thread
// needs a second connection, and on a pool of one it would wait for itself.
std::unique_ptr<Db> DbPool::Take() {
  std::unique_lock lock(_m);
  _cv.wait(lock, [&] { return !_free.empty() || _open < _size; });
  if (!_free.empty()) {
    auto db = std::move(_free.back());
    _free.pop_back();
    return db;
  }
  // The place is taken before the lock is released, so two threads cannot both open the last one.
  // Connecting happens unlocked, and others can go on taking and giving meanwhile.
  ++_open;
  lock.unlock();
  try {
    return OpenDb(_target);
  } catch (...) {
    // A failed opening gives its place back and wakes a waiter, which could otherwise sleep on
    // although there is room again.
    std::lock_guard again(_m);
    --_open;
    _cv.notify_one();
    throw;
  }
}

// A null `db` means the work threw and its connection is gone: the count drops, so that a later
// Take may open a replacement.
void DbPool::Give(std::unique_ptr<Db> db) {
  std::lock_guard lock(_m);
  if (db) _free.push_back(std::move(db));
  else --_open;
  _cv.notify_one();
}

Store::Store(const std::string& target, size_t connections) : _pool(target, connections) {
  // Runs before any other method can borrow a connection; if it throws, the Store is not
  // constructed.
  _pool.With([](Db& db) { Migrate(db); });
}

void Store::CreatePlayer(const std::string& id, const std::string& tokenHash, int64_t nowMs) {
  _pool.With([&](Db& db) {
    db.Query("INSERT INTO players (id, token_hash, created_ms) VALUES (?, ?, ?)", {id, tokenHash, nowMs});
  });
}

std::optional<std::string> Store::TokenHash(const std::string& playerId) {
  return _pool.With([&](Db& db) -> std::optional<std::string> {
    auto rows = db.Query("SELECT token_hash FROM players WHERE id = ?", {playerId});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
  });
}

// An unknown player matches no row, and nothing reports it.
void Store::SetName(const std::string& playerId, const std::string& name) {
  _pool.With([&](Db& db) { db.Query("UPDATE players SET name = ? WHERE id = ?", {name, playerId}); });
}

// Gives nothing both for an unknown player and for one whose name is still NULL; the caller cannot
// tell them apart.
std::optional<std::string> Store::Name(const std::string& playerId) {
  return _pool.With([&](Db& db) -> std::optional<std::string> {
    auto rows = db.Query("SELECT name FROM players WHERE id = ?", {playerId});
    if (rows.empty() || rows[0].Null(0)) return std::nullopt;
    return rows[0].Text(0);
  });
}

// Looks for the body hash before it counts the queue, so a recording sent again gets its existing
// game even when the queue is full.
Store::Submitted Store::Submit(const std::string& newId, const std::string& playerId, const std::string& bodyHash,
                               const std::string& recording, int64_t nowMs, int64_t maxPending) {
  auto existing = [](Db& db, const std::string& hash) -> std::optional<Submitted> {
    auto rows = db.Query("SELECT id, status FROM games WHERE body_hash = ?", {hash});
    if (rows.empty()) return std::nullopt;
    return Submitted{rows[0].Text(0), rows[0].Text(1), true};
  };
  // A full queue is an answer, not a failure of the connection.
  Submitted done = _pool.With([&](Db& db) -> Submitted {
    for (int attempt = 0;; ++attempt) {
      try {
        Transaction tx(db, true);
        if (auto old = existing(db, bodyHash)) return *old;
        auto pending = db.Query("SELECT COUNT(*) FROM games WHERE status = 'pending'");
        // Games under a lease are still pending and count too. With a maximum of 1000, the game
        // that finds 999 waiting gets in and the next is refused.
        if (pending.at(0).Int(0) >= maxPending) return Submitted{"", "", false, true};
        db.Query(
            "INSERT INTO games (id, player_id, body_hash, recording, status, submitted_ms) "
            "VALUES (?, ?, ?, ?, 'pending', ?)",
            {newId, playerId, bodyHash, Blob{recording}, nowMs});
        tx.Commit();
        return Submitted{newId, "pending", false};
      } catch (const DbError&) {
        // Two servers took the same recording at once: the unique hash let
        // one in, and the other answers with its game.
        if (attempt > 0) throw;
        // The Transaction object is already destroyed here, so this lookup runs outside it. If no
        // game has the hash, the error had another cause and goes on to the caller.
        if (auto old = existing(db, bodyHash)) return *old;
        throw;
      }
    }
  });
  // Thrown only after With has returned, because an exception inside it would cost the pool a
  // working connection.
  if (done.busy) throw Busy();
  return done;
}

std::optional<GameRecord> Store::Game(const std::string& id) {
  return _pool.With([&](Db& db) -> std::optional<GameRecord> {
    auto rows = db.Query(
        "SELECT id, player_id, status, reason, detail, summary, submitted_ms, verified_ms FROM games WHERE id = ?",
        {id});
    if (rows.empty()) return std::nullopt;
    const Row& r = rows[0];
    GameRecord g;
    g.id = r.Text(0);
    g.playerId = r.Text(1);
    g.status = r.Text(2);
    // These columns can be NULL, as reason and detail are once Finish verifies a game. They read
    // as "", and a missing verified_ms as 0.
    g.reason = r.cols[3].value_or("");
    g.detail = r.cols[4].value_or("");
    g.summary = r.cols[5].value_or("");
    g.submittedMs = r.Int(6);
    g.verifiedMs = r.Null(7) ? 0 : r.Int(7);
    return g;
  });
}

std::optional<std::string> Store::Recording(const std::string& id) {
  return _pool.With([&](Db& db) -> std::optional<std::string> {
    auto rows = db.Query("SELECT recording FROM games WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
  });
}

// First rejects the games that have used up their attempts, then leases the oldest one left; the
// other way round, a worn-out game would be handed out again. A claim at 100000 with a lease of
// 60000 holds through 160000, and the game can be claimed again from 160001.
std::optional<Job> Store::Claim(const std::string& worker, int64_t nowMs, int64_t leaseMs, int maxAttempts) {
  return _pool.With([&](Db& db) -> std::optional<Job> {
    Transaction tx(db, true);
    db.Query(
        "UPDATE games SET status = 'rejected', reason = 'over-budget', "
        "detail = 'its verification was started ' || attempts || ' times and never finished', verified_ms = ? "
        "WHERE status = 'pending' AND lease_until_ms < ? AND attempts >= ?",
        {nowMs, nowMs, int64_t{maxAttempts}});
    // On Postgres, concurrent claims pass over a row that another one has locked instead of
    // waiting for it.
    const char* lock = db.Kind() == Dialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
    auto rows = db.Query(
        std::string("UPDATE games SET claimed_by = ?, lease_until_ms = ?, attempts = attempts + 1 "
                    "WHERE id = (SELECT id FROM games WHERE status = 'pending' AND lease_until_ms < ? "
                    "ORDER BY submitted_ms LIMIT 1") +
            lock + ") RETURNING id, player_id, recording, submitted_ms, attempts",
        {worker, nowMs + leaseMs, nowMs});
    // Commits even when no game was found, to keep the rejections made above.
    tx.Commit();
    if (rows.empty()) return std::nullopt;
    Job j;
    j.gameId = rows[0].Text(0);
    j.playerId = rows[0].Text(1);
    j.recording = rows[0].Text(2);
    j.submittedMs = rows[0].Int(3);
    j.attempts = static_cast<int>(rows[0].Int(4));
    return j;
  });
}

// Takes back the attempt that Claim counted, so a run that never happened does not bring the game
// nearer to rejection, and a lease of 0 makes it claimable at once. Call it once per claim: a
// second call could subtract another attempt.
void Store::Release(const Job& job, const std::string& worker) {
  _pool.With([&](Db& db) {
    db.Query(
        "UPDATE games SET lease_until_ms = 0, attempts = attempts - 1 "
        "WHERE id = ? AND status = 'pending' AND claimed_by = ?",
        {job.gameId, worker});
  });
}

// Ownership is tested by status and claimed_by, not by the lease time: a late worker can still
// finish its game if nobody else has claimed it since.
bool Store::Finish(const Job& job, const std::string& worker, const Verdict& v, int64_t nowMs,
                   const std::vector<std::string>& periods) {
  return _pool.With([&](Db& db) -> bool {
    Transaction tx(db, true);
    Value summary = v.summary.empty() ? Value{nullptr} : Value{v.summary};
    if (v.verified) {
      db.Query(
          "UPDATE games SET status = 'verified', reason = NULL, detail = NULL, summary = ?, score = ?, "
          "highest_multiplier = ?, largest_clump = ?, time_survived = ?, verified_ms = ? "
          "WHERE id = ? AND status = 'pending' AND claimed_by = ?",
          {summary, v.game.score, v.game.highestMultiplier, v.game.largestClump, v.game.timeSurvived, nowMs,
           job.gameId, worker});
    } else {
      db.Query(
          "UPDATE games SET status = 'rejected', reason = ?, detail = ?, summary = ?, verified_ms = ? "
          "WHERE id = ? AND status = 'pending' AND claimed_by = ?",
          {v.reason, v.detail, summary, nowMs, job.gameId, worker});
    }
    // Checked before the boards are touched, so a game that another worker took over adds no
    // entry.
    if (db.Changed() == 0) return false;
    if (v.verified) {
      // Each player has one row per period, replaced only by a strictly higher score: against 500,
      // another 500 changes nothing and 501 takes over. played_ms is the submission time, so ties
      // do not depend on how long verification took.
      for (const std::string& period : periods) {
        db.Query(
            "INSERT INTO board_entries (period, player_id, game_id, score, highest_multiplier, largest_clump, "
            "time_survived, played_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (period, player_id) DO UPDATE SET game_id = excluded.game_id, score = excluded.score, "
            "highest_multiplier = excluded.highest_multiplier, largest_clump = excluded.largest_clump, "
            "time_survived = excluded.time_survived, played_ms = excluded.played_ms "
            "WHERE excluded.score > board_entries.score",
            {period, job.playerId, job.gameId, v.game.score, v.game.highestMultiplier, v.game.largestClump,
             v.game.timeSurvived, job.submittedMs});
      }
    }
    tx.Commit();
    return true;
  });
}

int64_t Store::PendingCount() {
  return _pool.With([](Db& db) { return db.Query("SELECT COUNT(*) FROM games WHERE status = 'pending'").at(0).Int(0); });
}

namespace {

// Ends in an open WHERE clause with a trailing space, ready for more conditions or an ORDER BY.
// The period is its first parameter.
constexpr const char* ENTRY_COLUMNS =
    "SELECT b.player_id, p.name, b.score, b.highest_multiplier, b.largest_clump, b.time_survived, b.played_ms, "
    "b.game_id FROM board_entries b JOIN players p ON p.id = b.player_id WHERE b.period = ? ";

// Reads the columns by their position in ENTRY_COLUMNS, so the two must change together. The rank
// stays 0 for Board to fill in.
BoardEntry ReadEntry(const Row& r) {
  BoardEntry e;
  e.playerId = r.Text(0);
  e.name = r.cols[1];
  e.game.score = r.Int(2);
  e.game.highestMultiplier = r.Int(3);
  e.game.largestClump = r.Int(4);
  e.game.timeSurvived = r.Real(5);
  e.playedMs = r.Int(6);
  e.gameId = r.Text(7);
  return e;
}

}  // namespace

// The board's order is total: the higher score first, then the earlier
// game, then the game id. A rank is 1 + the entries before it.
std::vector<BoardEntry> Store::Board(const std::string& period, int64_t limit, const std::string& aroundPlayer) {
  return _pool.With([&](Db& db) {
    Transaction tx(db, false);
    std::vector<BoardEntry> out;
    std::optional<Row> me;
    if (!aroundPlayer.empty()) {
      auto rows = db.Query("SELECT score, played_ms, game_id FROM board_entries WHERE period = ? AND player_id = ?",
                           {period, aroundPlayer});
      if (!rows.empty()) me = rows[0];
    }
    if (!me) {
      auto rows = db.Query(std::string(ENTRY_COLUMNS) + "ORDER BY b.score DESC, b.played_ms, b.game_id LIMIT ?",
                           {period, limit});
      for (size_t i = 0; i < rows.size(); ++i) {
        out.push_back(ReadEntry(rows[i]));
        out.back().rank = static_cast<int64_t>(i + 1);
      }
      tx.Commit();
      return out;
    }
    const int64_t score = me->Int(0), played = me->Int(1);
    const std::string gameId = me->Text(2);
    // `score >= ?` / `score <= ?` are there for the index: the rest alone
    // would make the planner scan from the top.
    const std::string before =
        "AND b.score >= ? AND (b.score > ? OR (b.score = ? AND (b.played_ms < ? OR (b.played_ms = ? AND b.game_id < "
        "?)))) ";
    // In the order of the placeholders: the period, then the six in `before`.
    const std::vector<Value> at = {period, score, score, score, played, played, gameId};
    auto count = db.Query(
        "SELECT COUNT(*) FROM board_entries b WHERE b.period = ? " + before, at);
    const int64_t rank = count.at(0).Int(0) + 1;
    std::vector<Value> params = at;
    // Up to half of the page goes above the player. With limit 10, rank 50 gets 4 rows above (46
    // to 49) and 6 from 50 on; rank 3 has only 2 above and gets 8 from 3 on.
    const int64_t above = std::min<int64_t>((limit - 1) / 2, rank - 1);
    params.push_back(above);
    // Sorted backwards so that LIMIT keeps the rows nearest to the player and not the top of the
    // board; the reverse below restores board order.
    auto up = db.Query(std::string(ENTRY_COLUMNS) + before +
                           "ORDER BY b.score ASC, b.played_ms DESC, b.game_id DESC LIMIT ?",
                       params);
    std::reverse(up.begin(), up.end());
    for (size_t i = 0; i < up.size(); ++i) {
      out.push_back(ReadEntry(up[i]));
      out.back().rank = rank - static_cast<int64_t>(up.size() - i);
    }
    // The `>=` on game_id brings in the player's own entry as the first row, which therefore
    // carries `rank` itself.
    auto down = db.Query(std::string(ENTRY_COLUMNS) +
                             "AND b.score <= ? AND (b.score < ? OR (b.score = ? AND (b.played_ms > ? OR (b.played_ms "
                             "= ? AND b.game_id >= ?)))) ORDER BY b.score DESC, b.played_ms, b.game_id LIMIT ?",
                         {period, score, score, score, played, played, gameId, limit - static_cast<int64_t>(up.size())});
    for (size_t i = 0; i < down.size(); ++i) {
      out.push_back(ReadEntry(down[i]));
      out.back().rank = rank + static_cast<int64_t>(i);
    }
    tx.Commit();
    return out;
  });
}

}  // namespace scores
