// The two stores behind Db: SQLite through its C library, PostgreSQL through
// libpq. Both bind every value; neither builds SQL from data.

#include "Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <unordered_map>

namespace scores {

// Int and Real read through here, so a NULL raises DbError for them too. An index past the last
// column throws std::out_of_range instead. The reference lives only as long as the row's value.
const std::string& Row::Text(size_t i) const {
  const auto& c = cols.at(i);
  if (!c) throw DbError("unexpected NULL in column " + std::to_string(i));
  return *c;
}

int64_t Row::Int(size_t i) const {
  const std::string& t = Text(i);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be a number: "12.5" stops at the point and throws, as do an empty text and
  // a value beyond 64 bits. A double column holding 12.0 arrives as "12" and passes.
  if (ec != std::errc() || p != t.data() + t.size()) throw DbError("not an integer: " + t);
  return v;
}

double Row::Real(size_t i) const {
  const std::string& t = Text(i);
  double v = 0;
  // Reads back what DoubleText wrote without depending on the locale.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc()) throw DbError("not a number: " + t);
  return v;
}

// Errors are swallowed because a rollback may run while another exception is unwinding, where a
// second one would end the process. SQLite, for one, reports an error when no transaction is open.
void Db::Rollback() noexcept {
  try {
    Query("ROLLBACK");
  } catch (...) {
  }
}

namespace {

std::string DoubleText(double d) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 stays "0.1". That is at most 24 characters, well within the buffer.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, ec == std::errc() ? p : buf);
}

// ---------------------------------------------------------------- SQLite

