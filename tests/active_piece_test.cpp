// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_picture.h"
#include "rules/active_piece.h"
#include "rules/random.h"

namespace {

// Colours 1 (arm), 2 (pivot) and, for a triple, 3 (tail), so a locked piece
// shows which block went where.
ActivePiece Piece(int32_t kind, int32_t orientation, int32_t column, int32_t row, int32_t subRow = 0) {
  ActivePiece p{};
  p.kind = kind;
  p.orientation = orientation;
  p.column = column;
  p.row = row;
  p.subRow = subRow;
  p.armColor = 1;
  p.pivotColor = 2;
  // Only a triple has a tail; a pair gets tail colour -1, the same value SpawnPiece leaves on a
  // pair.
  p.tailColor = kind == PIECE_TRIPLE ? 3 : -1;
  // The tests below expect a fresh piece to read 20 lock frames and 120 resets, the values
  // SpawnPiece also sets.
  p.lockTimer = PIECE_LOCK_FRAMES;
  p.lockResets = PIECE_LOCK_RESETS;
  p.shiftDelay = 0;
  return p;
}

// With no rows, BoardFromPicture gives a reset board with every playfield cell empty.
const std::vector<std::string> EMPTY_WELL = {};

// --- spawn -----------------------------------------------------------------

TEST(SpawnPiece, PairEntersWithItsPivotOnTheSpawnCell) {
  const Board board = BoardFromPicture(EMPTY_WELL);
  // Seeding fixes the colours SpawnPiece draws for the following piece, and the checks at the end
  // depend on them.
  RandSeedFrom(1);
  NextPiece next{4, 0, -1};
  // The piece starts as a triple with sub-row progress and stale lock fields, so each field
  // checked below proves that SpawnPiece overwrote it.
  ActivePiece piece = Piece(PIECE_TRIPLE, 0, 0, 9, 7);
  piece.lockTimer = 3;
  piece.lockResets = 0;
  piece.shiftDelay = 2;
  EXPECT_TRUE(SpawnPiece(piece, next, board));
  EXPECT_EQ(piece.column, 5);
  EXPECT_EQ(piece.row, 0);
  EXPECT_EQ(piece.subRow, 0);
  EXPECT_EQ(piece.orientation, ORIENTATION_ABOVE);
  EXPECT_EQ(piece.kind, PIECE_PAIR);
  EXPECT_EQ(piece.armColor, 4);
  EXPECT_EQ(piece.pivotColor, 0);
  EXPECT_EQ(piece.tailColor, -1);
  EXPECT_EQ(piece.lockTimer, 20);
  EXPECT_EQ(piece.lockResets, 120);
  EXPECT_EQ(piece.shiftDelay, 0);
  BlockCell cells[3];
  // PieceCells puts the pivot four rows below the piece's row: row 0 places it on row 4, the spawn
  // cell, with the arm one row above it.
  ASSERT_EQ(PieceCells(piece.kind, piece.orientation, piece.column, piece.row, cells), 2);
  EXPECT_EQ(cells[0].column, 5);  // pivot
  EXPECT_EQ(cells[0].row, 4);
  EXPECT_EQ(cells[1].column, 5);  // arm
  EXPECT_EQ(cells[1].row, 3);
  // The next piece was drawn from the generator (seed 1 gives 1, 2, pair).
  EXPECT_EQ(next.nextArm, 1);
  EXPECT_EQ(next.nextPivot, 2);
  EXPECT_EQ(next.nextTail, -1);
}

TEST(SpawnPiece, TripleEntersARowHigherWithItsTailOnTheSpawnCell) {
  const Board board = BoardFromPicture(EMPTY_WELL);
  RandSeedFrom(1);  // each test may run in a process of its own
  // A tail colour of 5 rather than -1 makes the next piece a triple.
  NextPiece next{4, 0, 5};
  ActivePiece piece{};
  EXPECT_TRUE(SpawnPiece(piece, next, board));
  EXPECT_EQ(piece.kind, PIECE_TRIPLE);
  // Row -1 puts the pivot on row 3, four rows lower, so the tail under it sits on the spawn cell
  // at row 4 instead of the pivot.
  EXPECT_EQ(piece.row, -1);
  EXPECT_EQ(piece.tailColor, 5);
  BlockCell cells[3];
  ASSERT_EQ(PieceCells(piece.kind, piece.orientation, piece.column, piece.row, cells), 3);
  EXPECT_EQ(cells[0].row, 3);  // pivot
  EXPECT_EQ(cells[1].row, 2);  // arm
  EXPECT_EQ(cells[2].row, 4);  // tail
}

TEST(SpawnPiece, OnlyTheSpawnCellDecidesGameOver) {
  struct Case {
    const char* what;
    int32_t column, row;
    bool entered;
  };
  const Case cases[] = {
      {"spawn cell taken", 5, 4, false},
      {"cell above it taken", 5, 3, true},
      {"cell beside it taken", 4, 4, true},
  };
  for (const Case& c : cases) {
    Board board = BoardFromPicture(EMPTY_WELL);
    // Colour 0 is a block, so this fills one cell; only a block at (5, 4), the spawn cell, stops
    // the piece from entering.
    board.cells[c.column][c.row].color = 0;
    // Each case is reseeded so that it draws the same next piece, arm 1, as the first test does.
    RandSeedFrom(1);
    NextPiece next{3, 3, -1};
    ActivePiece piece{};
    EXPECT_EQ(SpawnPiece(piece, next, board), c.entered) << c.what;
    // Even on game over the piece and the next piece are set up.
    EXPECT_EQ(piece.column, 5) << c.what;
    EXPECT_EQ(piece.armColor, 3) << c.what;
    EXPECT_EQ(next.nextArm, 1) << c.what;
  }
}

// --- falling -----------------------------------------------------------------

struct FallCase {
  const char* what;
  // held is the pad word passed on every frame; framesPerRow is the number of calls needed to move
  // one row.
  int32_t held;
  int32_t framesPerRow;
};

TEST(FallPiece, OneRowIn32FramesOrIn2WithDown) {
  // Only the Down bit changes the rate: other bits, even unnamed ones, keep the slow rate, and
  // Left in the same word does not stop the fast one.
  const FallCase cases[] = {
      {"no input", 0, 32},
      {"Down held", INPUT_DOWN, 2},
      {"Down with other bits", INPUT_DOWN | INPUT_LEFT | 0x100, 2},
      {"other bits only", INPUT_RIGHT | 0x08, 32},
  };
  const Board board = BoardFromPicture(EMPTY_WELL);
  for (const FallCase& c : cases) {
    ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 0);
    for (int32_t row = 1; row <= 3; ++row) {
      // Every frame but the last of each row leaves the row as it was; the last frame moves it one
      // row and wraps subRow back to 0. The rates fit 32 sub-row steps to a row, with one step a
      // frame or 16 with Down.
      for (int32_t f = 1; f < c.framesPerRow; ++f) {
        EXPECT_FALSE(FallPiece(piece, board, c.held));
        ASSERT_EQ(piece.row, row - 1) << c.what << ", frame " << f;
      }
      EXPECT_FALSE(FallPiece(piece, board, c.held));
      ASSERT_EQ(piece.row, row) << c.what;
      ASSERT_EQ(piece.subRow, 0) << c.what;
    }
    // Rows 0 to 3 of an empty well never give a resting frame, so the lock timer is never touched.
    EXPECT_EQ(piece.lockTimer, 20) << c.what;
  }
}

