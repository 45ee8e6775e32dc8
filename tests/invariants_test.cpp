// SPDX-License-Identifier: MIT
// The soak's checker must notice each kind of broken frame.
#include <gtest/gtest.h>

#include <functional>

#include "soak/invariants.h"

namespace {

// One change to a sound frame, with the part of the checker's message it must produce.
struct Case {
  const char* name;
  std::function<void(PuzzleScene&, Board&)> breakIt;
  const char* expected;  // part of the message; "" for a sound frame
};

TEST(SoakInvariants, EachBrokenFrameIsReported) {
  // Cases with an empty expectation are changes the checker must let pass: a fallY during the fall
  // phase, a mark during the match phase, a mark on an empty cell.
  const Case cases[] = {
      {"sound", [](PuzzleScene&, Board&) {}, ""},
      {"wall", [](PuzzleScene&, Board& b) { b.cells[0][7].color = CELL_EMPTY; }, "wall"},
      {"floor", [](PuzzleScene&, Board& b) { b.cells[4][19].color = 2; }, "wall or floor"},
      {"colour", [](PuzzleScene&, Board& b) { b.cells[3][18].color = 6; }, "bad colour"},
      {"fallY", [](PuzzleScene&, Board& b) { b.cells[3][18].fallY = 100; }, "fallY"},
      {"fallY while falling", [](PuzzleScene& s, Board& b) { s.phase = PHASE_FALL; s.phaseTimer = 0; b.cells[3][18].fallY = 100; }, ""},
      {"marked", [](PuzzleScene&, Board& b) { b.cells[3][18].marked = 1; }, "marked"},
      {"marked in the match", [](PuzzleScene& s, Board& b) { s.phase = PHASE_MATCH; b.cells[3][18].marked = 1; }, ""},
      {"marked empty cell", [](PuzzleScene&, Board& b) { b.cells[6][10].marked = 1; }, ""},
      {"floating", [](PuzzleScene&, Board& b) { b.cells[7][10].color = 1; }, "over a gap"},
      {"piece out", [](PuzzleScene& s, Board&) { s.piece.column = 10; }, "left the well"},
      {"piece overlaps", [](PuzzleScene&, Board& b) { b.cells[5][18].color = 1; b.cells[5][17].color = 2; b.cells[5][16].color = 3;
                                                     for (int r = 4; r <= 15; ++r) b.cells[5][r].color = r % 2; }, "overlaps"},
  };
  for (const Case& c : cases) {
    Board board{};  // marked 0 everywhere, as a fresh program starts
    ResetBoard(board);
    // A bottom row of blocks gives the fallY, marked and floating cases a cell to act on.
    for (int col = 1; col <= 9; ++col) board.cells[col][18].color = col % 6;
    PuzzleScene scene;
    // A piece in the control phase with a running timer, the state every case starts from.
    scene.phase = PHASE_CONTROL;
    scene.phaseTimer = 1;
    scene.piece = ActivePiece{5, 2, 0, ORIENTATION_ABOVE, PIECE_PAIR, 1, 2, -1, 20, 120, 0};
    // Each case breaks a fresh board and scene, so no change carries into the next case.
    c.breakIt(scene, board);
    const std::string problem = CheckPuzzleFrame(scene, board);
    // An empty expected string means the change must leave the frame sound, so the checker must
    // return an empty message.
    if (*c.expected == '\0') {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      // Only the key part of the message is matched, so the wording around it may change.
      EXPECT_NE(problem.find(c.expected), std::string::npos) << c.name << ": '" << problem << "'";
    }
  }
}

}  // namespace
