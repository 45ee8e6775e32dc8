// SPDX-License-Identifier: MIT
// The records table, its file and the saved runs: order, strict reading, and
// what happens to files that cannot be read or folders that cannot be written.
#include "formats/run_script.h"
#include "records/record_store.h"
#include "records/record_table.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a TempDir made with the prefix zumbo-records, and its path member is the records
// folder under test.
struct RecordsDir : TempDir {
  RecordsDir() : TempDir("zumbo-records") {}
};

// Reads the whole file in binary, so saved and kept-aside files compare byte for byte.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes the text as given in binary; the temporary stream closes at the end of the statement, so
// the file is complete before the next line reads it.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Frames and run name are the same for every game; only score, chain and date vary.
GameRecord Game(int64_t score, int32_t chain, int64_t date = 1800000000) {
  return GameRecord{score, chain, date, 3600, "run-001800000000-42.txt"};
}

// Inserted out of order, the table sorts to 23900, 12000 and 500, with chains 4, 2 and 0 from
// score / 5000, so bestChain is 4.
RecordTable SampleTable() {
  RecordTable table;
  for (int64_t score : {23900, 500, 12000}) InsertRecord(table, Game(score, static_cast<int32_t>(score / 5000)));
  return table;
}

// InsertRecord returns the new game's index, or -1 when it does not enter: 100 goes in at 0, 300
// at 0 above it, and 200 at 1 between them.
TEST(RecordTable, KeepsTheTenBestInOrderAndTheBestChainOfAll) {
  RecordTable table;
  EXPECT_EQ(InsertRecord(table, Game(100, 1)), 0);
  EXPECT_EQ(InsertRecord(table, Game(300, 2)), 0);
  EXPECT_EQ(InsertRecord(table, Game(200, 1)), 1);
  // A tie goes below the games already there.
  EXPECT_EQ(InsertRecord(table, Game(200, 1, 1900000000)), 2);
  EXPECT_EQ(table.games[2].date, 1900000000);
  // Scores 1000 to 1005 fill the table to ten: 1005 down to 1000, then 300, 200, 200 and 100.
  for (int i = 0; i < 6; ++i) InsertRecord(table, Game(1000 + i, 1));
  ASSERT_EQ(table.games.size(), 10u);
  // Full: a game below the last does not enter, yet its chain counts.
  EXPECT_EQ(InsertRecord(table, Game(50, 7)), -1);
  EXPECT_EQ(table.bestChain, 7);
  // 5000 enters at the top and pushes 100 out, which leaves a 200 last.
  EXPECT_EQ(InsertRecord(table, Game(5000, 2)), 0);
  ASSERT_EQ(table.games.size(), 10u);
  EXPECT_EQ(table.games.back().score, 200);
  for (size_t i = 1; i < table.games.size(); ++i) EXPECT_GE(table.games[i - 1].score, table.games[i].score);
}

TEST(RecordTable, ReadsBackWhatItWrites) {
  // Formatting the read table must give the same text, so nothing is lost or reordered on the way
  // through the file.
  const RecordTable table = SampleTable();
  RecordTable read;
  std::string reason;
  ASSERT_TRUE(ParseRecords(FormatRecords(table), read, reason)) << reason;
  EXPECT_EQ(FormatRecords(read), FormatRecords(table));
  EXPECT_EQ(read.games.size(), 3u);
  EXPECT_EQ(read.games[0].score, 23900);
  EXPECT_EQ(read.bestChain, 4);
}

TEST(RecordTable, RefusesAnythingButAWholeFileOfThisVersion) {
  const std::string good = FormatRecords(SampleTable());
  // Cut anywhere, the file no longer reads.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    RecordTable read;
    std::string reason;
    EXPECT_FALSE(ParseRecords(good.substr(0, cut), read, reason)) << "cut at " << cut;
  }
  struct Case {
    const char* name;
    std::string text;
  };
  // A valid header with best-chain 3, so most cases below break only the lines after it.
  const std::string head = "zumbo-records 1\nbest-chain 3\n";
  // The binary-zeros string gives its length, 24, so it keeps the three zero bytes that would end
  // a plain C string; 9223372036854775808 is one past INT64_MAX.
  const Case cases[] = {
      {"newer version", "zumbo-records 2\nbest-chain 0\nend\n"},
      {"another file", "PNG\nbest-chain 0\nend\n"},
      {"garbage number", head + "game 12x 1 1800000000 60 -\nend\n"},
      {"negative score", head + "game -5 1 1800000000 60 -\nend\n"},
      {"out of order", head + "game 10 1 1 60 -\ngame 20 1 1 60 -\nend\n"},
      {"chain beyond the best", head + "game 10 4 1 60 -\nend\n"},
      {"run name with a folder", head + "game 10 1 1 60 ../../etc/passwd\nend\n"},
      {"text after the end", head + "end\ngame 10 1 1 60 -\n"},
      {"binary zeros", std::string("zumbo-records 1\n\0\0\0\nend\n", 24)},
      // Nineteen digits fit the field but not every such number a 64-bit one.
      {"19-digit score", head + "game 9999999999999999999 1 1 60 -\nend\n"},
      {"19-digit date", head + "game 10 1 9223372036854775808 60 -\nend\n"},
      {"19-digit frames", head + "game 10 1 1 9999999999999999999 -\nend\n"},
  };
  for (const Case& c : cases) {
    // Each parse starts from a filled table, to show that a failed read leaves the table as it
    // was, and each must give a reason.
    RecordTable read = SampleTable();
    const std::string before = FormatRecords(read);
    std::string reason;
    EXPECT_FALSE(ParseRecords(c.text, read, reason)) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_EQ(FormatRecords(read), before) << c.name << ": a failed read changed the table";
  }
}

