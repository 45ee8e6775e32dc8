// SPDX-License-Identifier: MIT
#include "records/record_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "userdata/folder_lock.h"
#include "userdata/user_files.h"

namespace {

constexpr size_t RECORDS_MAX_BYTES = 64 * 1024;

std::string RecordsPath(const RecordStore& store) { return store.dir + "/records.txt"; }
std::string RunsDir(const RecordStore& store) { return store.dir + "/runs"; }

void CannotSave(RecordStore& store, const std::string& why) {
  if (store.canSave) {
    std::fprintf(stderr, "zumbo: records are kept for this run only: %s\n", why.c_str());
  }
  store.canSave = false;
}

void CannotSaveRuns(RecordStore& store, const std::string& why) {
  if (store.canSaveRuns) {
    std::fprintf(stderr, "zumbo: saved runs are not kept for this run: %s\n", why.c_str());
  }
  store.canSaveRuns = false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Moves the unreadable file to a name of its own; false when it stays where it is.
bool KeepAside(const std::string& path, int64_t now, std::string& aside) {
  char suffix[48];
  for (int n = 0; n < 100; ++n) {
    if (n == 0)
      std::snprintf(suffix, sizeof suffix, ".unreadable-%" PRId64, now);
    else
      std::snprintf(suffix, sizeof suffix, ".unreadable-%" PRId64 "-%d", now, n);
    aside = path + suffix;
    if (Exists(aside)) continue;
    return std::rename(path.c_str(), aside.c_str()) == 0;
  }
  return false;
}

bool IsSavedRun(const std::string& name) {
  return name.size() > 8 && name.compare(0, 4, "run-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
         IsRunName(name);
}

// Reads the table file. Unreadable: kept aside (and told) when `now` is given
// and the file can be moved; false when it is still in the way.
bool ReadTable(const std::string& path, RecordTable& table, const int64_t* now) {
  table = RecordTable{};
  std::string text, reason;
  switch (ReadSmallFile(path, RECORDS_MAX_BYTES, text, reason)) {
    case ReadStatus::Missing:
      return true;
    case ReadStatus::Ok:
      if (ParseRecords(text, table, reason)) return true;
      break;
    case ReadStatus::TooLarge:
    case ReadStatus::Failed:
      break;
  }
  table = RecordTable{};
  std::string aside;
  if (now && KeepAside(path, *now, aside)) {
    std::fprintf(stderr, "zumbo: could not read %s (%s); kept as %s, starting a new table\n", path.c_str(),
                 reason.c_str(), aside.c_str());
    return true;
  }
  if (now) {
    std::fprintf(stderr, "zumbo: could not read %s (%s) nor move it aside (%s); records are kept for this run only\n",
                 path.c_str(), reason.c_str(), std::strerror(errno));
  }
  return false;
}

// The rest of a save, with the folder made and held: the file as it is now
// (another copy may have written it since), this run's games put in.
bool SaveRecordsHeld(RecordStore& store) {
  RecordTable onDisk;
  const int64_t now = std::time(nullptr);
  if (!ReadTable(RecordsPath(store), onDisk, &now)) {
    store.canSave = false;  // told by ReadTable
    return false;
  }
  MergeRecords(onDisk, store.table);
  std::string reason;
  if (!WriteFileAtomically(RecordsPath(store), FormatRecords(onDisk), reason)) {
    CannotSave(store, reason);
    return false;
  }
  store.table = onDisk;
  return true;
}

// Keeps the last RUNS_KEPT runs and the one of the best game in the table.
void DropOldRuns(const RecordStore& store) {
  std::vector<std::string> runs = ListRuns(store);
  const std::string best = store.table.games.empty() ? "" : store.table.games[0].run;
  int surplus = static_cast<int>(runs.size()) - RUNS_KEPT -
                static_cast<int>(std::count(runs.begin(), runs.end(), best));
  for (const std::string& run : runs) {
    if (surplus <= 0) break;
    if (run == best) continue;
    std::remove((RunsDir(store) + "/" + run).c_str());
    --surplus;
  }
}

bool SaveRunHeld(RecordStore& store, const std::string& name, const std::string& text) {
  if (!store.canSaveRuns || !IsSavedRun(name)) return false;
  std::string reason;
  if (!MakeUserDataDir(RunsDir(store), reason) ||
      !WriteFileAtomically(RunsDir(store) + "/" + name, text, reason)) {
    CannotSaveRuns(store, reason);
    return false;
  }
  return true;
}

bool MadeFolder(RecordStore& store) {
  std::string reason;
  if (MakeUserDataDir(store.dir, reason)) return true;
  CannotSave(store, reason);
  return false;
}

}  // namespace

void OpenRecordStore(RecordStore& store, const std::string& dir, int64_t now, bool keepFiles) {
  store = RecordStore{};
  store.dir = dir;
  if (dir.empty()) {
    if (keepFiles) std::fprintf(stderr, "zumbo: records are kept for this run only: no home folder to keep them in\n");
    return;
  }
  std::string reason;
  if (keepFiles) {
    store.canSave = true;
    if (!MakeUserDataDir(dir, reason)) {
      CannotSave(store, reason);
    } else if (access(dir.c_str(), W_OK) != 0) {
      CannotSave(store, dir + ": " + std::strerror(errno));
    }
  }
  // Nothing may be moved or written without keepFiles: whatever reads is
  // shown, the rest is left alone.
  const bool couldSave = store.canSave;
  store.canSave = ReadTable(RecordsPath(store), store.table, couldSave ? &now : nullptr) && couldSave;
}

void RemoveLeftovers(const RecordStore& store) {
  struct stat st;
  if (!store.canSave || stat(store.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  FolderLock hold(store.dir);
  RemoveLeftoverFiles(store.dir);
  RemoveLeftoverFiles(RunsDir(store));
}

std::string BestRunPath(const std::string& dir) {
  if (dir.empty()) return "";
  RecordStore store;
  store.dir = dir;
  if (!ReadTable(RecordsPath(store), store.table, nullptr) || store.table.games.empty()) return "";
  const std::string path = RunPath(store, store.table.games[0].run);
  if (path.empty() || access(path.c_str(), R_OK) != 0) return "";
  return path;
}

bool SaveRecords(RecordStore& store) {
  if (!store.canSave || !MadeFolder(store)) return false;
  FolderLock hold(store.dir);
  return SaveRecordsHeld(store);
}

bool SaveGame(RecordStore& store, GameRecord game, const std::string& runText) {
  if (!store.canSave || !MadeFolder(store)) return false;
  FolderLock hold(store.dir);
  // The run first, so that the table names only a run that is there.
  if (!game.run.empty() && !SaveRunHeld(store, game.run, runText)) game.run.clear();
  InsertRecord(store.table, game);
  if (!SaveRecordsHeld(store)) return false;
  if (store.canSaveRuns) DropOldRuns(store);
  return true;
}

std::string RunName(int64_t start, int pid) {
  char name[64];
  std::snprintf(name, sizeof name, "run-%012" PRId64 "-%d.txt", start < 0 ? 0 : start, pid < 0 ? 0 : pid);
  return name;
}

std::vector<std::string> ListRuns(const RecordStore& store) {
  std::vector<std::string> runs;
  if (store.dir.empty()) return runs;
  DIR* folder = opendir(RunsDir(store).c_str());
  if (!folder) return runs;
  while (const dirent* entry = readdir(folder)) {
    if (IsSavedRun(entry->d_name)) runs.emplace_back(entry->d_name);
  }
  closedir(folder);
  // Names carry the start second zero-padded: their order is the runs' order.
  std::sort(runs.begin(), runs.end());
  return runs;
}

bool SaveRun(RecordStore& store, const std::string& name, const std::string& text) {
  if (!store.canSave || !store.canSaveRuns || !IsSavedRun(name) || !MadeFolder(store)) return false;
  FolderLock hold(store.dir);
  if (!SaveRunHeld(store, name, text)) return false;
  // Another copy's best game may be newer than this run's table.
  RecordStore latest = store;
  RecordTable onDisk;
  if (ReadTable(RecordsPath(store), onDisk, nullptr)) {
    MergeRecords(onDisk, store.table);
    latest.table = onDisk;
  }
  DropOldRuns(latest);
  return true;
}

std::string RunPath(const RecordStore& store, const std::string& name) {
  if (store.dir.empty() || !IsSavedRun(name)) return "";
  return RunsDir(store) + "/" + name;
}
