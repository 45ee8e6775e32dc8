// SPDX-License-Identifier: MIT
// What a player keeps is never lost or waited on: one row for each way it
// was seen to be, each row in a process of its own that is ended when it
// hangs. The disk calls are watched from inside: this program's own fsync and
// open stand in front of the C library's, note the thread and the path, and
// fail where a row asks them to.
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "records/record_table.h"
#include "sound/sound_settings.h"
#include "temp_dir.h"
#include "userdata/file_writer.h"
#include "userdata/user_files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- The disk calls, watched -------------------------------------------------

struct SyncCall {
  pid_t thread;
  std::string path;
};

std::mutex watchMutex;
std::vector<SyncCall> syncs;
std::string failSyncOf;  // an fsync of this folder fails with EIO
std::string failOpenOf;  // opening this folder fails with EACCES

// The kernel's own thread id from gettid, not the process id, so that fsyncs made on the calling
// thread can be told apart from those made on writer threads.
pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// readlink does not end the name with a NUL, so the length it returns cuts the string. A failed
// lookup gives an empty path, which never equals a non-empty fault path.
std::string PathOf(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument exists only when the file may be created. O_TMPFILE carries extra bits, so all
// of its bits must be set for it to count. Without those flags, 0 is passed on in place of a mode.
int OpenWatched(const char* name, const char* path, int flags, va_list rest) {
  const bool created = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
  const mode_t mode = created ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  {
    std::lock_guard<std::mutex> hold(watchMutex);
    // Only opens with O_DIRECTORY, the way a folder is opened to sync it, are failed, and only for
    // the exact path string.
    if ((flags & O_DIRECTORY) && !failOpenOf.empty() && failOpenOf == path) {
      errno = EACCES;
      return -1;
    }
  }
  // The name passed in decides whether open or open64 of the C library is reached.
  return Real<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

}  // namespace

// The path is looked up before taking the lock. Every call is recorded, the failing ones too,
// before it is refused or passed on.
extern "C" int fsync(int fd) {
  const std::string path = PathOf(fd);
  {
    std::lock_guard<std::mutex> hold(watchMutex);
    syncs.push_back(SyncCall{ThreadId(), path});
    if (!failSyncOf.empty() && path == failSyncOf) {
      errno = EIO;
      return -1;
    }
  }
  return Real<int (*)(int)>("fsync")(fd);
}

// Both names stand in: callers reach either, and a variadic call cannot be
// passed on, so each reads its own arguments.
extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = OpenWatched("open", path, flags, rest);
  va_end(rest);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = OpenWatched("open64", path, flags, rest);
  va_end(rest);
  return fd;
}

