// The records and saved runs of one player, in the user data folder:
//   records.txt      the table (record_table.h), replaced atomically
//   runs/run-*.txt   saved runs in the replay tool's script format
// A file that cannot be read is moved aside, never overwritten; a folder that
// cannot be written leaves this run's records in memory. Each trouble is told
// once on stderr.
#pragma once

#include <string>
#include <vector>

#include "records/record_table.h"

constexpr int RUNS_KEPT = 10;  // the last runs kept, besides the best game's

struct RecordStore {
  std::string dir;        // the user data folder; empty: nowhere to keep files
  bool canSave = false;   // false: records and runs of this run stay in memory
  RecordTable table;
};

// Reads dir/records.txt. Missing: an empty table. Unreadable (damaged, cut
// short, newer, not permitted): kept aside as records.txt.unreadable-NOW and
// an empty table; when it cannot be kept aside nothing is ever saved over it.
// A folder that cannot be written is told at once. Without keepFiles the
// store only reads: nothing is moved, made or saved.
void OpenRecordStore(RecordStore& store, const std::string& dir, int64_t now, bool keepFiles = true);
// Writes the table; false (told once, then memory only) when it cannot.
bool SaveRecords(RecordStore& store);
// The file name a run started at calendar second `start` by process `pid` gets.
std::string RunName(int64_t start, int pid);
// Writes runs/NAME and drops the oldest runs beyond RUNS_KEPT, except the best
// game's run. false when it cannot (told once, like the records).
bool SaveRun(RecordStore& store, const std::string& name, const std::string& text);
// The path of a run the table names, or "" when there is none.
std::string RunPath(const RecordStore& store, const std::string& name);
// The best game's saved run in dir, or "" when none is kept (read only).
std::string BestRunPath(const std::string& dir);
// The saved runs, oldest first.
std::vector<std::string> ListRuns(const RecordStore& store);