TEST(FallPiece, NeverMoreThanOneRowAFrame) {
  const Board board = BoardFromPicture(EMPTY_WELL);
  // Down adds 16, so 20 + 16 = 36 passes 32 once: the piece moves one row down with 4 left over.
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3, 20);  // a slow fall, then Down
  FallPiece(piece, board, INPUT_DOWN);
  EXPECT_EQ(piece.row, 4);
  EXPECT_EQ(piece.subRow, 4);
}

struct CanFallCase {
  const char* what;
  std::vector<std::string> picture;
  int32_t kind, orientation, column, row;
  bool expected;
};

TEST(CanFall, LooksUnderTheBottomBlocks) {
  // The last picture string is row 18 and character i is column i + 1, while the pivot sits four
  // rows below row. A vertical pair at row 14 therefore has its pivot on row 18 over the floor,
  // and at row 13 it has room. For a triple, RIGHT puts the tail on the left and LEFT puts it on
  // the right, so both ends are checked.
  const CanFallCase cases[] = {
      {"vertical pair over the floor", {}, PIECE_PAIR, ORIENTATION_ABOVE, 5, 14, false},
      {"vertical pair a row higher", {}, PIECE_PAIR, ORIENTATION_ABOVE, 5, 13, true},
      {"arm below on the bottom row", {}, PIECE_PAIR, ORIENTATION_BELOW, 5, 13, false},
      {"arm below over a block", {"....0....", "....0...."}, PIECE_PAIR, ORIENTATION_BELOW, 5, 11, false},
      {"arm below, one row higher", {"....0....", "....0...."}, PIECE_PAIR, ORIENTATION_BELOW, 5, 10, true},
      {"arm right over a block", {".....0..."}, PIECE_PAIR, ORIENTATION_RIGHT, 5, 13, false},
      {"pivot over a block, arm right", {"....0...."}, PIECE_PAIR, ORIENTATION_RIGHT, 5, 13, false},
      {"arm left over a block", {"...0....."}, PIECE_PAIR, ORIENTATION_LEFT, 5, 13, false},
      {"arm left, block on the right", {".....0..."}, PIECE_PAIR, ORIENTATION_LEFT, 5, 13, true},
      {"horizontal triple, left end", {"...0....."}, PIECE_TRIPLE, ORIENTATION_RIGHT, 5, 13, false},
      {"horizontal triple, right end", {".....0..."}, PIECE_TRIPLE, ORIENTATION_LEFT, 5, 13, false},
      {"horizontal triple, gaps beside", {"..0...0.."}, PIECE_TRIPLE, ORIENTATION_RIGHT, 5, 13, true},
      {"triple, tail below, bottom row", {}, PIECE_TRIPLE, ORIENTATION_ABOVE, 5, 13, false},
      {"triple, tail below, higher", {}, PIECE_TRIPLE, ORIENTATION_ABOVE, 5, 12, true},
      {"triple, arm below on a block", {"....0...."}, PIECE_TRIPLE, ORIENTATION_BELOW, 5, 12, false},
      {"block in a hidden row", {"....0....", ".........", ".........", ".........", ".........",
                                 ".........", ".........", ".........", ".........", ".........",
                                 ".........", ".........", ".........", ".........", ".........",
                                 ".........", "........."},
       PIECE_PAIR, ORIENTATION_ABOVE, 5, -3, false},
  };
  // In the last case the 17-row picture starts at row 2, and row -3 puts the pivot on row 1, right
  // above the block at (5, 2).
  for (const CanFallCase& c : cases) {
    const Board board = BoardFromPicture(c.picture);
    EXPECT_EQ(CanFall(board, c.kind, c.orientation, c.column, c.row), c.expected) << c.what;
  }
}

