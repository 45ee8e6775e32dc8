// SPDX-License-Identifier: MIT
// The cue watcher: which frame-to-frame changes of the scene records are heard.
#include <gtest/gtest.h>

#include "puzzle/puzzle_scene.h"
#include "sound/cues.h"
#include "title/title_scene.h"

namespace {

std::vector<std::string> Names(const std::vector<Cue>& cues) {
  std::vector<std::string> names;
  for (const Cue& cue : cues) names.push_back(CueName(cue));
  return names;
}

TitleScene Title(int frameCount, int cursor, int fading = 0, int fadeLevel = 0) {
  TitleScene t{};
  t.frameCount = frameCount;
  t.cursor = cursor;
  t.fading = fading;
  t.fadeLevel = fadeLevel;
  return t;
}

// Runs the title frames through one watcher and returns each frame's cues.
std::vector<std::vector<std::string>> WatchTitles(const std::vector<TitleScene>& frames) {
  CueWatch watch;
  std::vector<std::vector<std::string>> heard;
  for (const TitleScene& t : frames) {
    std::vector<Cue> cues;
    WatchFrame(watch, &t, nullptr, cues);
    heard.push_back(Names(cues));
  }
  return heard;
}

using Heard = std::vector<std::vector<std::string>>;

TEST(TitleCues, CursorConfirmAndFadeEachOnTheirFrame) {
  EXPECT_EQ(WatchTitles({Title(1, 0), Title(2, 1), Title(3, 0), Title(4, 0, 1, 0), Title(5, 0, 1, 5),
                         Title(6, 0, 1, 10)}),
            (Heard{{}, {"cursor"}, {"cursor"}, {"confirm"}, {"fade"}, {}}));
}

TEST(TitleCues, DownAndConfirmInOneFrameAndANewVisitStartsFresh) {
  // Exit chosen in the very frame the cursor reaches it; the next visit's
  // first frame (cursor back on Start) is no move.
  EXPECT_EQ(WatchTitles({Title(1, 0), Title(2, 1, 1, 0), Title(1, 0), Title(2, 0)}),
            (Heard{{}, {"cursor", "confirm"}, {}, {}}));
}

struct PuzzleFrame {
  int phase, phaseTimer, chain, column, orientation, pressed;
};

std::vector<std::vector<std::string>> WatchPuzzle(const std::vector<PuzzleFrame>& frames) {
  CueWatch watch;
  std::vector<std::vector<std::string>> heard;
  for (const PuzzleFrame& f : frames) {
    PuzzleScene p{};
    p.phase = f.phase;
    p.phaseTimer = f.phaseTimer;
    p.chain = f.chain;
    p.piece.column = f.column;
    p.piece.orientation = f.orientation;
    p.pressed = f.pressed;
    std::vector<Cue> cues;
    WatchFrame(watch, nullptr, &p, cues);
    heard.push_back(Names(cues));
  }
  return heard;
}

constexpr int C = PHASE_CONTROL, M = PHASE_MATCH, F = PHASE_FALL, G = PHASE_GAME_OVER;
constexpr int TURN = PAD_BUTTON1, TURN_BACK = PAD_BUTTON4;

TEST(PuzzleCues, MovesOfTheActivePiece) {
  EXPECT_EQ(WatchPuzzle({
                {C, 1, 0, 5, 3, 0},          // spawn: silent
                {C, 1, 0, 4, 3, 0},          // step left
                {C, 1, 0, 4, 0, TURN},       // turn
                {C, 1, 0, 5, 1, TURN},       // turn with a kick: still one turn
                {C, 1, 0, 5, 1, TURN_BACK},  // refused
                {C, 1, 0, 6, 1, TURN},       // refused, and a step in the same frame
                {C, 1, 0, 6, 1, PAD_DOWN},   // falling: silent
            }),
            (Heard{{}, {"step"}, {"turn"}, {"turn"}, {"refused"}, {"refused", "step"}, {}}));
}

TEST(PuzzleCues, LandingEachClearOfAChainAndGameOver) {
  EXPECT_EQ(WatchPuzzle({
                {C, 1, 0, 5, 3, 0},
                {M, 1, 0, 0, 3, TURN},  // locked: a turn pressed as it locks is not refused
                {F, 0, 0, 0, 3, 0},
                {M, 1, 1, 0, 3, 0},     // first clear
                {M, 30, 1, 0, 3, 0},
                {F, 0, 1, 0, 3, 0},
                {M, 1, 2, 0, 3, 0},     // second link
                {C, 0, 2, 0, 3, 0},     // resolution over
                {C, 1, 0, 5, 3, 0},     // next spawn zeroes the chain: silent
                {M, 1, 0, 0, 3, 0},     // lands
                {C, 0, 0, 0, 3, 0},
                {G, 0, 0, 5, 3, 0},     // spawn cell taken
                {G, 1, 0, 5, 3, 0},
            }),
            (Heard{{}, {"land"}, {}, {"clear1"}, {}, {}, {"clear2"}, {}, {}, {"land"}, {}, {"gameover"}, {}}));
}

TEST(PuzzleCues, EveryGameIsWatchedFromItsStart) {
  CueWatch watch;
  PuzzleScene over{};
  over.phase = PHASE_GAME_OVER;
  over.chain = 3;
  std::vector<Cue> cues;
  WatchFrame(watch, nullptr, &over, cues);
  TitleScene title{};
  title.frameCount = 1;
  WatchFrame(watch, &title, nullptr, cues);
  cues.clear();
  // The next game's first clear is link 1 again, heard as such.
  PuzzleScene next{};
  next.phase = PHASE_MATCH;
  next.chain = 1;
  WatchFrame(watch, nullptr, &next, cues);
  EXPECT_EQ(Names(cues), (std::vector<std::string>{"clear1"}));
}

}  // namespace
