// SPDX-License-Identifier: MIT
// The game keeps running whatever is wrong with its pictures: a missing
// folder, a missing or damaged picture, an archive without a member. Each
// failed picture simply draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "scripted_driver.h"
#include "shell/pad_input.h"
#include "shell/scene_view.h"

namespace {

namespace fs = std::filesystem;

const char* const PICTURES[] = {"title.png", "start.png", "exit.png", "blocks.png", "zumboback.png", "gameover.png"};

// A private working directory holding what a test puts there.
class Workspace {
 public:
  Workspace() : home_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("zumbo-faults-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(dir_);
  }
  ~Workspace() {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  void CopyPictures(const std::string& except = "") {
    fs::create_directories(dir_ / "resource");
    for (const char* name : PICTURES) {
      if (name != except) fs::copy_file(home_ / "resource" / name, dir_ / "resource" / name);
    }
  }
  const fs::path& Dir() const { return dir_; }
  void Enter() { fs::current_path(dir_); }

 private:
  static inline int count_ = 0;
  fs::path home_, dir_;
};

// Title, Start, a game played with Down held to its game over, back on the
// title: every picture drawn at least once. Returns the names of the pictures
// drawn and the exit code.
std::set<std::string> PlayAllScreens(int& exitCode) {
  ScriptedGame game;
  game.pads = {0, PAD_BUTTON1};
  AddFrames(game.pads, 0, 54);
  AddFrames(game.pads, PAD_DOWN, 3000);
  game.maxFrames = 3000;
  game.recordDraws = true;
  game.shotFrames = {0, 120, 400};  // the real renderer draws too
  game.shotDir = "shots";
  fs::create_directories("shots");
  bool played = false, backOnTitle = false;
  std::set<std::string> drawn;
  game.onFrame = [&](const ScriptedFrame& frame) {
    played = played || CurrentScene.puzzle;
    backOnTitle = played && CurrentScene.title;
    for (const DrawOp& op : *frame.draws) {
      if (op.kind == DrawKind::Picture || op.kind == DrawKind::Rotated) {
        const std::string name = op.picture.substr(0, op.picture.find('#'));
        drawn.insert(op.handle == -1 ? "null" : name);
      }
    }
    return !backOnTitle;
  };
  exitCode = RunScripted(game).exitCode;
  EXPECT_TRUE(backOnTitle) << "the game ran to its end and back to the title";
  return drawn;
}

TEST(Faults, NoPictureFolderAtAll) {
  Workspace ws;
  ws.Enter();
  int code = -1;
  const std::set<std::string> drawn = PlayAllScreens(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(drawn, std::set<std::string>{"null"});
}

TEST(Faults, EachPictureMissingOrDamaged) {
  for (const char* name : PICTURES) {
    for (const bool damaged : {false, true}) {
      Workspace ws;
      ws.CopyPictures(damaged ? "" : name);
      if (damaged) {
        // Cut short halfway: the header reads, the pixels do not.
        const fs::path path = ws.Dir() / "resource" / name;
        fs::resize_file(path, fs::file_size(path) / 2);
      }
      ws.Enter();
      int code = -1;
      const std::set<std::string> drawn = PlayAllScreens(code);
      EXPECT_EQ(code, 0) << name;
      EXPECT_EQ(drawn.count(name), 0u) << name << (damaged ? " damaged" : " missing") << " was drawn";
      EXPECT_EQ(drawn.count("null"), 1u) << name;
      for (const char* other : PICTURES) {
        if (std::string(other) != name) {
          EXPECT_EQ(drawn.count(other), 1u) << other << " without " << name;
        }
      }
    }
  }
}

TEST(Faults, ArchiveWithoutAMemberIsTheOnlySource) {
  Workspace ws;
  ws.CopyPictures();
  ws.Enter();
  // The archive lacks title.png; the plain folder still has it, and must not
  // be read while the archive is there.
  ASSERT_EQ(std::system("cd resource && zip -q ../resource.dat start.png exit.png blocks.png zumboback.png "
                        "gameover.png"),
            0);
  int code = -1;
  const std::set<std::string> drawn = PlayAllScreens(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(drawn.count("title.png"), 0u);
  EXPECT_EQ(drawn.count("start.png"), 1u);
  EXPECT_EQ(drawn.count("blocks.png"), 1u);
}

TEST(Faults, ArchiveThatIsNotAZip) {
  Workspace ws;
  ws.CopyPictures();
  ws.Enter();
  std::ofstream("resource.dat") << "not a zip at all";
  int code = -1;
  EXPECT_EQ(PlayAllScreens(code), std::set<std::string>{"null"});
  EXPECT_EQ(code, 0);
}

TEST(Faults, PictureThatIsAFolder) {
  Workspace ws;
  ws.CopyPictures("blocks.png");
  fs::create_directories(ws.Dir() / "resource" / "blocks.png");
  ws.Enter();
  int code = -1;
  const std::set<std::string> drawn = PlayAllScreens(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(drawn.count("blocks.png"), 0u);
}

}  // namespace
