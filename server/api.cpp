// SPDX-License-Identifier: MIT
#include "api.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "rate_limit.h"
#include "store.h"
#include "submission.h"
#include "verifier_pool.h"

namespace {

using nlohmann::json;

constexpr int SCORES_DEFAULT = 10;
constexpr int SCORES_MAX = 100;
constexpr int64_t WEEK_SECONDS = 7 * 24 * 60 * 60;
constexpr int BUSY_RETRY_SECONDS = 5;
// A table answer is served again for this long, unless a run is stored here
// meanwhile; runs stored by another server sharing the database show within it.
constexpr auto TABLE_FRESH_FOR = std::chrono::seconds(1);

// The score tables as last answered, by query: one database read a second at
// most for a table everyone is asking for.
class TableCache {
 public:
  // true with the answer when it is fresh, or when it is stale and another
  // request is already reading its successor (one reader at a time, never a
  // crowd of them when an answer everyone asks for grows old).
  bool Find(const std::string& key, std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    Entry& entry = it->second;
    if (std::chrono::steady_clock::now() - entry.made > TABLE_FRESH_FOR) {
      if (!entry.reading) {
        entry.reading = true;  // this caller reads the table; the others keep the old answer meanwhile
        return false;
      }
    }
    body = entry.body;
    return true;
  }
  void Keep(const std::string& key, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{std::chrono::steady_clock::now(), body, false};
  }
  // A reader that failed lets the next caller try.
  void Abandon(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(key);
    if (it != entries_.end()) it->second.reading = false;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    std::chrono::steady_clock::time_point made;
    std::string body;
    bool reading = false;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // at most 200 keys: limit 1 to 100, two periods
};

void Send(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // An invalid byte in stored text (there is none: names are checked) would be replaced, never thrown on.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& message) { Send(res, status, {{"error", message}}); }

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string IsoDate(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The submitter's address: the peer's, or behind a proxy the last address
// the proxy added to X-Forwarded-For (the ones before it are the client's word).
std::string ClientAddress(const httplib::Request& req, bool trustProxy) {
  if (trustProxy && req.has_header("X-Forwarded-For")) {
    std::string chain = req.get_header_value("X-Forwarded-For");
    const size_t comma = chain.rfind(',');
    std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    const size_t start = last.find_first_not_of(' ');
    return start == std::string::npos ? req.remote_addr : last.substr(start);
  }
  return req.remote_addr;
}

bool SmallNumber(const std::string& text, int min, int max, int& out) {
  if (text.empty() || text.size() > 6) return false;
  out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= min && out <= max;
}

std::string ErrorMessage(int status) {
  switch (status) {
    case 404: return "no such resource";
    case 405: return "method not allowed";
    case 413: return "the request is larger than " + std::to_string(SUBMISSION_MAX_BYTES >> 20) + " MiB";
    case 414: return "the address is too long";
    default: return "bad request (HTTP " + std::to_string(status) + ")";
  }
}

void PostRun(Api& api, TableCache& tables, const httplib::Request& req, httplib::Response& res) {
  int retryAfter = 0;
  if (!api.limiter->Take(ClientAddress(req, api.trustProxy), retryAfter)) {
    res.set_header("Retry-After", std::to_string(retryAfter));
    Fail(res, 429, "too many submissions from this address; try again in " + std::to_string(retryAfter) + " s");
    return;
  }
  Submission submission;
  std::string error;
  if (!ParseSubmission(req.body, submission, error)) {
    Fail(res, req.body.size() > SUBMISSION_MAX_BYTES ? 413 : 400, error);
    return;
  }
  auto promise = std::make_shared<std::promise<VerifyResult>>();
  std::future<VerifyResult> future = promise->get_future();
  if (!api.pool->Submit(submission.runText, [promise](const VerifyResult& r) { promise->set_value(r); })) {
    res.set_header("Retry-After", std::to_string(BUSY_RETRY_SECONDS));
    Fail(res, 503, "the server is verifying as many runs as it can; try again shortly");
    return;
  }
  const VerifyResult result = future.get();
  if (!result.ok) {
    Fail(res, 500, "the run could not be verified: " + result.error);
    return;
  }
  if (result.verdict.games == 0) {
    Fail(res, 422, "the run holds no finished game: no game in it reached game over");
    return;
  }
  NewRun run;
  run.id = RunId(submission.hash);
  run.hash = submission.hash;
  run.name = submission.name;
  run.runText = submission.runText;
  run.score = result.verdict.score;
  run.maxChain = result.verdict.maxChain;
  run.frames = result.verdict.frames;
  run.date = Now();
  ScoreRow row;
  bool created = false;
  if (!api.store->Insert(run, row, created, error)) {
    Fail(res, 500, "the run could not be stored");
    std::fprintf(stderr, "zumbo-server: storing a run: %s\n", error.c_str());
    return;
  }
  if (created) tables.Forget();
  Send(res, created ? 201 : 200,
       {{"id", row.id}, {"score", row.score}, {"maxChain", row.maxChain}, {"frames", row.frames}, {"rank", row.rank}});
}

void GetScores(Api& api, TableCache& tables, const httplib::Request& req, httplib::Response& res) {
  int limit = SCORES_DEFAULT;
  if (req.has_param("limit") && !SmallNumber(req.get_param_value("limit"), 1, SCORES_MAX, limit)) {
    Fail(res, 400, "limit takes 1 to " + std::to_string(SCORES_MAX));
    return;
  }
  const std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
  if (period != "all" && period != "week") {
    Fail(res, 400, "period is all or week");
    return;
  }
  const std::string key = std::to_string(limit) + period;
  std::string body;
  if (tables.Find(key, body)) {
    res.set_content(body, "application/json");
    return;
  }
  std::vector<ScoreRow> rows;
  std::string error;
  if (!api.store->Top(limit, period == "week" ? Now() - WEEK_SECONDS : INT64_MIN, rows, error)) {
    tables.Abandon(key);
    std::fprintf(stderr, "zumbo-server: reading the scores: %s\n", error.c_str());
    Fail(res, 500, "the scores cannot be read");
    return;
  }
  json scores = json::array();
  for (const ScoreRow& r : rows) {
    scores.push_back({{"rank", r.rank}, {"id", r.id}, {"name", r.name}, {"score", r.score},
                      {"maxChain", r.maxChain}, {"frames", r.frames}, {"date", IsoDate(r.date)}});
  }
  Send(res, 200, {{"period", period}, {"scores", scores}});
  tables.Keep(key, res.body);
}

void GetRun(Api& api, const httplib::Request& req, httplib::Response& res) {
  const std::string id = req.matches[1];
  bool found = false;
  std::string text, error;
  if (!LooksLikeRunId(id)) {
    Fail(res, 404, "no such run");
    return;
  }
  if (!api.store->RunText(id, found, text, error)) {
    std::fprintf(stderr, "zumbo-server: reading a run: %s\n", error.c_str());
    Fail(res, 500, "the run cannot be read");
    return;
  }
  if (!found) {
    Fail(res, 404, "no such run");
    return;
  }
  res.set_content(text, "text/plain; charset=utf-8");
}

void GetHealth(Api& api, httplib::Response& res) {
  int64_t runs = 0;
  std::string error;
  if (!api.store->CountRuns(runs, error)) {
    std::fprintf(stderr, "zumbo-server: health: %s\n", error.c_str());
    Fail(res, 503, "the database does not answer");
    return;
  }
  Send(res, 200,
       {{"status", "ok"}, {"database", api.store->Kind()}, {"runs", runs}, {"workers", api.pool->Workers()},
        {"maxFrames", RUN_MAX_FRAMES}});
}

}  // namespace

void AddApiRoutes(httplib::Server& server, Api& api) {
  server.set_payload_max_length(SUBMISSION_MAX_BYTES);
  // A client asking for the table again and again keeps its connection, and
  // an answer's header and body leave at once (with Nagle's wait the body
  // sat 40 ms for the client's delayed acknowledgement).
  server.set_keep_alive_max_count(1000);
  server.set_tcp_nodelay(true);
  auto tables = std::make_shared<TableCache>();
  server.Post("/api/runs", [&api, tables](const httplib::Request& req, httplib::Response& res) {
    PostRun(api, *tables, req, res);
  });
  server.Get("/api/scores", [&api, tables](const httplib::Request& req, httplib::Response& res) {
    GetScores(api, *tables, req, res);
  });
  server.Get(R"(/api/runs/([^/]+))",
             [&api](const httplib::Request& req, httplib::Response& res) { GetRun(api, req, res); });
  server.Get("/api/health", [&api](const httplib::Request&, httplib::Response& res) { GetHealth(api, res); });
  // What the routes do not answer themselves (no route, a body past the
  // limit, a bad request line) still answers in JSON under /api/.
  const httplib::Server::HandlerWithResponse errors = [](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty() || req.path.rfind("/api/", 0) != 0) return httplib::Server::HandlerResponse::Unhandled;
    Fail(res, res.status, ErrorMessage(res.status));
    return httplib::Server::HandlerResponse::Handled;
  };
  server.set_error_handler(errors);
  // Anyone's page may read the tables and the runs (a link's page may be on another host).
  server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "GET" && req.path.rfind("/api/", 0) == 0) res.set_header("Access-Control-Allow-Origin", "*");
  });
}