class SqliteDb final : public Db {
 public:
  explicit SqliteDb(const std::string& path) {
    // NOMUTEX drops SQLite's lock around the connection, so two threads must not use one SqliteDb
    // at the same time.
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and has to be closed.
      // The destructor does not run when a constructor throws, so that happens here, after the
      // message is copied.
      std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
      sqlite3_close(_db);
      _db = nullptr;
      throw DbError("cannot open the SQLite database \"" + path + "\": " + why);
    }
    // Waits up to 15 seconds for another connection's lock. It is set before the first statement
    // because the switch to WAL can itself meet a lock.
    sqlite3_busy_timeout(_db, 15000);
    // An answered submission has reached the disk: FULL syncs the WAL at
    // every commit.
    Query("PRAGMA journal_mode=WAL");
    Query("PRAGMA synchronous=FULL");
    // SQLite by default does not enforce REFERENCES clauses, and the setting belongs to the
    // connection, so each open has to turn it on.
    Query("PRAGMA foreign_keys=ON");
  }
  ~SqliteDb() override {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, st] : _statements) sqlite3_finalize(st);
    sqlite3_close(_db);
  }

  Dialect Kind() const override { return Dialect::Sqlite; }
  // A SELECT leaves this count as it was, while in PgDb it replaces the count with the number of
  // rows read. Read it straight after the write it is meant for.
  int64_t Changed() const override { return sqlite3_changes64(_db); }
  // Takes the write lock at the start, where the busy timeout applies. A plain BEGIN that reads
  // first and writes later can fail at once with a busy error if another connection has written in
  // between.
  void BeginWrite() override { Query("BEGIN IMMEDIATE"); }
  void BeginRead() override { Query("BEGIN"); }

  std::vector<Row> Run(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* st = Prepare(sql);
    // The statement is cached and used again, so it must be reset on every way out, exceptions
    // included. Until then it can hold a read lock and refuses new bindings. Clearing the bindings
    // keeps old values from reaching the next call.
    struct Reset {
      sqlite3_stmt* st;
      ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
    } reset{st};
    for (size_t i = 0; i < params.size(); ++i) {
      // SQLite counts parameters from 1, so params[0] binds to the first placeholder.
      int at = static_cast<int>(i + 1);
      int rc = std::visit(
          [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(st, at);
            else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(st, at, v);
            else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(st, at, v);
            else if constexpr (std::is_same_v<T, std::string>)
              return sqlite3_bind_text64(st, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else return sqlite3_bind_blob64(st, at, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
          },
          params[i]);
      if (rc != SQLITE_OK) Fail("bind", sql);
    }
    std::vector<Row> rows;
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail("step", sql);
      Row row;
      int n = sqlite3_column_count(st);
      row.cols.resize(n);
      for (int c = 0; c < n; ++c) {
        // The type is read before the value, because fetching a column as text may convert it and
        // leave the type undefined.
        int type = sqlite3_column_type(st, c);
        // The column stays empty, which is how Text recognises a NULL.
        if (type == SQLITE_NULL) continue;
        if (type == SQLITE_BLOB) {
          const void* p = sqlite3_column_blob(st, c);
          row.cols[c] = std::string(static_cast<const char*>(p), sqlite3_column_bytes(st, c));
        } else if (type == SQLITE_FLOAT) {
          // Formatted here because SQLite's own conversion to text may round away digits that Real
          // would need.
          row.cols[c] = DoubleText(sqlite3_column_double(st, c));
        } else {
          // Integers and text both come this way. The length is asked for after the text, so that
          // it counts the bytes of the converted form.
          const unsigned char* p = sqlite3_column_text(st, c);
          row.cols[c] = std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st, c));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  // Compiles each distinct SQL text once and keeps it until the connection closes. Callers should
  // pass values as parameters, since SQL with values written into it would add an entry for each
  // value.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = _statements.find(sql);
    if (it != _statements.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, sql.c_str(), static_cast<int>(sql.size() + 1), &st, nullptr) != SQLITE_OK)
      Fail("prepare", sql);
    _statements.emplace(sql, st);
    return st;
  }
  [[noreturn]] void Fail(const char* what, const std::string& sql) {
    // The message quotes only the first 80 characters of the SQL and leaves out the bound values.
    throw DbError(std::string("SQLite ") + what + ": " + sqlite3_errmsg(_db) + " (in: " + sql.substr(0, 80) + ")");
  }

  sqlite3* _db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

// ------------------------------------------------------------ PostgreSQL

// `?` placeholders become $1, $2... (none of the statements quote a `?`).
std::string Numbered(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  bool quoted = false;
  for (char c : sql) {
    // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". A doubled quote
    // inside a literal flips the flag twice and so leaves it unchanged.
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

class PgDb final : public Db {
 public:
  explicit PgDb(const std::string& url) : _conn(PQconnectdb(url.c_str())) {
    // libpq returns a null handle only when memory runs out; a refused connection still returns
    // one that holds the message and must be finished.
    if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
      std::string why = _conn ? PQerrorMessage(_conn) : "out of memory";
      PQfinish(_conn);
      _conn = nullptr;
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      throw DbError("cannot connect to PostgreSQL: " + why);
    }
    // Silences notices such as the one CREATE TABLE IF NOT EXISTS gives when the table is already
    // there.
    Query("SET client_min_messages TO warning");
  }
  ~PgDb() override { PQfinish(_conn); }

  Dialect Kind() const override { return Dialect::Postgres; }
  int64_t Changed() const override { return _changed; }
  void BeginWrite() override { Query("BEGIN"); }
  void BeginRead() override { Query("BEGIN"); }

  std::vector<Row> Run(const std::string& sql, const std::vector<Value>& params) override {
    // A connection lost (the server restarted) is tried again once, outside
    // a transaction only: inside one the work is gone anyway.
    if (PQstatus(_conn) != CONNECTION_OK) PQreset(_conn);
    auto& text = Converted(sql);
    // Owns the parameter texts while libpq reads them. It has its full size from the start,
    // because growing it would move the strings and leave the pointers in values dangling.
    std::vector<std::string> store(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // A null pointer is how libpq is told of an SQL NULL; an empty string keeps a valid
            // pointer with length 0.
            if constexpr (std::is_same_v<T, std::nullptr_t>) values[i] = nullptr;
            else if constexpr (std::is_same_v<T, int64_t>) store[i] = std::to_string(v);
            else if constexpr (std::is_same_v<T, double>) store[i] = DoubleText(v);
            else if constexpr (std::is_same_v<T, std::string>) store[i] = v;
            else {
              store[i] = v.bytes;
              // Format 1 sends the raw bytes with their length, so they need no escaping and may
              // contain zeros. The other types stay at format 0, text.
              formats[i] = 1;
            }
            if constexpr (!std::is_same_v<T, std::nullptr_t>) {
              values[i] = store[i].data();
              lengths[i] = static_cast<int>(store[i].size());
            }
          },
          params[i]);
    }
    // No parameter types are given, so the server infers them from the statement. The final 0 asks
    // for results as text, which is why bytea columns are decoded below.
    PGresult* res = PQexecParams(_conn, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                 lengths.data(), formats.data(), 0);
    struct Clear {
      PGresult* r;
      ~Clear() { PQclear(r); }
    } clear{res};
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      // The result is null when the command could not be sent or memory ran out, and then only the
      // connection has the reason.
      std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(_conn);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      throw DbError("PostgreSQL: " + why + " (in: " + sql.substr(0, 80) + ")");
    }
    const char* changed = PQcmdTuples(res);
    // An UPDATE of three rows reports "3"; commands without a count, such as CREATE TABLE, report
    // an empty string and give 0.
    _changed = changed && *changed ? std::atoll(changed) : 0;
    std::vector<Row> rows;
    int n = PQntuples(res), m = PQnfields(res);
    rows.resize(n);
    constexpr Oid BYTEA = 17;
    for (int r = 0; r < n; ++r) {
      rows[r].cols.resize(m);
      for (int c = 0; c < m; ++c) {
        if (PQgetisnull(res, r, c)) continue;
        const char* v = PQgetvalue(res, r, c);
        if (PQftype(res, c) == BYTEA) {
          size_t len = 0;
          // In text form two bytes may arrive as "\x0aff". The decoded buffer belongs to libpq and
          // must be released with PQfreemem, after its bytes are copied by length.
          unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &len);
          if (!raw) throw DbError("PostgreSQL: cannot decode a bytea value");
          rows[r].cols[c] = std::string(reinterpret_cast<char*>(raw), len);
          PQfreemem(raw);
        } else {
          rows[r].cols[c] = std::string(v, PQgetlength(res, r, c));
        }
      }
    }
    return rows;
  }

 private:
  // The returned reference stays valid as the cache grows, because an unordered_map does not move
  // its elements when it rehashes.
  const std::string& Converted(const std::string& sql) {
    auto it = _converted.find(sql);
    if (it == _converted.end()) it = _converted.emplace(sql, Numbered(sql)).first;
    return it->second;
  }

  PGconn* _conn = nullptr;
  int64_t _changed = 0;
  std::unordered_map<std::string, std::string> _converted;
};

