// SPDX-License-Identifier: MIT
// The shared store: PostgreSQL through libpq, a few connections lent to the
// request threads, every statement with its values as parameters. Servers
// sharing the database keep nothing of their own: all they know is in it.
#include <libpq-fe.h>

#include <cstdlib>

#include "connection_pool.h"
#include "store.h"

namespace {

// Open makes exactly this many connections, one after another, and fails as a whole if any one of
// them cannot be made. They are lent out through pool_ and closed together by the destructor.
constexpr int CONNECTIONS = 8;

// Owns one PGresult and clears it when it leaves scope, so every early return still frees it.
// Copying is deleted so that no two Results clear the same pointer. Ok accepts both command and
// row results, so one check serves INSERT and SELECT alike.
struct Result {
  explicit Result(PGresult* r) : r(r) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  bool Ok() const {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  // Results come back in text form, so numbers are parsed from decimal text. A NULL reads as an
  // empty string and gives 0.
  int64_t Int(int row, int column) const { return std::strtoll(PQgetvalue(r, row, column), nullptr, 10); }
  std::string Text(int row, int column) const {
    // The length comes from libpq rather than from a search for a terminator.
    return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
  }
  PGresult* r;
};

// Runs one statement with its parameters as text.
PGresult* Run(PGconn* db, const char* sql, const std::vector<std::string>& params) {
  // values point into the strings of params, which stay alive until PQexecParams returns.
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& p : params) {
    values.push_back(p.c_str());
    lengths.push_back(static_cast<int>(p.size()));
  }
  // With no types, the server infers each parameter's type from the statement. With no formats,
  // every value is sent as text. The final 0 asks for text results, which is what Result::Int
  // parses.
  return PQexecParams(db, sql, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(), nullptr, 0);
}

// For statements without parameters or rows, such as BEGIN. libpq messages end in newlines, which
// are trimmed for one-line errors.
bool Exec(PGconn* db, const char* sql, std::string& error) {
  Result r(PQexec(db, sql));
  if (r.Ok()) return true;
  error = PQerrorMessage(db);
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return false;
}

std::string ErrorOf(PGconn* db) {
  std::string error = PQerrorMessage(db);
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return error;
}

// Columns are read by position (id, name, score, maxChain, frames, date), so every query whose
// rows pass through here must select them in that order.
void ReadRow(const Result& r, int i, ScoreRow& row) {
  row.id = r.Text(i, 0);
  row.name = r.Text(i, 1);
  row.score = r.Int(i, 2);
  row.maxChain = static_cast<int32_t>(r.Int(i, 3));
  row.frames = r.Int(i, 4);
  row.date = r.Int(i, 5);
}

class PostgresStore : public Store {
 public:
  // Every connection added to the pool is closed here, including those Open added before it failed
  // later.
  ~PostgresStore() override {
    for (PGconn* db : pool_.All()) PQfinish(db);
  }

  // Migration runs once, on the first connection, before the other connections are opened. A
  // failed migration therefore stops with one connection made.
  bool Open(const std::string& url, std::string& error) {
    for (int i = 0; i < CONNECTIONS; ++i) {
      PGconn* db = PQconnectdb(url.c_str());
      if (PQstatus(db) != CONNECTION_OK) {
        error = "cannot connect to the database: " + ErrorOf(db);
        PQfinish(db);
        return false;
      }
      pool_.Add(db);
      PQsetNoticeProcessor(db, [](void*, const char*) {}, nullptr);  // "already exists, skipping" is no news
      if (i == 0 && !Migrate(db, error)) return false;
    }
    return true;
  }

