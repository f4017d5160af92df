#pragma once
// One small database interface over SQLite and PostgreSQL, so that the
// service's queries are written once. Statements use `?` placeholders (they
// become $1, $2... on PostgreSQL); values are always bound, never spliced
// into the text. Every call throws DbError on failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace scores {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Raw bytes, bound as a BLOB / bytea.
struct Blob {
  std::string bytes;
};

using Value = std::variant<std::nullptr_t, int64_t, double, std::string, Blob>;

/// One row of a result: every column as text (blobs as their raw bytes), or
/// nothing for NULL.
struct Row {
  std::vector<std::optional<std::string>> cols;
  bool Null(size_t i) const { return !cols.at(i); }
  const std::string& Text(size_t i) const;
  int64_t Int(size_t i) const;
  double Real(size_t i) const;
};

enum class Dialect { Sqlite, Postgres };

class Db {
 public:
  virtual ~Db() = default;
  virtual Dialect Kind() const = 0;
  /// Runs one statement; the rows it returns (none for most writes).
  std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) { return Run(sql, params); }
  /// Rows changed by the last Query that wrote.
  virtual int64_t Changed() const = 0;
  /// A transaction for writing: SQLite takes the write lock at once
  /// (BEGIN IMMEDIATE), so two writers never deadlock on an upgrade.
  virtual void BeginWrite() = 0;
  virtual void BeginRead() = 0;
  void Commit() { Query("COMMIT"); }
  void Rollback() noexcept;

 protected:
  virtual std::vector<Row> Run(const std::string& sql, const std::vector<Value>& params) = 0;
};

/// Opens `target`: a postgresql:// or postgres:// URL, else a SQLite file
/// path (created when missing, WAL mode, synchronous=FULL).
std::unique_ptr<Db> OpenDb(const std::string& target);

/// Brings the schema to the newest version, one numbered migration at a
/// time, each in its own transaction; several processes may start at once.
/// Returns the version reached.
int Migrate(Db& db);

/// Rolls back unless committed: for the exits by exception.
class Transaction {
 public:
  Transaction(Db& db, bool write) : _db(db) { write ? db.BeginWrite() : db.BeginRead(); }
  ~Transaction() {
    if (!_done) _db.Rollback();
  }
  void Commit() {
    _db.Commit();
    _done = true;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Db& _db;
  bool _done = false;
};

}  // namespace scores