// --- resting and the lock --------------------------------------------------

// Runs frames with the given pad words; returns the frame (1-based) on which
// the piece locked, or 0.
int32_t RunUntilLock(ActivePiece& piece, Board& board, int32_t frames, int32_t held = 0, int32_t pressed = 0) {
  for (int32_t f = 1; f <= frames; ++f) {
    // StepActivePiece returns true on the frame it locks the piece into the board.
    if (StepActivePiece(piece, board, held, pressed)) return f;
  }
  return 0;
}

TEST(StepActivePiece, LocksInThe20thRestingFrameCountingTheLanding) {
  Board board = BoardFromPicture(EMPTY_WELL);
  // With subRow 31, one more step completes the row, so the first frame lands the pivot on row 18.
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 13, 31);
  EXPECT_FALSE(StepActivePiece(piece, board, 0, 0));  // lands on the floor
  EXPECT_EQ(piece.row, 14);
  EXPECT_EQ(piece.subRow, 0);
  // The landing frame already counts as resting, so 19 frames remain and the 19th of them locks,
  // 20 resting frames in all.
  EXPECT_EQ(piece.lockTimer, 19);
  EXPECT_EQ(RunUntilLock(piece, board, 40), 19);
  // After locking, the piece's column reads 0, as the LockPiece test below also shows.
  EXPECT_EQ(piece.column, 0);
  EXPECT_EQ(BoardPicture(board), Picture({"....1....", "....2...."}));
}

TEST(StepActivePiece, RestingKeepsSubRowUntilItFallsAgain) {
  // A piece set down with some sub-row progress on a support keeps it.
  Board board = BoardFromPicture({"....0...."});
  // Row 13 puts the pivot on row 17 over the block at (5, 18); Down is held but nothing can move,
  // so subRow stays 7 and the frame counts as resting.
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 13, 7);
  StepActivePiece(piece, board, INPUT_DOWN, 0);
  EXPECT_EQ(piece.subRow, 7);
  EXPECT_EQ(piece.lockTimer, 19);
}

TEST(StepActivePiece, ATurnWhileRestingRearmsTheLock) {
  Board board = BoardFromPicture(EMPTY_WELL);
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 14);
  // At row 14 the pair already rests on the floor, so ten frames run the timer from 20 down to 10
  // without locking.
  EXPECT_EQ(RunUntilLock(piece, board, 10), 0);
  EXPECT_EQ(piece.lockTimer, 10);
  EXPECT_FALSE(StepActivePiece(piece, board, 0, INPUT_TURN_CLOCKWISE));  // arm to the right
  EXPECT_EQ(piece.orientation, ORIENTATION_RIGHT);
  // The turn refills the timer to 20 and spends one of the 120 resets; that frame does not count
  // down, so 20 more frames pass before the lock.
  EXPECT_EQ(piece.lockTimer, 20);
  EXPECT_EQ(piece.lockResets, 119);
  EXPECT_EQ(RunUntilLock(piece, board, 40), 20);
  // The turned pair lies flat, with pivot 2 in column 5 and arm 1 in column 6.
  EXPECT_EQ(BoardPicture(board), Picture({"....21..."}));
}