  // One transaction on one leased connection: insert, read the stored row back by hash, then look
  // up its rank. If the insert reports no row added, created is false, and the row read back is
  // the one already stored under that hash.
  bool Insert(const NewRun& run, ScoreRow& row, bool& created, std::string& error) override {
    Lease lease(pool_);
    PGconn* db = lease.db;
    if (!Exec(db, "BEGIN", error)) return false;
    bool ok = false;
    {
      Result insert(Run(db, SQL_INSERT_RUN,
                        {run.id, run.hash, run.name, std::to_string(run.score), std::to_string(run.maxChain),
                         std::to_string(run.frames), std::to_string(run.date), run.runText}));
      if (insert.Ok()) {
        created = std::string(PQcmdTuples(insert.r)) == "1";
        Result stored(Run(db, SQL_RUN_BY_HASH, {run.hash}));
        if (stored.Ok() && PQntuples(stored.r) == 1) {
          ReadRow(stored, 0, row);
          Result rank(Run(db, SQL_RANK_OF, {std::to_string(row.score)}));
          if (rank.Ok() && PQntuples(rank.r) == 1) {
            // The query's count plus one: a count of 3 gives rank 4.
            row.rank = rank.Int(0, 0) + 1;
            ok = true;
          }
        }
      }
      // The inner block clears every Result before the transaction is ended on the same
      // connection.
      if (!ok) error = ErrorOf(db);
    }
    // EndTransaction receives ok and an executor bound to this same connection, so the transaction
    // ends where it began.
    return EndTransaction(ok, Executor(db), error);
  }

  bool Top(int limit, int64_t since, std::vector<ScoreRow>& rows, std::string& error) override {
    Lease lease(pool_);
    Result r(Run(lease.db, SQL_TOP, {std::to_string(since), std::to_string(limit)}));
    if (!r.Ok()) {
      error = ErrorOf(lease.db);
      return false;
    }
    // The vector is sized once, then each row is filled in place.
    rows.assign(static_cast<size_t>(PQntuples(r.r)), ScoreRow{});
    for (int i = 0; i < PQntuples(r.r); ++i) ReadRow(r, i, rows[static_cast<size_t>(i)]);
    RankRows(rows);
    return true;
  }

  bool RunText(const std::string& id, bool& found, std::string& text, std::string& error) override {
    Lease lease(pool_);
    Result r(Run(lease.db, SQL_RUN_TEXT, {id}));
    if (!r.Ok()) {
      error = ErrorOf(lease.db);
      return false;
    }
    // found is true only for exactly one row. Zero rows is not an error.
    found = PQntuples(r.r) == 1;
    if (found) text = r.Text(0, 0);
    return true;
  }

  bool CountRuns(int64_t& count, std::string& error) override {
    Lease lease(pool_);
    Result r(PQexec(lease.db, SQL_COUNT));
    if (!r.Ok() || PQntuples(r.r) != 1) {
      error = ErrorOf(lease.db);
      return false;
    }
    count = r.Int(0, 0);
    return true;
  }

  const char* Kind() const override { return "postgresql"; }

 private:
  // A connection lent to one request for one operation; one the database
  // dropped (a restart) is connected again on the way in.
  struct Lease : ConnectionPool<PGconn*>::Lease {
    // PQreset reconnects with the original parameters. If that fails too, the lease is still
    // handed on, and the first statement reports the connection's error.
    explicit Lease(ConnectionPool<PGconn*>& pool) : ConnectionPool<PGconn*>::Lease(pool) {
      if (PQstatus(db) != CONNECTION_OK) PQreset(db);
    }
  };

  // Wraps Exec, bound to one connection, as an ExecSql, so shared code can run statements without
  // knowing the backend.
  static ExecSql Executor(PGconn* db) {
    return [db](const char* sql, std::string& error) { return Exec(db, sql, error); };
  }

  static bool Migrate(PGconn* db, std::string& error) {
    // COALESCE makes an empty migrations table read as version 0.
    const auto applied = [db](int64_t& version, std::string& error) {
      Result r(PQexec(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
      if (!r.Ok() || PQntuples(r.r) != 1) {
        error = ErrorOf(db);
        return false;
      }
      version = r.Int(0, 0);
      return true;
    };
    const auto record = [db](int version, std::string& error) {
      Result r(Run(db,
                   "INSERT INTO schema_migrations (version, applied_at)"
                   " VALUES ($1, EXTRACT(EPOCH FROM now())::BIGINT)",
                   {std::to_string(version)}));
      if (r.Ok()) return true;
      error = ErrorOf(db);
      return false;
    };
    // The advisory lock: servers starting together on one database take turns.
    return MigrateStore(Executor(db), "BEGIN", "SELECT pg_advisory_xact_lock(7262333)", applied, record, error);
  }

  ConnectionPool<PGconn*> pool_;
};

}  // namespace

// On failure the half-opened store is destroyed, which closes any connections it had made, and
// nullptr is returned with the error.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string& error) {
  auto store = std::make_unique<PostgresStore>();
  if (!store->Open(url, error)) return nullptr;
  return store;
}
