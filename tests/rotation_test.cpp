// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_picture.h"
#include "rules/rotation.h"

namespace {

// Short names for the two turn buttons, used as the pressed word in the turn and resting tables;
// the button test further down passes raw words instead.
constexpr int32_t CW = INPUT_TURN_CLOCKWISE;
constexpr int32_t CCW = INPUT_TURN_COUNTERCLOCKWISE;

// A piece's place as the tables give it: orientation, column, piece row and subRow; the pivot's
// board row is the piece row plus 4, so piece row 12 is board row 16 and piece row -4 is board row
// 0.
struct Pose {
  int32_t orientation, column, row, subRow;
};

// Builds a piece whose lock timer and resets start full, so a test can check afterwards that a
// turn left them at PIECE_LOCK_FRAMES and PIECE_LOCK_RESETS; the resting tests overwrite both
// before the call.
ActivePiece Piece(int32_t kind, Pose pose) {
  ActivePiece p{};
  p.kind = kind;
  p.orientation = pose.orientation;
  p.column = pose.column;
  p.row = pose.row;
  p.subRow = pose.subRow;
  p.armColor = 1;
  p.pivotColor = 2;
  p.tailColor = kind == PIECE_TRIPLE ? 3 : -1;
  p.lockTimer = PIECE_LOCK_FRAMES;
  p.lockResets = PIECE_LOCK_RESETS;
  return p;
}

// A picture whose given rows are the top rows of the board, row 0 first.
std::vector<std::string> TopRows(std::vector<std::string> rows) {
  // Pads the list with empty rows up to BOARD_LAST_ROW + 1, so the picture covers the whole height
  // and the rows passed in keep their places from row 0 down; the short pictures in the tables are
  // passed without it.
  rows.resize(BOARD_LAST_ROW + 1, ".........");
  return rows;
}

// One row of the turn table. In "pair 1 cw: left taken, kicked right" the pivot is at column 5 and
// the picture's index 3 is column 4, so the arm cannot go left and the whole piece moves to column
// 6; with both sides taken nothing moves and after equals before.
struct TurnCase {
  const char* what;
  std::vector<std::string> picture;
  int32_t kind;
  Pose before;
  int32_t pressed;
  Pose after;  // equal to before when the turn is refused
};

// Pieces at piece row 12 have their pivot on board row 16: the side tests
// look at board row 17, the downward test at row 18.
const TurnCase TURN_CASES[] = {
    // Pairs, arm from right.
    {"pair 0 cw: arm down, nothing under", {}, PIECE_PAIR, {0, 5, 12, 5}, CW, {1, 5, 12, 5}},
    {"pair 0 cw: lifted over a block two rows under the pivot", {".....0...", "....00..."}, PIECE_PAIR, {0, 5, 12, 5}, CW, {1, 5, 11, 5}},
    {"pair 0 cw: a row above the floor, lifted, subRow kept", {".....0..."}, PIECE_PAIR, {0, 5, 13, 7}, CW, {1, 5, 12, 7}},
    {"pair 0 cw: on the floor, lifted to row 13, subRow 0", {}, PIECE_PAIR, {0, 5, 14, 9}, CW, {1, 5, 13, 0}},
    {"pair 0 ccw: arm up, nothing tested", {"....0....", ".........", "....00...", "....00..."}, PIECE_PAIR, {0, 5, 12, 0}, CCW, {3, 5, 12, 0}},
    // Pairs, arm from below.
    {"pair 1 cw: arm left", {}, PIECE_PAIR, {1, 5, 12, 0}, CW, {2, 5, 12, 0}},
    {"pair 1 cw: left taken, kicked right", {"...0.....", "...0....."}, PIECE_PAIR, {1, 5, 12, 0}, CW, {2, 6, 12, 0}},
    {"pair 1 cw: left wall, kicked to column 2", {}, PIECE_PAIR, {1, 1, 12, 0}, CW, {2, 2, 12, 0}},
    {"pair 1 cw: both sides taken, refused", {"...0.0...", "...000..."}, PIECE_PAIR, {1, 5, 12, 0}, CW, {1, 5, 12, 0}},
    {"pair 1 ccw: arm right", {}, PIECE_PAIR, {1, 5, 12, 0}, CCW, {0, 5, 12, 0}},
    {"pair 1 ccw: right taken, kicked left", {".....0...", ".....0..."}, PIECE_PAIR, {1, 5, 12, 0}, CCW, {0, 4, 12, 0}},
    {"pair 1 ccw: right wall, kicked to column 8", {}, PIECE_PAIR, {1, 9, 12, 0}, CCW, {0, 8, 12, 0}},
    {"pair 1 ccw: both sides taken, refused", {"...0.0...", "...000..."}, PIECE_PAIR, {1, 5, 12, 0}, CCW, {1, 5, 12, 0}},
    // Pairs, arm from left.
    {"pair 2 cw: arm up, nothing tested", {"....0....", ".........", "...00....", "...00...."}, PIECE_PAIR, {2, 5, 12, 0}, CW, {3, 5, 12, 0}},
    {"pair 2 ccw: arm down, nothing under", {}, PIECE_PAIR, {2, 5, 12, 3}, CCW, {1, 5, 12, 3}},
    {"pair 2 ccw: lifted over a block", {"...0.....", "...00...."}, PIECE_PAIR, {2, 5, 12, 3}, CCW, {1, 5, 11, 3}},
    {"pair 2 ccw: on the floor, lifted", {}, PIECE_PAIR, {2, 5, 14, 0}, CCW, {1, 5, 13, 0}},
    // Pairs, arm from above.
    {"pair 3 cw: arm right", {}, PIECE_PAIR, {3, 5, 12, 0}, CW, {0, 5, 12, 0}},
    {"pair 3 cw: right taken, kicked left", {".....0...", ".....0..."}, PIECE_PAIR, {3, 5, 12, 0}, CW, {0, 4, 12, 0}},
    {"pair 3 cw: right wall, kicked to column 8", {}, PIECE_PAIR, {3, 9, 12, 0}, CW, {0, 8, 12, 0}},
    {"pair 3 cw: right wall, column 8 taken, refused", {".......0.", ".......0."}, PIECE_PAIR, {3, 9, 12, 0}, CW, {3, 9, 12, 0}},
    {"pair 3 cw: both sides taken, refused", {"...0.0...", "...000..."}, PIECE_PAIR, {3, 5, 12, 0}, CW, {3, 5, 12, 0}},
    {"pair 3 cw: bottom row tests its own row", {".....0..."}, PIECE_PAIR, {3, 5, 14, 0}, CW, {0, 4, 14, 0}},
    {"pair 3 ccw: arm left", {}, PIECE_PAIR, {3, 5, 12, 0}, CCW, {2, 5, 12, 0}},
    {"pair 3 ccw: left taken, kicked right", {"...0.....", "...0....."}, PIECE_PAIR, {3, 5, 12, 0}, CCW, {2, 6, 12, 0}},
    {"pair 3 ccw: left wall, kicked to column 2", {}, PIECE_PAIR, {3, 1, 12, 0}, CCW, {2, 2, 12, 0}},
    {"pair 3 ccw: both sides taken, refused", {"...0.0...", "...000..."}, PIECE_PAIR, {3, 5, 12, 0}, CCW, {3, 5, 12, 0}},

    // Triples laid flat, turned upright.
    {"triple 0 cw: upright, nothing under", {}, PIECE_TRIPLE, {0, 5, 12, 4}, CW, {1, 5, 12, 4}},
    {"triple 0 ccw: upright, nothing under", {}, PIECE_TRIPLE, {0, 5, 12, 4}, CCW, {3, 5, 12, 4}},
    {"triple 2 cw: upright, nothing under", {}, PIECE_TRIPLE, {2, 5, 12, 4}, CW, {3, 5, 12, 4}},
    {"triple 2 ccw: upright, nothing under", {}, PIECE_TRIPLE, {2, 5, 12, 4}, CCW, {1, 5, 12, 4}},
    {"triple 0 cw: lifted over a block", {"....0...."}, PIECE_TRIPLE, {0, 5, 12, 4}, CW, {1, 5, 11, 4}},
    {"triple 2 ccw: lifted over a block", {"....0...."}, PIECE_TRIPLE, {2, 5, 12, 4}, CCW, {1, 5, 11, 4}},
    {"triple 0 cw: on the floor, lifted, subRow 0", {}, PIECE_TRIPLE, {0, 5, 14, 6}, CW, {1, 5, 13, 0}},
    {"triple 2 cw: on the floor, lifted, subRow 0", {}, PIECE_TRIPLE, {2, 5, 14, 6}, CW, {3, 5, 13, 0}},
    // Upright triples laid flat: both directions test the same cells.
    {"triple 1 cw: both sides free", {}, PIECE_TRIPLE, {1, 5, 12, 0}, CW, {2, 5, 12, 0}},
    {"triple 1 ccw: both sides free", {}, PIECE_TRIPLE, {1, 5, 12, 0}, CCW, {0, 5, 12, 0}},
    {"triple 3 cw: both sides free", {}, PIECE_TRIPLE, {3, 5, 12, 0}, CW, {0, 5, 12, 0}},
    {"triple 3 ccw: both sides free", {}, PIECE_TRIPLE, {3, 5, 12, 0}, CCW, {2, 5, 12, 0}},
    {"triple 1 cw: left taken, kicked right", {"...0.....", "...0....."}, PIECE_TRIPLE, {1, 5, 12, 0}, CW, {2, 6, 12, 0}},
    {"triple 3 ccw: left taken, kicked right", {"...0.....", "...0....."}, PIECE_TRIPLE, {3, 5, 12, 0}, CCW, {2, 6, 12, 0}},
    {"triple: left taken, two right taken, refused", {"...0..0..", "...0..0.."}, PIECE_TRIPLE, {1, 5, 12, 0}, CW, {1, 5, 12, 0}},
    {"triple 1 ccw: right taken, kicked left", {".....0...", ".....0..."}, PIECE_TRIPLE, {1, 5, 12, 0}, CCW, {0, 4, 12, 0}},
    {"triple 3 cw: right taken, kicked left", {".....0...", ".....0..."}, PIECE_TRIPLE, {3, 5, 12, 0}, CW, {0, 4, 12, 0}},
    {"triple: right taken, two left taken, refused", {"..0..0...", "..0..0..."}, PIECE_TRIPLE, {3, 5, 12, 0}, CW, {3, 5, 12, 0}},
    {"triple: both sides taken, refused", {"...0.0...", "...0.0..."}, PIECE_TRIPLE, {1, 5, 12, 0}, CCW, {1, 5, 12, 0}},
    {"triple at the left wall, kicked to column 2", {}, PIECE_TRIPLE, {1, 1, 12, 0}, CW, {2, 2, 12, 0}},
    {"triple at the left wall, column 3 taken, refused", {"..0......", "..0......"}, PIECE_TRIPLE, {1, 1, 12, 0}, CW, {1, 1, 12, 0}},
    {"triple at the right wall, kicked to column 8", {}, PIECE_TRIPLE, {3, 9, 12, 0}, CCW, {2, 8, 12, 0}},
    {"triple at the right wall, column 7 taken, refused", {"......0..", "......0.."}, PIECE_TRIPLE, {3, 9, 12, 0}, CCW, {3, 9, 12, 0}},

    // Nothing may go above board row 0 (piece row -4 is board row 0).
    {"pair arm up from the top row, refused", {}, PIECE_PAIR, {0, 5, -4, 0}, CCW, {0, 5, -4, 0}},
    {"pair arm up from row 1", {}, PIECE_PAIR, {2, 5, -3, 0}, CW, {3, 5, -3, 0}},
    {"pair lifted off the top row, refused", TopRows({".........", ".....0...", "....00..."}), PIECE_PAIR, {0, 5, -4, 0}, CW, {0, 5, -4, 0}},
    {"pair lifted onto the top row", TopRows({".........", ".........", ".....0...", "....00..."}), PIECE_PAIR, {0, 5, -3, 0}, CW, {1, 5, -4, 0}},
    {"triple upright from the top row, refused", {}, PIECE_TRIPLE, {0, 5, -4, 0}, CW, {0, 5, -4, 0}},
    {"triple upright from row 1", {}, PIECE_TRIPLE, {2, 5, -3, 0}, CCW, {1, 5, -3, 0}},
    {"triple lifted to the top row, refused", TopRows({".........", ".........", "....0....", "...000...", "...000..."}), PIECE_TRIPLE, {0, 5, -3, 0}, CW, {0, 5, -3, 0}},
    {"triple lifted, end block on row 0", TopRows({".........", ".........", ".........", "....0....", "...000..."}), PIECE_TRIPLE, {0, 5, -2, 0}, CW, {1, 5, -3, 0}},
};

// A turn that brings the arm or a triple's end downward looks two rows under the pivot. In "pair
// lifted onto the top row" the pivot is on board row 1 and column 5 of board row 3 is taken, so
// the piece rises to piece row -4; started one row higher the same lift would leave board row 0
// and is refused.
TEST(RotatePiece, EveryRowOfThePairAndTripleTables) {
  for (const TurnCase& c : TURN_CASES) {
    // At piece row 14 the pivot is on the floor row, so a downward turn always lifts by one and
    // the expected subRow is 0; from piece row 13 the lift keeps subRow, as in the subRow 7 case.
    const Board board = BoardFromPicture(c.picture);
    ActivePiece piece = Piece(c.kind, c.before);
    // false marks the piece as falling, which is why the lock fields must come back untouched.
    RotatePiece(piece, board, false, c.pressed);
    EXPECT_EQ(piece.orientation, c.after.orientation) << c.what;
    EXPECT_EQ(piece.column, c.after.column) << c.what;
    EXPECT_EQ(piece.row, c.after.row) << c.what;
    EXPECT_EQ(piece.subRow, c.after.subRow) << c.what;
    // A falling piece turns for free.
    EXPECT_EQ(piece.lockTimer, PIECE_LOCK_FRAMES) << c.what;
    EXPECT_EQ(piece.lockResets, PIECE_LOCK_RESETS) << c.what;
  }
}

// One button word and the orientation a pair starting at ORIENTATION_BELOW should end with.
struct ButtonCase {
  int32_t pressed;
  int32_t orientation;  // from ORIENTATION_BELOW, in an empty well
};

TEST(RotatePiece, ButtonsTurnOnPressAndClockwiseWins) {
  // 0x10 and 0x40 each turn clockwise (1 to 2), 0x20 and 0x80 counterclockwise (1 to 0); a word
  // holding one of each still gives 2, so clockwise wins. A zero word and a word of only other
  // bits leave orientation 1.
  const ButtonCase cases[] = {
      {0x10, 2}, {0x40, 2}, {0x20, 0}, {0x80, 0}, {0x10 | 0x20, 2}, {0x80 | 0x40, 2}, {0, 1}, {0x0f | 0x100, 1},
  };
  const Board board = BoardFromPicture({});
  for (const ButtonCase& c : cases) {
    // A fresh piece for every word, at piece row 3, far from the top and the floor, so only the
    // buttons decide the result.
    ActivePiece piece = Piece(PIECE_PAIR, {ORIENTATION_BELOW, 5, 3, 0});
    RotatePiece(piece, board, false, c.pressed);
    EXPECT_EQ(piece.orientation, c.orientation) << "pressed " << c.pressed;
  }
}

// One resting-turn case: the lock state going in, whether the piece rests, the button word, and
// the orientation and lock state expected after.
struct RestingCase {
  const char* what;
  std::vector<std::string> picture;
  Pose before;
  bool resting;
  int32_t lockTimer, lockResets, pressed;
  int32_t orientationAfter, lockTimerAfter, lockResetsAfter;
};

TEST(RotatePiece, WhileRestingEveryAttemptRearmsTheLock) {
  const std::vector<std::string> walledIn = {"...0.0...", "...000..."};
  // Read across the rows: a resting piece with a reset left and a running timer spends one reset
  // and sets the timer to 20 on every press, turned or refused, as "resting, refused" turns 7 and
  // 3 into 20 and 2. With resets or timer at 0 the press does nothing, not even the turn; a
  // falling piece turns without touching either.
  const RestingCase cases[] = {
      {"falling: free", {}, {1, 5, 12, 0}, false, 7, 3, CW, 2, 7, 3},
      {"falling without resets: still turns", {}, {1, 5, 12, 0}, false, 7, 0, CW, 2, 7, 0},
      {"resting, turned", {}, {1, 5, 13, 0}, true, 7, 3, CW, 2, 20, 2},
      {"resting, refused", walledIn, {1, 5, 12, 0}, true, 7, 3, CW, 1, 20, 2},
      {"resting, refused above row 0", {}, {0, 5, -4, 0}, true, 7, 3, CCW, 0, 20, 2},
      {"resting, last reset", {}, {1, 5, 13, 0}, true, 7, 1, CCW, 0, 20, 0},
      {"resting, no reset left: no turn", {}, {1, 5, 13, 0}, true, 7, 0, CW, 1, 7, 0},
      {"resting, timer run out: no turn", {}, {1, 5, 13, 0}, true, 0, 3, CW, 1, 0, 3},
      {"resting, no button", {}, {1, 5, 13, 0}, true, 7, 3, 0, 1, 7, 3},
  };
  for (const RestingCase& c : cases) {
    const Board board = BoardFromPicture(c.picture);
    ActivePiece piece = Piece(PIECE_PAIR, c.before);
    // Overrides the full values Piece gave, so cases can start from a nearly spent lock.
    piece.lockTimer = c.lockTimer;
    piece.lockResets = c.lockResets;
    // The third argument tells RotatePiece whether the piece is resting, which decides whether the
    // lock is touched at all.
    RotatePiece(piece, board, c.resting, c.pressed);
    EXPECT_EQ(piece.orientation, c.orientationAfter) << c.what;
    EXPECT_EQ(piece.lockTimer, c.lockTimerAfter) << c.what;
    EXPECT_EQ(piece.lockResets, c.lockResetsAfter) << c.what;
  }
}

// A resting piece walled in on both sides: every press is refused, and each
// of the first 120 re-arms the lock; then it locks 20 resting frames later.
TEST(StepActivePiece, ARestingPieceRearmsTheLockAtMost120Times) {
  // Blocks at columns 4 and 6 of board row 17 and columns 4 to 6 of row 18 leave a one-cell slot
  // under the pivot at column 5: the pair rests at once, and its clockwise turn finds column 4
  // taken and the kick to column 6 taken, as in "pair 1 cw: both sides taken, refused".
  Board board = BoardFromPicture({"...0.0...", "...000..."});
  ActivePiece piece = Piece(PIECE_PAIR, {ORIENTATION_BELOW, 5, 12, 0});
  int32_t frame = 0;
  // 1000 is only a bound that keeps the loop finite; the break on locking leaves frame at the
  // locking frame, and reaching the bound would fail the frame check.
  for (; frame < 1000; ++frame) {
    const int32_t pressed = frame % 2 == 0 ? CW : 0;  // a fresh press every other frame
    // True on the frame the piece locks.
    if (StepActivePiece(piece, board, 0, pressed)) break;
  }
  // Each refused press spent one reset, so none is left.
  EXPECT_EQ(piece.lockResets, 0);
  EXPECT_EQ(piece.column, 0);
  // The 120th press is on frame 238; its 20th resting frame after is 258.
  EXPECT_EQ(frame, 258);
  // The pair locks where it started: pivot colour 2 on board row 16 above arm colour 1 in the slot
  // on row 17, both at column 5.
  EXPECT_EQ(BoardPicture(board), Picture({"....2....", "...010...", "...000..."}));
}

}  // namespace