namespace {

// A copy taken under the lock, so callers can walk it while writer threads keep adding entries.
std::vector<SyncCall> Syncs() {
  std::lock_guard<std::mutex> hold(watchMutex);
  return syncs;
}

// ---- Small helpers -------------------------------------------------------------

std::string Slurp(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

GameRecord Game(int64_t score, const std::string& run = "") { return GameRecord{score, 1, 1800000000, 600, run}; }

// The games of the records file, by score; a message when it does not read.
std::string Scores(const fs::path& dir) {
  // Scores come in the order the parsed table holds its games; the rows expect the highest first,
  // as "300 200".
  RecordTable table;
  std::string reason;
  if (!ParseRecords(Slurp(dir / "records.txt"), table, reason)) return "records.txt: " + reason;
  std::string scores;
  for (const GameRecord& game : table.games) {
    if (!scores.empty()) scores += ' ';
    scores += std::to_string(game.score);
  }
  return scores;
}

// Runs `body` with stderr going to a file; returns what it said.
std::string Told(const fs::path& dir, const std::function<void()>& body) {
  // stderr is flushed before and after the swap, so earlier buffered text is not caught and the
  // body's text is not lost. The saved descriptor puts the real stderr back afterwards.
  const std::string file = (dir / "stderr.txt").string();
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(to, STDERR_FILENO);
  // After dup2 the file stays open through STDERR_FILENO, so this extra descriptor can go.
  close(to);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return Slurp(file);
}

// Counts newline characters, so a last message without one is not counted.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// An empty string means the row holds; any other text is its failure message.
std::string Expect(bool ok, const std::string& otherwise) { return ok ? "" : otherwise; }

// The fsyncs made on this thread since `from`.
int SyncsHere(size_t from) {
  // Entries before `from` belong to earlier work. A result of 0 means every fsync since then ran
  // on some other thread.
  const std::vector<SyncCall> all = Syncs();
  int here = 0;
  for (size_t i = from; i < all.size(); ++i) here += all[i].thread == ThreadId();
  return here;
}

// A save whose last step, the folder's sync, fails by `failing` (one of the
// faults above): the save must fail too and say `says`.
std::string FolderFailsTheSave(const fs::path& dir, std::string& failing, const std::string& says) {
  {
    // `failing` is failSyncOf or failOpenOf, set under the lock because writer threads read it. It
    // is never cleared; the row's process ends soon after.
    std::lock_guard<std::mutex> hold(watchMutex);
    failing = dir.string();
  }
  std::string reason;
  const bool saved = WriteFileAtomically((dir / "records.txt").string(), "x\n", reason);
  return Expect(!saved && reason.find(says) != std::string::npos, "saved: " + reason);
}

// ---- The rows ----------------------------------------------------------------------

struct Row {
  const char* item;
  const char* what;
  std::function<std::string(const fs::path& dir)> run;  // "" when it holds
};

const std::string RUN_TEXT = "# seed 1\n0*60\n";

// Each row runs in a fresh folder in a child process, and returns "" when it holds or a message
// when it does not.
const Row ROWS[] = {
    {"1", "a FIFO as records.txt: the store opens and starts a new table",
     [](const fs::path& dir) {
       // Opening a FIFO to read waits for a writer, so a store that opened it blindly would hang
       // until RunRow's alarm ends it.
       mkfifo((dir / "records.txt").c_str(), 0600);
       RecordStore store;
       Told(dir, [&] { OpenRecordStore(store, dir.string(), 5); });
       return Expect(store.table.games.empty() && store.canSave, "the store did not open as new");
     }},
    {"1", "a FIFO as the sound setting: the defaults",
     [](const fs::path& dir) {
       mkfifo((dir / "sound").c_str(), 0600);
       SoundSettings settings;
       const std::string told = Told(dir, [&] { settings = LoadSoundSettings((dir / "sound").string()); });
       return Expect(settings.on && settings.volume == SOUND_VOLUME_DEFAULT && told.find("FIFO") != std::string::npos,
                     "said: " + told);
     }},
    {"1", "a FIFO as a saved run: refused, not waited on",
     [](const fs::path& dir) {
       mkfifo((dir / "run.txt").c_str(), 0600);
       std::string text, reason;
       // The read is capped at 1 << 20, that is 1048576 bytes.
       const ReadStatus status = ReadSmallFile((dir / "run.txt").string(), 1 << 20, text, reason);
       return Expect(status == ReadStatus::Failed, "read as " + std::to_string(static_cast<int>(status)));
     }},
    {"2", "two copies that read the table before either saved keep both games",
     [](const fs::path& dir) {
       RecordStore first, second;
       OpenRecordStore(first, dir.string(), 1);
       OpenRecordStore(second, dir.string(), 1);
       SaveGame(first, Game(300), "");
       SaveGame(second, Game(200), "");
       return Expect(Scores(dir) == "300 200", "the table holds " + Scores(dir));
     }},
    {"2", "eight copies saving at one moment lose no game",
     [](const fs::path& dir) {
       // `opened` carries one byte from each copy once it has read the table. Nothing is ever
       // written on `go`: when the parent closes its end, every copy's read sees end of file at
       // the same moment.
       int opened[2], go[2];
       if (pipe(opened) != 0 || pipe(go) != 0) return std::string("no pipe");
       std::vector<pid_t> copies;
       for (int copy = 0; copy < 8; ++copy) {
         const pid_t pid = fork();
         if (pid == 0) {
           RecordStore store;
           OpenRecordStore(store, dir.string(), 1);
           (void)!write(opened[1], "o", 1);
           // Each copy drops its inherited write end of `go`. Otherwise its own read would never
           // see end of file.
           close(go[1]);
           char byte;
           (void)!read(go[0], &byte, 1);  // every copy has read the table: all save at once
           SaveGame(store, Game(100 + copy), "");
           // _exit leaves the test framework's exit handlers unrun in the copy.
           _exit(0);
         }
         copies.push_back(pid);
       }
       close(go[0]);
       close(opened[1]);
       char byte;
       for (int copy = 0; copy < 8; ++copy) (void)!read(opened[0], &byte, 1);
       close(go[1]);
       for (pid_t pid : copies) waitpid(pid, nullptr, 0);
       // Copy n saves 100 + n, so all eight kept, highest first, read 107 down to 100.
       return Expect(Scores(dir) == "107 106 105 104 103 102 101 100", "the table holds " + Scores(dir));
     }},
    {"3", "runs/ a file: the game is still kept in records.txt, without a run",
     [](const fs::path& dir) {
       // A plain file named runs keeps a runs folder from being made.
       Put(dir / "runs", "not a folder");
       RecordStore store;
       OpenRecordStore(store, dir.string(), 1);
       const std::string told = Told(dir, [&] { SaveGame(store, Game(700, RunName(1, 2)), RUN_TEXT); });
       const std::string table = Slurp(dir / "records.txt");
       // The game line carries "-" where a run name would be, and exactly one line is told on
       // stderr.
       return Expect(table.find("game 700 1 1800000000 600 -\n") != std::string::npos && Lines(told) == 1,
                     "records.txt: " + table + "said: " + told);
     }},
    {"4", "the sound keys' writes: off the pressing thread, a burst written once, the last setting kept",
     [](const fs::path& dir) {
       const std::string path = (dir / "sound").string();
       const size_t before = Syncs().size();
       // The writer is busy a moment (a slow disk): the presses meanwhile wait.
       static std::atomic<bool> pressed{false};
       PostFileWrite([] {
         for (int wait = 0; wait < 200 && !pressed; ++wait) usleep(10000);
       });
       // The last press, 19, gives on = false (19 is odd) and volume 19 % 10 = 9, the setting
       // expected on disk.
       for (int press = 0; press < 20; ++press) SaveSoundSettings(path, SoundSettings{press % 2 == 0, press % 10});
       pressed = true;
       FinishFileWrites();
       int writes = 0;
       // A write of the file is counted by an fsync of a path that starts with the file's path and
       // a dot, as the leftover name sound.a1B2c3 also has.
       for (const SyncCall& call : Syncs()) writes += call.path.rfind(path + ".", 0) == 0;
       return Expect(SyncsHere(before) == 0 && writes == 1 &&
                         Slurp(path) == FormatSoundSettings(SoundSettings{false, 9}),
                     std::to_string(SyncsHere(before)) + " fsyncs on the pressing thread, " + std::to_string(writes) +
                         " writes of the file; it says " + Slurp(path));
     }},
    {"4", "a game over's saves: off the frame thread, the title's table taken back",
     [](const fs::path& dir) {
       RecordKeeper keeper;
       OpenRecordKeeper(keeper, dir.string(), 1, true);
       const size_t before = Syncs().size();
       KeepGame(keeper, Game(900, RunName(1, 2)), [] { return RUN_TEXT; });
       FinishFileWrites();
       // Called after FinishFileWrites, so the writes have ended before the keeper takes their
       // outcome back.
       FollowRecordSaves(keeper);
       return Expect(SyncsHere(before) == 0 && Syncs().size() > before && Scores(dir) == "900" &&
                         keeper.bestRunKept,
                     std::to_string(SyncsHere(before)) + " fsyncs on the frame thread; the table holds " +
                         Scores(dir));
     }},
    {"6", "what saves killed midway left is taken away at the start, nothing else",
     [](const fs::path& dir) {
       fs::create_directory(dir / "runs");
       // Names with a random suffix after a known file are to go; the kept ones differ in
       // folder-relative name or in suffix and must stay.
       const std::vector<std::string> leftovers = {"records.txt.partial-Ab12Cd", "records.txt.Xy1ZzQ", "sound.a1B2c3",
                                                   "runs/run-000000000001-7.txt.Q1w2E3"};
       const std::vector<std::string> kept = {"records.txt.unreadable-5", "records.txt.backup", "notes.Ab12Cd"};
       for (const std::string& name : leftovers) Put(dir / name, "half");
       for (const std::string& name : kept) Put(dir / name, "mine");
       RecordKeeper keeper;
       OpenRecordKeeper(keeper, dir.string(), 1, true);
       FinishFileWrites();
       std::string wrong;
       for (const std::string& name : leftovers) wrong += fs::exists(dir / name) ? " left " + name : "";
       for (const std::string& name : kept) wrong += fs::exists(dir / name) ? "" : " took " + name;
       return wrong;
     }},
    {"6", "a folder that cannot be opened to sync it: the save fails and says so",
     [](const fs::path& dir) { return FolderFailsTheSave(dir, failOpenOf, dir.string()); }},
    {"6", "a folder sync that fails: the save fails and says so",
     [](const fs::path& dir) { return FolderFailsTheSave(dir, failSyncOf, "cannot sync the folder"); }},
    {"6", "a folder the game makes is synced into its parent",
     [](const fs::path& dir) {
       std::string reason;
       // Both dir/a and dir are expected among the fsynced paths: each folder made is synced into
       // its parent.
       if (!MakeUserDataDir((dir / "a" / "zumbo").string(), reason)) return reason;
       std::vector<std::string> synced;
       for (const SyncCall& call : Syncs()) synced.push_back(call.path);
       const auto was = [&](const fs::path& folder) {
         return std::find(synced.begin(), synced.end(), folder.string()) != synced.end();
       };
       return Expect(was(dir) && was(dir / "a"), "the parents were not synced");
     }},
    {"6", "records.txt a symbolic link: the link stays, the table it leads to is merged",
     [](const fs::path& dir) {
       fs::create_directory(dir / "elsewhere");
       RecordTable old;
       InsertRecord(old, Game(500));
       Put(dir / "elsewhere" / "table.txt", FormatRecords(old));
       // The relative target is resolved from the folder holding the link.
       fs::create_symlink("elsewhere/table.txt", dir / "records.txt");
       RecordStore store;
       OpenRecordStore(store, dir.string(), 1);
       SaveGame(store, Game(600), "");
       return Expect(fs::is_symlink(dir / "records.txt") && Scores(dir) == "600 500",
                     std::string(fs::is_symlink(dir / "records.txt") ? "" : "the link was replaced; ") +
                         "the table holds " + Scores(dir));
     }},
    {"9", "an unwritable folder is told once, however often the sound keys are pressed",
     [](const fs::path& dir) {
       // A plain file where a folder is needed, so no path below it can be made or written.
       Put(dir / "file", "in the way");
       const std::string told = Told(dir, [&] {
         for (int press = 0; press < 3; ++press) {
           SaveSoundSettings((dir / "file" / "zumbo" / "sound").string(), SoundSettings{true, press});
           FinishFileWrites();
         }
       });
       return Expect(Lines(told) == 1, "said: " + told);
     }},
};

// One row in a child of its own: a hang is ended after a while and counts
// as the row's failure.
std::string RunRow(const Row& row) {
  // The folder is made in the parent before fork, and the child's work lands in it.
  TempDir dir("zumbo-player-files");
  int answer[2];
  if (pipe(answer) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    // SIGALRM's default action ends the child; the parent then sees it through WIFSIGNALED.
    alarm(30);
    const std::string result = row.run(dir.path);
    (void)!write(answer[1], result.data(), result.size());
    _exit(0);
  }
  // The parent closes its write end so its reads see end of file once the child exits. Reading
  // before waitpid keeps a long result from stalling the child on a full pipe.
  close(answer[1]);
  std::string result;
  char buffer[512];
  ssize_t n;
  while ((n = read(answer[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? "hung: ended after 30 s" : "ended by signal " + std::to_string(WTERMSIG(status));
  }
  return result;
}

// Every row is tried even after one fails, and the message names the row's item and what it
// checks.
TEST(PlayerFiles, NeverLostNorWaitedOn) {
  for (const Row& row : ROWS) {
    EXPECT_EQ(RunRow(row), "") << "item " << row.item << ": " << row.what;
  }
}

}  // namespace