// Each unreadable file is kept aside untouched, the game starts from an empty
// table, and the next save writes a fresh file beside the one kept aside.
TEST(RecordStore, UnreadableFilesAreKeptAsideNeverOverwritten) {
  struct Case {
    const char* name;
    std::string content;  // written as records.txt; "<dir>" makes a folder of that name
  };
  const std::string good = FormatRecords(SampleTable());
  // "too large" is 1 << 20, that is 1048576 bytes of x.
  std::vector<Case> cases = {
      {"corrupt", "zumbo-records 1\nbest-chain ?\nend\n"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"newer version", "zumbo-records 9\nbest-chain 0\nend\n"},
      {"too large", std::string(1 << 20, 'x')},
      {"unreadable (a folder)", "<dir>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsDir dir;
    const fs::path file = dir.path / "records.txt";
    if (c.content == "<dir>")
      fs::create_directory(file);
    else
      Put(file, c.content);
    RecordStore store;
    testing::internal::CaptureStderr();
    // The last argument is the time that names the kept-aside file; exactly one line goes to
    // stderr, the table starts empty and saving stays allowed.
    OpenRecordStore(store, dir.path.string(), 1800000123);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("records.txt.unreadable-1800000123"), std::string::npos) << told;
    EXPECT_TRUE(store.table.games.empty());
    EXPECT_TRUE(store.canSave);
    const fs::path aside = dir.path / "records.txt.unreadable-1800000123";
    ASSERT_TRUE(fs::exists(aside));
    // A folder has no bytes to compare, so only its existence is checked.
    if (c.content != "<dir>") {
      EXPECT_EQ(Slurp(aside), c.content);
    }

    // The save writes a new records.txt that parses, and the kept-aside copy still matches the
    // original byte for byte.
    InsertRecord(store.table, Game(700, 1));
    ASSERT_TRUE(SaveRecords(store));
    RecordTable read;
    std::string reason;
    EXPECT_TRUE(ParseRecords(Slurp(file), read, reason)) << reason;
    if (c.content != "<dir>") {
      EXPECT_EQ(Slurp(aside), c.content);
    }
  }
}

// The folder is made read and search only, so the broken file can be neither moved aside nor
// replaced; canSave is false and SaveRecords refuses, and since root ignores these bits the test
// skips for root.
TEST(RecordStore, AFileThatCannotBeMovedAsideIsNeverSavedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads and moves whatever it likes";
  RecordsDir dir;
  const fs::path file = dir.path / "records.txt";
  Put(file, "zumbo-records 1\nbest-chain\n");
  fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
  RecordStore store;
  testing::internal::CaptureStderr();
  OpenRecordStore(store, dir.path.string(), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(store.canSave);
  EXPECT_FALSE(SaveRecords(store));
  // Owner rights come back before the file is read, and its text is still the broken original.
  fs::permissions(dir.path, fs::perms::owner_all);
  EXPECT_EQ(Slurp(file), "zumbo-records 1\nbest-chain\n");
}

TEST(RecordStore, AnUnwritableFolderKeepsTheRecordsInMemoryAndSaysSoOnce) {
  RecordsDir dir;
  // A regular file stands where a parent folder is needed, so the store's folder cannot be
  // created.
  Put(dir.path / "in-the-way", "a file where the folder should be");
  RecordStore store;
  testing::internal::CaptureStderr();
  OpenRecordStore(store, (dir.path / "in-the-way" / "zumbo").string(), 1);
  EXPECT_FALSE(store.canSave);
  InsertRecord(store.table, Game(900, 2));
  EXPECT_FALSE(SaveRecords(store));
  EXPECT_FALSE(SaveRun(store, RunName(1, 2), "# seed 2\n"));
  const std::string told = testing::internal::GetCapturedStderr();
  // SaveRecords and SaveRun both fail after the open, yet stderr holds a single line, and the
  // inserted game stays in memory.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find("for this run only"), std::string::npos) << told;
  EXPECT_EQ(store.table.games.size(), 1u);
}

TEST(RecordStore, ReadOnlyStoreMovesAndWritesNothing) {
  RecordsDir dir;
  Put(dir.path / "records.txt", "broken");
  RecordStore store;
  // With the fourth argument false the store is read-only: the broken file is neither moved nor
  // changed, and it stays the only entry in the folder.
  OpenRecordStore(store, dir.path.string(), 1, false);
  EXPECT_FALSE(store.canSave);
  EXPECT_EQ(Slurp(dir.path / "records.txt"), "broken");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// A save killed at any instant leaves the old table or the new one.
TEST(RecordStore, SavesKilledAtRandomMomentsLeaveAWholeTable) {
  // Each round forks a child that loads the table and saves new games without end; the parent
  // kills it after 0 to 3 ms, and the file must then be absent (only while no round has left one)
  // or a whole table with at least one game.
  RecordsDir dir;
  const fs::path file = dir.path / "records.txt";
  std::mt19937 random(12345);
  int64_t score = 1;
  bool existed = false;
  for (int round = 0; round < 200; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RecordStore store;
      OpenRecordStore(store, dir.path.string(), round);
      for (;;) {
        InsertRecord(store.table, Game(++score, 1));
        SaveRecords(store);
      }
    }
    usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!fs::exists(file)) {
      ASSERT_FALSE(existed) << "round " << round << ": the table vanished";
      continue;
    }
    existed = true;
    RecordTable read;
    std::string reason;
    ASSERT_TRUE(ParseRecords(Slurp(file), read, reason)) << "round " << round << ": " << reason;
    ASSERT_FALSE(read.games.empty()) << "round " << round;
    // The next child counts its scores on from 1000 above the best read, so each insert enters the
    // table even when it is full and every save changes the file.
    score = read.games[0].score + 1000;
  }
  // Once the next start has taken away what a killed save left, nothing but
  // the table and the folder's lock file is there (no temporary files, no
  // kept-aside tables).
  RecordStore next;
  OpenRecordStore(next, dir.path.string(), 1);
  RemoveLeftovers(next);
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "records.txt" || name == "lock") << name;
  }
}

