// SPDX-License-Identifier: MIT
// The table of the best games and its file: a small versioned text file that
// is read strictly, so a damaged or foreign file is recognised as such and
// never mistaken for an empty table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int RECORDS_KEPT = 10;
constexpr int RECORDS_VERSION = 1;

struct GameRecord {
  int64_t score = 0;
  int32_t maxChain = 0;
  int64_t date = 0;      // calendar seconds (UTC) at the end of the game
  int32_t frames = 0;    // length of the game in frames (60 a second)
  std::string run;       // file name of the saved run holding the game, or "-"
};

struct RecordTable {
  std::vector<GameRecord> games;  // best first, at most RECORDS_KEPT
  int32_t bestChain = 0;          // the longest chain of any game, kept or not
};

// The file's text: a version line, the best chain, one line per game, an end
// line (so a file cut short anywhere fails to read).
std::string FormatRecords(const RecordTable& table);
// false with a reason for anything but a complete file of this version.
bool ParseRecords(const std::string& text, RecordTable& table, std::string& reason);
// Puts the game in its place (a tie goes below the older games) and raises the
// best chain; returns its rank from 0, or -1 when it did not enter the table.
int InsertRecord(RecordTable& table, const GameRecord& game);
// Puts every game of `from` that `into` does not hold yet in its place and
// keeps the longer best chain: what each copy of the game kept, together.
void MergeRecords(RecordTable& into, const RecordTable& from);
// Whether a run file name is one the game itself would make (no folders, no
// dots in front): names read from the file are used as paths.
bool IsRunName(const std::string& name);