// ------------------------------------------------------------ migrations

// Each version is a list of statements; {BLOB} and {REAL} are the dialect's
// types for raw bytes and doubles. Never edit a released version: add one.
struct Migration {
  int version;
  std::vector<const char*> statements;
};

// Versions must ascend without gaps: Migrate takes the last entry as the latest and looks for
// exactly the current version plus one. Within a version, a table comes before those that
// reference it.
const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> all = {
      {1,
       {
           "CREATE TABLE players ("
           " id TEXT PRIMARY KEY,"
           " token_hash TEXT NOT NULL,"
           " name TEXT,"
           " created_ms BIGINT NOT NULL)",
           "CREATE TABLE games ("
           " id TEXT PRIMARY KEY,"
           " player_id TEXT NOT NULL REFERENCES players(id),"
           " body_hash TEXT NOT NULL UNIQUE,"
           " recording {BLOB} NOT NULL,"
           " status TEXT NOT NULL,"
           " reason TEXT,"
           " detail TEXT,"
           " summary TEXT,"
           " score BIGINT,"
           " highest_multiplier BIGINT,"
           " largest_clump BIGINT,"
           " time_survived {REAL},"
           " submitted_ms BIGINT NOT NULL,"
           " verified_ms BIGINT,"
           " lease_until_ms BIGINT NOT NULL DEFAULT 0,"
           " claimed_by TEXT,"
           " attempts INTEGER NOT NULL DEFAULT 0)",
           "CREATE INDEX games_pending ON games (submitted_ms) WHERE status = 'pending'",
           "CREATE INDEX games_player ON games (player_id, submitted_ms)",
           // One best game per player and period: 'all', 'w2027-W01' (ISO
           // week), 'd2027-01-03' (UTC day).
           "CREATE TABLE board_entries ("
           " period TEXT NOT NULL,"
           " player_id TEXT NOT NULL REFERENCES players(id),"
           " game_id TEXT NOT NULL REFERENCES games(id),"
           " score BIGINT NOT NULL,"
           " highest_multiplier BIGINT NOT NULL,"
           " largest_clump BIGINT NOT NULL,"
           " time_survived {REAL} NOT NULL,"
           " played_ms BIGINT NOT NULL,"
           " PRIMARY KEY (period, player_id))",
           "CREATE INDEX board_rank ON board_entries (period, score DESC, played_ms, game_id)",
       }},
  };
  return all;
}