TEST(RecordStore, KeepsTheLastTenRunsAndTheBestGamesRun) {
  RecordsDir dir;
  RecordStore store;
  OpenRecordStore(store, dir.path.string(), 1);
  // The best game's run is saved first and put into the table by hand as a game whose run name
  // points at it.
  const std::string best = RunName(100, 7);
  ASSERT_TRUE(SaveRun(store, best, "# seed 1\n"));
  store.table.games.push_back(GameRecord{5, 0, 1, 1, best});
  // Fourteen more runs, 101 to 114, follow; the list keeps the best run first and then the last
  // ten, 105 to 114, so it has eleven names and 101 to 104 are not among them.
  for (int i = 1; i <= 14; ++i) ASSERT_TRUE(SaveRun(store, RunName(100 + i, 7), "# seed 1\n"));
  const std::vector<std::string> runs = ListRuns(store);
  ASSERT_EQ(runs.size(), 11u);
  EXPECT_EQ(runs.front(), best);
  EXPECT_EQ(runs[1], RunName(105, 7));
  EXPECT_EQ(runs.back(), RunName(114, 7));
  // The best game's run as the title names it.
  ASSERT_TRUE(SaveRecords(store));
  EXPECT_EQ(BestRunPath(dir.path.string()), (dir.path / "runs" / best).string());
}

TEST(RunScript, WritesTheSeedLineAndRunsOfEqualFrames) {
  // Equal pad words in a row collapse to word*count in hex, and 0x80000000 prints as unsigned hex;
  // a closing frame writes only "close" and drops its pad 0x4, and Frames() counts all seven
  // frames.
  RunScript run(-123);
  for (int i = 0; i < 3; ++i) run.AddFrame(0, false);
  run.AddFrame(0x11, false);
  run.AddFrame(0x11, false);
  run.AddFrame(static_cast<int32_t>(0x80000000u), false);
  run.AddFrame(0x4, true);
  EXPECT_EQ(run.Frames(), 7);
  EXPECT_EQ(run.Text(), "# seed -123\n0*3\n11*2\n80000000\nclose\n");
}

TEST(RunScript, SeedLine) {
  // Only a first line can be the seed line; spaces around # and the number, no space after #, and
  // a trailing \r are all accepted, and the number must fit in int32.
  struct Case {
    const char* text;
    bool ok;
    int32_t seed;
  };
  const Case cases[] = {
      {"# seed 42\n0\n", true, 42},
      {"  #seed   -2147483648 \r\n", true, INT32_MIN},
      {"# seed 2147483647", true, INT32_MAX},
      {"# seed 2147483648\n", false, 0},
      {"# seed\n", false, 0},
      {"# seed 12a\n", false, 0},
      {"# seeds 12\n", false, 0},
      {"0\n# seed 5\n", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    int32_t seed = 0;
    EXPECT_EQ(ScriptSeedLine(c.text, seed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(seed, c.seed) << c.text;
    }
  }
}

}  // namespace