TEST(StepActivePiece, FallingAgainDoesNotRearmTheLock) {
  // Rests on a one-block column for 5 frames, steps off it, falls and lands.
  Board board = BoardFromPicture({"....0...."});
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 13);
  // The pivot on row 17 rests on (5, 18), so five frames take the timer from 20 to 15.
  EXPECT_EQ(RunUntilLock(piece, board, 5), 0);
  EXPECT_EQ(piece.lockTimer, 15);
  StepActivePiece(piece, board, INPUT_LEFT, 0);  // rests once more, then steps
  EXPECT_EQ(piece.column, 4);
  EXPECT_EQ(piece.lockTimer, 14);
  // Column 4 has no block below, so with Down the pair falls; falling frames leave the timer as it
  // was and do not refill it.
  EXPECT_FALSE(StepActivePiece(piece, board, INPUT_DOWN, 0));  // falling: no count
  EXPECT_EQ(piece.lockTimer, 14);
  // Two Down frames of 16 sub-row steps each finish the row and land the pivot on row 18, which is
  // a resting frame again, so the timer drops to 13.
  EXPECT_FALSE(StepActivePiece(piece, board, INPUT_DOWN, 0));  // lands on the floor
  EXPECT_EQ(piece.row, 14);
  EXPECT_EQ(piece.lockTimer, 13);
  EXPECT_EQ(RunUntilLock(piece, board, 40), 13);
}

TEST(StepActivePiece, TheLastRestingFrameStillStepsSidewaysThenLocks) {
  Board board = BoardFromPicture({"....0...."});
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 13);
  // One frame of lock time is left, so this frame both steps and locks.
  piece.lockTimer = 1;
  EXPECT_TRUE(StepActivePiece(piece, board, INPUT_LEFT, 0));
  // Locked one column left, hanging over the gap the settling will close.
  EXPECT_EQ(BoardPicture(board), Picture({"...1.....", "...2.....", "....0...."}));
}

TEST(StepActivePiece, NoTurnInTheFrameTheTimerRunsOut) {
  Board board = BoardFromPicture(EMPTY_WELL);
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 14);
  // The turn bit is pressed on the last resting frame, yet the locked picture shows the pair still
  // upright.
  piece.lockTimer = 1;
  EXPECT_TRUE(StepActivePiece(piece, board, 0, INPUT_TURN_CLOCKWISE));
  EXPECT_EQ(BoardPicture(board), Picture({"....1....", "....2...."}));
}

TEST(LockPiece, WritesPivotArmAndTailAtRestAndUnmarked) {
  Board board = BoardFromPicture({"........."});
  // Empty cells in row 18 get fallY 64 and marked 1, so the checks prove LockPiece resets both
  // fields on the cells it fills.
  for (int32_t c = 4; c <= 6; ++c) board.cells[c][18] = {CELL_EMPTY, 64, 1};  // stale fields
  // ORIENTATION_LEFT puts arm 1 left of pivot 2 and tail 3 to its right, and row 14 puts all three
  // on row 18.
  ActivePiece piece = Piece(PIECE_TRIPLE, ORIENTATION_LEFT, 5, 14);
  LockPiece(piece, board);
  EXPECT_EQ(piece.column, 0);
  EXPECT_EQ(BoardPicture(board), Picture({"...123..."}));
  for (int32_t c = 4; c <= 6; ++c) {
    EXPECT_EQ(board.cells[c][18].fallY, -1);
    EXPECT_EQ(board.cells[c][18].marked, 0);
  }
}

// --- the sideways step -----------------------------------------------------

struct ShiftCase {
  const char* what;
  std::vector<std::string> picture;
  ActivePiece piece;
  int32_t held;
  // column and shiftDelay are the values expected after one call.
  int32_t column, shiftDelay;  // after the step
};

