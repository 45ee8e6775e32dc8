// SPDX-License-Identifier: MIT
// The player's files: where they go, and writes that are never half done.
#include "userdata/user_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A null value unsets the variable rather than setting it to "", because the cases tell an unset
// variable apart from an empty one.
void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

TEST(UserFiles, DataDirFollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME is used as it is. An unset, empty or relative one falls back to
  // HOME/.local/share, and a missing or relative HOME gives "".
  const Case cases[] = {
      {"/data", "/home/p", "/data/zumbo"},
      {nullptr, "/home/p", "/home/p/.local/share/zumbo"},
      {"", "/home/p", "/home/p/.local/share/zumbo"},
      {"relative/dir", "/home/p", "/home/p/.local/share/zumbo"},
      {nullptr, nullptr, ""},
      {nullptr, "not-absolute", ""},
  };
  const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  // Kept apart from `savedXdg`, because that string is "" both when the variable is unset and when
  // it is empty.
  const bool hadXdg = std::getenv("XDG_DATA_HOME") != nullptr;
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    SetOrUnset("XDG_DATA_HOME", c.xdg);
    SetOrUnset("HOME", c.home);
    // The message names the XDG value, so a failure can be traced to its row.
    EXPECT_EQ(UserDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  SetOrUnset("XDG_DATA_HOME", hadXdg ? savedXdg.c_str() : nullptr);
  setenv("HOME", savedHome.c_str(), 1);
}

TEST(UserFiles, MakesMissingParentsAndRefusesAFileInTheWay) {
  TempDir temp;
  std::string reason;
  const std::string dir = (temp.path / "a/b/zumbo").string();
  // Two missing parents, a and b, must be created along the way.
  ASSERT_TRUE(MakeUserDataDir(dir, reason)) << reason;
  EXPECT_TRUE(fs::is_directory(dir));
  // A second call on a folder that already exists still succeeds.
  EXPECT_TRUE(MakeUserDataDir(dir, reason));  // already there

  std::ofstream(temp.path / "file") << "x";
  // A plain file used as a parent component makes the call fail. The reason must name the part
  // that is in the way.
  EXPECT_FALSE(MakeUserDataDir((temp.path / "file/zumbo").string(), reason));
  EXPECT_NE(reason.find("file"), std::string::npos) << reason;
  EXPECT_FALSE(MakeUserDataDir("", reason));
}

TEST(UserFiles, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  TempDir temp;
  std::string reason, content;
  const std::string path = (temp.path / "records").string();
  // Two writes to the same path, so the second has to replace an existing file.
  ASSERT_TRUE(WriteFileAtomically(path, "old\n", reason)) << reason;
  ASSERT_TRUE(WriteFileAtomically(path, "new\n", reason)) << reason;
  ASSERT_EQ(ReadSmallFile(path, 100, content, reason), ReadStatus::Ok) << reason;
  EXPECT_EQ(content, "new\n");
  // Exactly one entry in the folder shows that no temporary file is left beside `records`.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);
}

TEST(UserFiles, FailuresSayWhy) {
  TempDir temp;
  std::string reason, content;
  std::ofstream(temp.path / "file") << "0123456789";
  // A folder that cannot exist: the write fails, says where, and leaves nothing.
  EXPECT_FALSE(WriteFileAtomically((temp.path / "file/records").string(), "x", reason));
  EXPECT_NE(reason.find("records"), std::string::npos) << reason;

  // The limit is in bytes against a 10-byte file. A limit of 9 is refused, and a limit of 10 is
  // read, so a size equal to the limit is allowed.
  EXPECT_EQ(ReadSmallFile((temp.path / "none").string(), 100, content, reason), ReadStatus::Missing);
  EXPECT_EQ(ReadSmallFile((temp.path / "file").string(), 9, content, reason), ReadStatus::TooLarge);
  // Nothing is put into `content` when the file is refused.
  EXPECT_TRUE(content.empty());
  // Reading a folder is a failure of its own, distinct from Missing.
  EXPECT_EQ(ReadSmallFile(temp.path.string(), 100, content, reason), ReadStatus::Failed);
  EXPECT_EQ(ReadSmallFile((temp.path / "file").string(), 10, content, reason), ReadStatus::Ok);
  EXPECT_EQ(content, "0123456789");
}

}  // namespace