std::string ForDialect(std::string sql, Dialect d) {
  auto replace = [&](const std::string& from, const std::string& to) {
    // Each search starts again from the beginning, so a replacement must not contain its own
    // placeholder or the loop would not end.
    for (size_t at; (at = sql.find(from)) != std::string::npos;) sql.replace(at, from.size(), to);
  };
  replace("{BLOB}", d == Dialect::Sqlite ? "BLOB" : "BYTEA");
  replace("{REAL}", d == Dialect::Sqlite ? "REAL" : "DOUBLE PRECISION");
  return sql;
}

}  // namespace

std::unique_ptr<Db> OpenDb(const std::string& target) {
  // Searching backwards from position 0 tests the prefix alone. Any other target is taken as a
  // file path, and SQLite creates the file if it does not exist.
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return std::make_unique<PgDb>(target);
  return std::make_unique<SqliteDb>(target);
}

// Brings the schema up one version per transaction and returns the version reached. An empty
// database reads 0, applies version 1 and commits; the next pass reads 1 and returns. A failure
// therefore keeps the versions already committed.
int Migrate(Db& db) {
  const int latest = Migrations().back().version;
  for (;;) {
    Transaction tx(db, true);
    // Two processes starting at once: one migrates, the other waits here.
    if (db.Kind() == Dialect::Postgres) db.Query("SELECT pg_advisory_xact_lock(7024117)");
    // Comes after the lock, since two PostgreSQL sessions creating the same table at once can
    // collide despite IF NOT EXISTS. The lock lasts until the transaction ends, so the version
    // read next includes what the other process committed.
    db.Query("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)");
    // MAX over an empty table is NULL, which Int would reject; COALESCE turns it into 0.
    auto rows = db.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    int current = static_cast<int>(rows.at(0).Int(0));
    if (current > latest)
      throw DbError("the database has schema version " + std::to_string(current) + ", newer than this server's " +
                    std::to_string(latest) + ": run a newer zarnock-scores");
    if (current == latest) {
      tx.Commit();
      return current;
    }
    for (const Migration& m : Migrations()) {
      // current does not change during this loop, so one pass applies a single version.
      if (m.version != current + 1) continue;
      for (const char* s : m.statements) db.Query(ForDialect(s, db.Kind()));
      // Recorded in the same transaction as the schema changes, so a version is marked as applied
      // only if all its statements succeeded.
      db.Query("INSERT INTO schema_migrations (version, applied_ms) VALUES (?, 0)", {int64_t{m.version}});
    }
    tx.Commit();
  }
}

}  // namespace scores