TEST(ShiftPiece, LimitsUndoneStepsAndTheDelay) {
  // The tower fills column 3 on rows 14 to 18, so a pair at row 11, whose blocks are on rows 14
  // and 15, meets it when stepping left.
  const std::vector<std::string> tower = {"..0......", "..0......", "..0......", "..0......", "..0......"};
  // Each attempted step, kept or undone, sets the delay to 4, and a running delay counts down by
  // one instead of stepping. At a column limit no step is tried and the delay stays 0. A step is
  // undone when the moved piece would overlap a block or could not fall where it lands. Holding
  // Left means Right is never tried, even when Left is stuck at its limit.
  const ShiftCase cases[] = {
      {"free step left", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3), INPUT_LEFT, 4, 4},
      {"free step right", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3), INPUT_RIGHT, 6, 4},
      {"Left wins over Right", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3), INPUT_LEFT | INPUT_RIGHT, 4, 4},
      {"Left at the limit ignores Right", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 1, 3), INPUT_LEFT | INPUT_RIGHT, 1, 0},
      {"delay running", {}, [] { auto p = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3); p.shiftDelay = 3; return p; }(),
       INPUT_LEFT, 5, 2},
      {"delay runs down without input", {}, [] { auto p = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 3); p.shiftDelay = 1; return p; }(),
       0, 5, 0},
      {"vertical pair, left limit 1", {}, Piece(PIECE_PAIR, ORIENTATION_BELOW, 1, 3), INPUT_LEFT, 1, 0},
      {"vertical pair, right limit 9", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 9, 3), INPUT_RIGHT, 9, 0},
      {"arm right, right limit 8", {}, Piece(PIECE_PAIR, ORIENTATION_RIGHT, 8, 3), INPUT_RIGHT, 8, 0},
      {"arm right, left limit 1", {}, Piece(PIECE_PAIR, ORIENTATION_RIGHT, 2, 3), INPUT_LEFT, 1, 4},
      {"arm left, left limit 2", {}, Piece(PIECE_PAIR, ORIENTATION_LEFT, 2, 3), INPUT_LEFT, 2, 0},
      {"arm left, right limit 9", {}, Piece(PIECE_PAIR, ORIENTATION_LEFT, 8, 3), INPUT_RIGHT, 9, 4},
      {"flat triple, left limit 2", {}, Piece(PIECE_TRIPLE, ORIENTATION_RIGHT, 2, 3), INPUT_LEFT, 2, 0},
      {"flat triple, right limit 8", {}, Piece(PIECE_TRIPLE, ORIENTATION_LEFT, 8, 3), INPUT_RIGHT, 8, 0},
      {"upright triple, limits 1 and 9", {}, Piece(PIECE_TRIPLE, ORIENTATION_ABOVE, 9, 3), INPUT_RIGHT, 9, 0},
      {"upright triple steps to 1", {}, Piece(PIECE_TRIPLE, ORIENTATION_BELOW, 2, 3), INPUT_LEFT, 1, 4},
      {"into a block: undone", tower, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 4, 11), INPUT_LEFT, 4, 4},
      {"onto a block it would rest on: undone", {"..0......"}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 4, 13), INPUT_LEFT, 4, 4},
      {"resting on the floor: undone", {}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 4, 14), INPUT_RIGHT, 4, 4},
      {"off a ledge into a hole", {"000.00000"}, Piece(PIECE_PAIR, ORIENTATION_ABOVE, 5, 13), INPUT_LEFT, 4, 4},
      {"flat pair resting: one end over the hole is not enough", {"000.00000"}, Piece(PIECE_PAIR, ORIENTATION_RIGHT, 5, 13),
       INPUT_LEFT, 5, 4},
  };
  for (const ShiftCase& c : cases) {
    const Board board = BoardFromPicture(c.picture);
    // The piece is a copy, so c.piece keeps its start row for the check that a sideways step never
    // moves the piece up or down.
    ActivePiece piece = c.piece;
    ShiftPiece(piece, board, c.held);
    EXPECT_EQ(piece.column, c.column) << c.what;
    EXPECT_EQ(piece.shiftDelay, c.shiftDelay) << c.what;
    EXPECT_EQ(piece.row, c.piece.row) << c.what;
  }
}

TEST(StepActivePiece, HeldDirectionStepsOnceEveryFiveFrames) {
  Board board = BoardFromPicture(EMPTY_WELL);
  ActivePiece piece = Piece(PIECE_PAIR, ORIENTATION_ABOVE, 9, 0);
  std::vector<int32_t> columns;
  // From delay 0 the first frame steps to column 8 and sets the delay to 4; the next four frames
  // count it down and the fifth steps again, one column every five frames.
  for (int32_t f = 0; f < 16; ++f) {
    StepActivePiece(piece, board, INPUT_LEFT, 0);
    columns.push_back(piece.column);
  }
  EXPECT_EQ(columns, (std::vector<int32_t>{8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 5}));
}

}  // namespace
