#include "records/record_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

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

}  // namespace

void OpenRecordStore(RecordStore& store, const std::string& dir, int64_t now, bool keepFiles) {
  store = RecordStore{};
  store.dir = dir;
  if (dir.empty()) {
    if (keepFiles) std::fprintf(stderr, "zumbo: records are kept for this run only: no home folder to keep them in\n");
    return;
  }
  const std::string path = RecordsPath(store);
  std::string text, reason;
  if (keepFiles) {
    store.canSave = true;
    if (!MakeUserDataDir(dir, reason)) {
      CannotSave(store, reason);
    } else if (access(dir.c_str(), W_OK) != 0) {
      CannotSave(store, dir + ": " + std::strerror(errno));
    }
  }
  if (!store.canSave) {
    // Nothing may be moved or written: whatever reads is shown, the rest is left alone.
    if (ReadSmallFile(path, RECORDS_MAX_BYTES, text, reason) != ReadStatus::Ok ||
        !ParseRecords(text, store.table, reason))
      store.table = RecordTable{};
    return;
  }
  const bool couldSave = store.canSave;
  store.canSave = false;  // until the table is known to be readable
  switch (ReadSmallFile(path, RECORDS_MAX_BYTES, text, reason)) {
    case ReadStatus::Missing:
      store.canSave = couldSave;
      return;
    case ReadStatus::Ok:
      if (ParseRecords(text, store.table, reason)) {
        store.canSave = couldSave;
        return;
      }
      break;
    case ReadStatus::TooLarge:
    case ReadStatus::Failed:
      break;
  }
  store.table = RecordTable{};
  std::string aside;
  if (KeepAside(path, now, aside)) {
    std::fprintf(stderr, "zumbo: could not read %s (%s); kept as %s, starting a new table\n", path.c_str(),
                 reason.c_str(), aside.c_str());
    store.canSave = couldSave;
    return;
  }
  std::fprintf(stderr, "zumbo: could not read %s (%s) nor move it aside (%s); records are kept for this run only\n",
               path.c_str(), reason.c_str(), std::strerror(errno));
}

std::string BestRunPath(const std::string& dir) {
  if (dir.empty()) return "";
  RecordStore store;
  store.dir = dir;
  std::string text, reason;
  if (ReadSmallFile(RecordsPath(store), RECORDS_MAX_BYTES, text, reason) != ReadStatus::Ok ||
      !ParseRecords(text, store.table, reason) || store.table.games.empty())
    return "";
  const std::string path = RunPath(store, store.table.games[0].run);
  if (path.empty() || access(path.c_str(), R_OK) != 0) return "";
  return path;
}

bool SaveRecords(RecordStore& store) {
  if (!store.canSave) return false;
  std::string reason;
  if (!MakeUserDataDir(store.dir, reason) ||
      !WriteFileAtomically(RecordsPath(store), FormatRecords(store.table), reason)) {
    CannotSave(store, reason);
    return false;
  }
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
  if (!store.canSave || !IsSavedRun(name)) return false;
  std::string reason;
  if (!MakeUserDataDir(RunsDir(store), reason) ||
      !WriteFileAtomically(RunsDir(store) + "/" + name, text, reason)) {
    CannotSave(store, reason);
    return false;
  }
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
  return true;
}

std::string RunPath(const RecordStore& store, const std::string& name) {
  if (store.dir.empty() || !IsSavedRun(name)) return "";
  return RunsDir(store) + "/" + name;
}
