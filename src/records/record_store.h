// SPDX-License-Identifier: MIT
// The records and saved runs of one player, in the user data folder:
//   records.txt      the table (record_table.h), replaced atomically
//   runs/run-*.txt   saved runs in the replay tool's script format
// A file that cannot be read is moved aside, never overwritten; a folder that
// cannot be written leaves this run's records in memory. Each trouble is told
// once on stderr. Copies of the game running side by side each keep their
// games: every save merges with the file under the folder's lock. The saves
// are plain calls; record_keeper.h makes them on the writer thread.
#pragma once

#include <string>
#include <vector>

#include "records/record_table.h"

constexpr int RUNS_KEPT = 10;  // the last runs kept, besides the best game's

struct RecordStore {
  std::string dir;          // the user data folder; empty: nowhere to keep files
  bool canSave = false;     // false: records and runs of this run stay in memory
  bool canSaveRuns = true;  // false: games are kept without their runs
  RecordTable table;        // the file's table as last read or written, with this run's games
};

// Reads dir/records.txt. Missing: an empty table. Unreadable (damaged, cut
// short, newer, not permitted): kept aside as records.txt.unreadable-NOW and
// an empty table; when it cannot be kept aside nothing is ever saved over it.
// A folder that cannot be written is told at once. Without keepFiles the
// store only reads: nothing is moved, made or saved.
void OpenRecordStore(RecordStore& store, const std::string& dir, int64_t now, bool keepFiles = true);
// Takes away what saves killed midway left in the folder and in runs/.
void RemoveLeftovers(const RecordStore& store);
// Merges the table with the file's as it is now (games other copies kept
// meanwhile), writes the result and holds it; false (told once, then memory
// only) when it cannot.
bool SaveRecords(RecordStore& store);
// A game's end, in one hold of the folder: its run (game.run names it, "" for
// none) and the table with the game. A run that cannot be saved leaves the
// game in the table without one. False when the table was not saved.
bool SaveGame(RecordStore& store, GameRecord game, const std::string& runText);
// The file name a run started at calendar second `start` by process `pid` gets.
std::string RunName(int64_t start, int pid);
// Writes runs/NAME and drops the oldest runs beyond RUNS_KEPT, except the best
// game's run. false when it cannot (told once; the records are saved on).
bool SaveRun(RecordStore& store, const std::string& name, const std::string& text);
// The path of a run the table names, or "" when there is none.
std::string RunPath(const RecordStore& store, const std::string& name);
// The best game's saved run in dir, or "" when none is kept (read only).
std::string BestRunPath(const std::string& dir);
// The saved runs, oldest first.
std::vector<std::string> ListRuns(const RecordStore& store);
