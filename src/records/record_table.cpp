// SPDX-License-Identifier: MIT
#include "records/record_table.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {

constexpr const char* MAGIC = "zumbo-records";
constexpr int32_t MAX_CHAIN = 1000;           // far beyond what a well can hold
// Upper bound on a score that ParseRecords accepts.
constexpr int64_t MAX_SCORE = INT64_C(1) << 53;

// Accepts an optional '-' followed only by digits, with no '+' and no spaces, at most 19
// characters including the sign. Overflow is checked before each step, and value is written only
// on success. "-" fails, and "9223372036854775808" fails at the overflow check.
bool ParseInt(const std::string& word, int64_t low, int64_t high, int64_t& value) {
  if (word.empty() || word.size() > 19) return false;
  size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    // Nineteen digits may still be more than 64 bits hold.
    const int digit = word[i] - '0';
    if (v > (INT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (word[0] == '-') v = -v;
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Splitting on any whitespace means repeated spaces or tabs between fields still read.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Every field must match. Merging uses this to recognise a game that another copy already wrote.
bool Same(const GameRecord& a, const GameRecord& b) {
  return a.score == b.score && a.maxChain == b.maxChain && a.date == b.date && a.frames == b.frames && a.run == b.run;
}

// A higher score wins, and a longer chain breaks a tie. Two games equal in both give false, which
// is what places a tie after the games already kept.
bool Better(const GameRecord& a, const GameRecord& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.maxChain > b.maxChain;
}

}  // namespace

// Only lowercase letters, digits, '-' and '.' are allowed, so no '/' can reach a path. The length
// is capped at 64.
bool IsRunName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// An empty run is written as "-", so each game line keeps six words as ParseRecords requires.
std::string FormatRecords(const RecordTable& table) {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "%s %d\nbest-chain %d\n", MAGIC, RECORDS_VERSION, table.bestChain);
  text += line;
  for (const GameRecord& game : table.games) {
    std::snprintf(line, sizeof line, "game %" PRId64 " %d %" PRId64 " %d %s\n", game.score, game.maxChain,
                  game.date, game.frames, game.run.empty() ? "-" : game.run.c_str());
    text += line;
  }
  text += "end\n";
  return text;
}

bool ParseRecords(const std::string& text, RecordTable& table, std::string& reason) {
  RecordTable read;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool ended = false;
  // Once reading has started, the reason names the line it failed on.
  auto fail = [&](const std::string& why) {
    reason = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + why : why;
    return false;
  };
  if (text.empty()) return fail("empty file");
  // A final line without its newline counts as a truncated file even if it reads "end".
  if (text.back() != '\n') return fail("cut short");
  while (std::getline(in, line)) {
    ++lineNo;
    // Any line after "end" fails, an empty one included, since an empty line is also rejected
    // below as a bad game line.
    if (ended) return fail("text after the end line");
    const std::vector<std::string> w = Words(line);
    int64_t a = 0, b = 0, c = 0, d = 0;
    if (lineNo == 1) {
      if (w.size() != 2 || w[0] != MAGIC || !ParseInt(w[1], 0, INT32_MAX, a)) return fail("not a records file");
      // A larger version is reported as newer. Any other mismatch is reported as unknown.
      if (a > RECORDS_VERSION) return fail("written by a newer version (" + w[1] + ")");
      if (a != RECORDS_VERSION) return fail("unknown version " + w[1]);
    } else if (lineNo == 2) {
      if (w.size() != 2 || w[0] != "best-chain" || !ParseInt(w[1], 0, MAX_CHAIN, a)) return fail("bad best chain");
      read.bestChain = static_cast<int32_t>(a);
    } else if (w.size() == 1 && w[0] == "end") {
      ended = true;
    } else {
      if (w.size() != 6 || w[0] != "game") return fail("bad game line");
      if (!ParseInt(w[1], 0, MAX_SCORE, a) || !ParseInt(w[2], 0, MAX_CHAIN, b) ||
          !ParseInt(w[3], 0, INT64_C(1) << 40, c) || !ParseInt(w[4], 0, INT32_MAX, d))
        return fail("bad number");
      if (w[5] != "-" && !IsRunName(w[5])) return fail("bad run name");
      if (static_cast<int>(read.games.size()) == RECORDS_KEPT) return fail("more than " + std::to_string(RECORDS_KEPT) + " games");
      GameRecord game{a, static_cast<int32_t>(b), c, static_cast<int32_t>(d), w[5] == "-" ? "" : w[5]};
      // Each game must be no better than the one before it. Ties pass, as InsertRecord leaves
      // them.
      if (!read.games.empty() && Better(game, read.games.back())) return fail("games out of order");
      if (game.maxChain > read.bestChain) return fail("a game's chain beyond the best chain");
      read.games.push_back(game);
    }
  }
  if (!ended) return fail("cut short");
  // The caller's table is replaced only on success, and a failed parse leaves it as it was.
  table = read;
  return true;
}

// The best chain rises even for a game that does not enter. The rank walks past every game at
// least as good: with scores 500, 300, 300 and a new 300 of equal chain, the rank is 3.
int InsertRecord(RecordTable& table, const GameRecord& game) {
  if (game.maxChain > table.bestChain) table.bestChain = game.maxChain;
  size_t rank = 0;
  while (rank < table.games.size() && !Better(game, table.games[rank])) ++rank;
  if (rank >= static_cast<size_t>(RECORDS_KEPT)) return -1;
  table.games.insert(table.games.begin() + static_cast<std::ptrdiff_t>(rank), game);
  // When the table was full, the game pushed to eleventh place is dropped.
  if (table.games.size() > static_cast<size_t>(RECORDS_KEPT)) table.games.resize(RECORDS_KEPT);
  return static_cast<int>(rank);
}

// Games already held by into keep their places, and duplicates are skipped, so merging the same
// table twice adds nothing.
void MergeRecords(RecordTable& into, const RecordTable& from) {
  for (const GameRecord& game : from.games) {
    bool held = false;
    for (const GameRecord& kept : into.games) held = held || Same(kept, game);
    if (!held) InsertRecord(into, game);
  }
  if (from.bestChain > into.bestChain) into.bestChain = from.bestChain;
}
