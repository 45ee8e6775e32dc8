// SPDX-License-Identifier: MIT
// The embedded store: one SQLite file, write-ahead log (readers never wait
// for the writer), a busy timeout for writers that meet, a few connections
// lent to the request threads.
#include <sqlite3.h>

#include "connection_pool.h"
#include "store.h"

namespace {

constexpr int CONNECTIONS = 8;
// A connection that meets a lock retries for up to 5000 ms before its statement fails.
constexpr int BUSY_TIMEOUT_MS = 5000;

// $N as SQLite writes it: ?N.
std::string ForSqlite(const char* sql) {
  std::string out(sql);
  for (char& c : out) if (c == '$') c = '?';
  return out;
}

class Statement {
 public:
  // A failed prepare leaves ok_ false and stmt_ null. Later Binds are skipped, and Step returns
  // SQLITE_ERROR, so Error() reports the prepare failure.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    const std::string text = ForSqlite(sql);
    ok_ = sqlite3_prepare_v2(db, text.c_str(), -1, &stmt_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, int64_t v) {
    // ok_ is sticky: after one failed bind, the rest are skipped and Step fails. This lets Bind
    // calls be chained without checks.
    ok_ = ok_ && sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go before Step.
    ok_ = ok_ && sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // Meaningful only after Step returned SQLITE_ROW.
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives an empty string. The length is taken after sqlite3_column_text, so it
    // counts the text form.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// sqlite3_exec runs every statement in a ';'-separated text. Its own message is preferred, then
// freed with sqlite3_free.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

void ReadRow(Statement& s, ScoreRow& row) {
  row.id = s.Text(0);
  row.name = s.Text(1);
  row.score = s.Int(2);
  row.maxChain = static_cast<int32_t>(s.Int(3));
  row.frames = s.Int(4);
  row.date = s.Int(5);
}

class SqliteStore : public Store {
 public:
  ~SqliteStore() override {
    for (sqlite3* db : pool_.All()) sqlite3_close(db);
  }

  bool Open(const std::string& path, std::string& error) {
    for (int i = 0; i < CONNECTIONS; ++i) {
      sqlite3* db = nullptr;
      // NOMUTEX is possible because a leased connection is used by one thread at a time.
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK) {
        // A failed open may still return a handle, which must be closed. A null handle means
        // SQLite could not allocate one.
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
      }
      pool_.Add(db);
      sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
      // synchronous and foreign_keys are per-connection settings, so every connection sets them.
      // WAL is recorded in the file itself.
      if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", error)) return false;
      if (i == 0 && !Migrate(db, error)) return false;
    }
    return true;
  }

  bool Insert(const NewRun& run, ScoreRow& row, bool& created, std::string& error) override {
    Lease lease(pool_);
    sqlite3* db = lease.db;
    // IMMEDIATE takes the write lock at once, so the insert, read-back and rank all see one state.
    // A second writer waits under the busy timeout.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    bool ok = false;
    {
      Statement insert(db, SQL_INSERT_RUN);
      insert.Bind(1, run.id).Bind(2, run.hash).Bind(3, run.name).Bind(4, run.score).Bind(5, run.maxChain);
      insert.Bind(6, run.frames).Bind(7, run.date).Bind(8, run.runText);
      if (insert.Step() == SQLITE_DONE) {
        // Counts the rows changed by the last statement on this connection. 0 means the hash was
        // already stored.
        created = sqlite3_changes(db) == 1;
        Statement stored(db, SQL_RUN_BY_HASH);
        // Each failing step records its own statement's message, so error names the step that
        // failed.
        if (stored.Bind(1, run.hash).Step() == SQLITE_ROW) {
          ReadRow(stored, row);
          Statement rank(db, SQL_RANK_OF);
          if (rank.Bind(1, row.score).Step() == SQLITE_ROW) {
            row.rank = rank.Int(0) + 1;
            ok = true;
          } else {
            error = rank.Error();
          }
        } else {
          error = stored.Error();
        }
      } else {
        error = insert.Error();
      }
    }
    return EndTransaction(ok, Executor(db), error);
  }

  bool Top(int limit, int64_t since, std::vector<ScoreRow>& rows, std::string& error) override {
    Lease lease(pool_);
    Statement s(lease.db, SQL_TOP);
    s.Bind(1, since).Bind(2, limit);
    rows.clear();
    int rc;
    // Ends at SQLITE_DONE or at an error. Rows read before an error stay in rows, but false is
    // returned.
    while ((rc = s.Step()) == SQLITE_ROW) {
      rows.emplace_back();
      ReadRow(s, rows.back());
    }
    if (rc != SQLITE_DONE) {
      error = s.Error();
      return false;
    }
    RankRows(rows);
    return true;
  }

  bool RunText(const std::string& id, bool& found, std::string& text, std::string& error) override {
    Lease lease(pool_);
    Statement s(lease.db, SQL_RUN_TEXT);
    const int rc = s.Bind(1, id).Step();
    found = rc == SQLITE_ROW;
    // The text is copied while the statement still sits on the row.
    if (found) text = s.Text(0);
    // SQLITE_DONE means no such run: found stays false, and the call still succeeds.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      error = s.Error();
      return false;
    }
    return true;
  }

  bool CountRuns(int64_t& count, std::string& error) override {
    Lease lease(pool_);
    Statement s(lease.db, SQL_COUNT);
    if (s.Step() != SQLITE_ROW) {
      error = s.Error();
      return false;
    }
    count = s.Int(0);
    return true;
  }

  const char* Kind() const override { return "sqlite"; }

 private:
  using Lease = ConnectionPool<sqlite3*>::Lease;

  static ExecSql Executor(sqlite3* db) {
    return [db](const char* sql, std::string& error) { return Exec(db, sql, error); };
  }

  static bool Migrate(sqlite3* db, std::string& error) {
    const auto applied = [db](int64_t& version, std::string& error) {
      Statement s(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
      if (s.Step() != SQLITE_ROW) {
        error = s.Error();
        return false;
      }
      version = s.Int(0);
      return true;
    };
    const auto record = [db](int version, std::string& error) {
      Statement s(db, "INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%s','now'))");
      if (s.Bind(1, version).Step() == SQLITE_DONE) return true;
      error = s.Error();
      return false;
    };
    // BEGIN IMMEDIATE: two servers starting on one file migrate one after the other.
    return MigrateStore(Executor(db), "BEGIN IMMEDIATE", nullptr, applied, record, error);
  }

  ConnectionPool<sqlite3*> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
  auto store = std::make_unique<SqliteStore>();
  if (!store->Open(path, error)) return nullptr;
  return store;
}
