// SPDX-License-Identifier: MIT
// Where verified runs are kept: SQLite (one file in the data folder, the
// default) or PostgreSQL (shared by several servers). One schema, written once
// (store.cpp), brought up to date by numbered migrations when a store
// opens; every statement takes its values as parameters, never as SQL text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct NewRun {
  std::string id, hash, name, runText;
  int64_t score = 0;
  int32_t maxChain = 0;
  int64_t frames = 0;
  int64_t date = 0;  // seconds since 1970, the server's clock at submission
};

struct ScoreRow {
  int64_t rank = 0;  // 1 + the runs of the same table with a higher score
  std::string id, name;
  int64_t score = 0;
  int32_t maxChain = 0;
  int64_t frames = 0;
  int64_t date = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // Stores the run unless a run of the same hash is stored; row is then the
  // stored one (its id, name and date are the first submitter's), with its
  // all-time rank. One transaction.
  virtual bool Insert(const NewRun& run, ScoreRow& row, bool& created, std::string& error) = 0;
  // The best `limit` runs submitted at `since` or later, best first (equal
  // scores: the earlier first).
  virtual bool Top(int limit, int64_t since, std::vector<ScoreRow>& rows, std::string& error) = 0;
  virtual bool RunText(const std::string& id, bool& found, std::string& text, std::string& error) = 0;
  virtual bool CountRuns(int64_t& count, std::string& error) = 0;
  virtual const char* Kind() const = 0;
};

// SQLite in dataDir/zumbo.sqlite3 when url is empty, else PostgreSQL at url
// (postgresql://... or postgres://...). nullptr with error when it cannot open
// or migrate.
std::unique_ptr<Store> OpenStore(const std::string& dataDir, const std::string& url, std::string& error);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string& error);

// --- Shared by both (store.cpp) ---

struct Migration {
  int version;
  const char* sql;  // statements separated by ';', valid in both databases
};
const std::vector<Migration>& Migrations();

// Statements with $1, $2, ... parameters (SQLite reads them as ?1, ?2, ...).
extern const char* const SQL_INSERT_RUN;    // id, hash, name, score, max_chain, frames, date, run
extern const char* const SQL_RUN_BY_HASH;   // hash -> id, name, score, max_chain, frames, date
extern const char* const SQL_RANK_OF;       // score -> runs with a higher one
extern const char* const SQL_TOP;           // since, limit -> id, name, score, max_chain, frames, date
extern const char* const SQL_RUN_TEXT;      // id -> run
extern const char* const SQL_COUNT;

// A statement run for its effect on one connection; error says why not.
using ExecSql = std::function<bool(const char* sql, std::string& error)>;

// Ends a transaction: COMMIT when ok, else ROLLBACK (whose own failure is no
// news beside the one that caused it) and false.
bool EndTransaction(bool ok, const ExecSql& exec, std::string& error);

// Brings a database up to date in one transaction begun by `begin`: `turns`
// (when not null) makes servers starting together on one database take
// turns, the table of applied versions is made if missing, and each
// migration past the highest applied (`applied`) runs and is recorded
// (`record`).
bool MigrateStore(const ExecSql& exec, const char* begin, const char* turns,
                  const std::function<bool(int64_t& version, std::string& error)>& applied,
                  const std::function<bool(int version, std::string& error)>& record, std::string& error);

// Ranks rows that arrive best first: equal scores share a rank.
void RankRows(std::vector<ScoreRow>& rows);
