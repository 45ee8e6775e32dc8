// SPDX-License-Identifier: MIT
#include "store.h"

// The list is built once, on first call, as a function-local static. Versions must ascend, because
// MigrateStore runs in list order whatever comes after the highest applied version.
const std::vector<Migration>& Migrations() {
  // Append only: a migration that has run on some server's database is
  // never edited, a change is a new version.
  static const std::vector<Migration> migrations = {
      {1,
       "CREATE TABLE runs ("
       " id TEXT PRIMARY KEY,"
       " hash TEXT NOT NULL UNIQUE,"
       " name TEXT NOT NULL,"
       " score BIGINT NOT NULL,"
       " max_chain INTEGER NOT NULL,"
       " frames BIGINT NOT NULL,"
       " submitted_at BIGINT NOT NULL,"
       " run TEXT NOT NULL);"
       "CREATE INDEX runs_by_score ON runs (score DESC, submitted_at, id);"
       "CREATE INDEX runs_by_date ON runs (submitted_at)"},
  };
  return migrations;
}

// A second run with a stored hash inserts nothing and fails nothing, so the first submitter's row
// stays.
const char* const SQL_INSERT_RUN =
    "INSERT INTO runs (id, hash, name, score, max_chain, frames, submitted_at, run)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (hash) DO NOTHING";
const char* const SQL_RUN_BY_HASH =
    "SELECT id, name, score, max_chain, frames, submitted_at FROM runs WHERE hash = $1";
// The rank is this count plus 1, so equal scores share a rank.
const char* const SQL_RANK_OF = "SELECT COUNT(*) FROM runs WHERE score > $1";
// The order follows the runs_by_score index. The api passes INT64_MIN as since for the all-time
// table.
const char* const SQL_TOP =
    "SELECT id, name, score, max_chain, frames, submitted_at FROM runs WHERE submitted_at >= $1"
    " ORDER BY score DESC, submitted_at, id LIMIT $2";
const char* const SQL_RUN_TEXT = "SELECT run FROM runs WHERE id = $1";
const char* const SQL_COUNT = "SELECT COUNT(*) FROM runs";

// ROLLBACK's own error goes to a discarded string, so error still says what made ok false.
bool EndTransaction(bool ok, const ExecSql& exec, std::string& error) {
  if (ok) return exec("COMMIT", error);
  std::string ignored;
  exec("ROLLBACK", ignored);
  return false;
}

bool MigrateStore(const ExecSql& exec, const char* begin, const char* turns,
                  const std::function<bool(int64_t& version, std::string& error)>& applied,
                  const std::function<bool(int version, std::string& error)>& record, std::string& error) {
  // When begin fails, no transaction is open, so it returns without a rollback.
  if (!exec(begin, error)) return false;
  bool ok = (!turns || exec(turns, error)) &&
            exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
                 " applied_at BIGINT NOT NULL)",
                 error);
  int64_t have = 0;
  if (ok) ok = applied(have, error);
  // After any failure ok stays false and the rest of the loop does nothing. With have = 0,
  // migration 1 runs and then its version is recorded.
  for (const Migration& m : Migrations()) {
    if (!ok || m.version <= have) continue;
    ok = exec(m.sql, error) && record(m.version, error);
  }
  if (!ok) error = "cannot bring the database up to date: " + error;
  return EndTransaction(ok, exec, error);
}

// Rows must arrive best first. Scores 900, 900, 700 get ranks 1, 1, 3: a tie copies the rank above
// it, and the next score takes its position plus 1.
void RankRows(std::vector<ScoreRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score ? rows[i - 1].rank : static_cast<int64_t>(i) + 1;
  }
}

std::unique_ptr<Store> OpenStore(const std::string& dataDir, const std::string& url, std::string& error) {
  // An empty url selects SQLite; otherwise only the two PostgreSQL prefixes pass.
  if (url.empty()) return OpenSqliteStore(dataDir + "/zumbo.sqlite3", error);
  if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) {
    error = "--database takes a postgresql://... address";
    return nullptr;
  }
  return OpenPostgresStore(url, error);
}
