// SPDX-License-Identifier: MIT
// The records and runs of one run of the game, kept so that no frame waits
// for the disk. The frame side holds the table the title shows and posts each
// save to the writer thread (userdata/file_writer.h), whose own store merges
// with the file; the merged table, with whatever other copies kept meanwhile,
// comes back to the frame side once every save posted is done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "records/record_store.h"

struct KeptRecords;  // the writer's store, and what it hands back

struct RecordKeeper {
  RecordStore shown;         // the frame side's: what the title shows
  bool bestRunKept = false;  // the best game's run is there to watch
  std::shared_ptr<KeptRecords> kept;
  uint64_t posted = 0;       // saves posted so far
  uint64_t taken = 0;        // the save whose table was taken last
};

// Reads the table at once (the first frame shows it); with keepFiles, what
// saves killed midway left is taken away on the writer thread.
void OpenRecordKeeper(RecordKeeper& keeper, const std::string& dir, int64_t now, bool keepFiles);
// The text of a run as it stood when its save was posted, made on the writer
// thread: a long run's text is no frame's work.
using RunText = std::function<std::string()>;

// A game's end: the game goes into the shown table at once (its rank from 0,
// or -1 when it did not enter), and its save is posted, with its run when
// game.run names one.
int KeepGame(RecordKeeper& keeper, const GameRecord& game, const RunText& run);
// Posts the save of a run.
void KeepRun(RecordKeeper& keeper, const std::string& name, const RunText& run);
// Once every save posted is done: the table as saved takes the shown one's place.
void FollowRecordSaves(RecordKeeper& keeper);
