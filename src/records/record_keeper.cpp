// SPDX-License-Identifier: MIT
#include "records/record_keeper.h"

#include <unistd.h>

#include <mutex>

#include "userdata/file_writer.h"

// Shared through a shared_ptr by the keeper and every posted task, so it lives until the last
// pending save ends; the mutex covers only the fields handed back, never the store.
struct KeptRecords {
  RecordStore store;  // the writer thread's alone
  std::mutex mutex;   // guards what follows, the frame side's view of it
  uint64_t done = 0;  // the last save finished
  RecordTable table;
  bool canSave = false;
  bool bestRunKept = false;
};

namespace {

// Runs on the writer thread after each posted save. The best run's file is checked before the lock
// is taken, so the frame side never waits on that disk access. It then publishes copies of the
// merged table tagged with the save number.
void HandBack(KeptRecords& kept, uint64_t save) {
  const RecordStore& store = kept.store;
  const std::string best = store.table.games.empty() ? "" : RunPath(store, store.table.games[0].run);
  const bool bestRunKept = !best.empty() && access(best.c_str(), R_OK) == 0;
  std::lock_guard<std::mutex> hold(kept.mutex);
  kept.done = save;
  kept.table = store.table;
  kept.canSave = store.canSave;
  kept.bestRunKept = bestRunKept;
}

}  // namespace

void OpenRecordKeeper(RecordKeeper& keeper, const std::string& dir, int64_t now, bool keepFiles) {
  // Resetting clears posted and taken to 0, so the first save is numbered 1.
  keeper = RecordKeeper{};
  OpenRecordStore(keeper.shown, dir, now, keepFiles);
  keeper.bestRunKept = !BestRunPath(dir).empty();
  keeper.kept = std::make_shared<KeptRecords>();
  keeper.kept->store = keeper.shown;
  if (!keeper.shown.canSave) return;
  std::shared_ptr<KeptRecords> kept = keeper.kept;
  // The task captures the shared_ptr rather than the keeper, so the store outlives a keeper that
  // is reset or destroyed while the task waits.
  PostFileWrite([kept] { RemoveLeftovers(kept->store); });
}

int KeepGame(RecordKeeper& keeper, const GameRecord& game, const RunText& run) {
  const int rank = InsertRecord(keeper.shown.table, game);
  if (!keeper.shown.canSave) return rank;
  // Pre-increment means save numbers start at 1, so done's initial 0 never matches a posted save.
  const uint64_t save = ++keeper.posted;
  std::shared_ptr<KeptRecords> kept = keeper.kept;
  PostFileWrite([kept, game, run, save] {
    // The run text is built here on the writer thread, and only when the game names a run.
    SaveGame(kept->store, game, game.run.empty() ? std::string() : run());
    HandBack(*kept, save);
  });
  return rank;
}

void KeepRun(RecordKeeper& keeper, const std::string& name, const RunText& run) {
  if (!keeper.shown.canSave) return;
  const uint64_t save = ++keeper.posted;
  std::shared_ptr<KeptRecords> kept = keeper.kept;
  PostFileWrite([kept, name, run, save] {
    SaveRun(kept->store, name, run());
    HandBack(*kept, save);
  });
}

void FollowRecordSaves(RecordKeeper& keeper) {
  // Nothing has been posted since the last take, so the lock is skipped.
  if (keeper.taken == keeper.posted) return;
  KeptRecords& kept = *keeper.kept;
  std::lock_guard<std::mutex> hold(kept.mutex);
  // Only the last posted save's table is taken. With posted 3 and done 2, save 2's table lacks the
  // game that save 3 carries and that shown already holds, so taking it would drop that game from
  // view.
  if (kept.done != keeper.posted) return;
  keeper.taken = kept.done;
  keeper.shown.table = kept.table;
  keeper.shown.canSave = kept.canSave;
  keeper.bestRunKept = kept.bestRunKept;
}
