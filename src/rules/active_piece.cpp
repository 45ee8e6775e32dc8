// SPDX-License-Identifier: MIT
#include "rules/active_piece.h"

#include "rules/rotation.h"

const int32_t footOffset[2][4] = {
    {1, 2, 1, 1},  // pair: only the arm below reaches two rows down
    {1, 2, 1, 2},  // triple: arm below or tail below
};

namespace {

// Column and row steps from the pivot to the arm, by orientation.
constexpr int32_t ARM_DC[4] = {1, 0, -1, 0};
constexpr int32_t ARM_DR[4] = {0, 1, 0, -1};

bool Horizontal(int32_t orientation) { return (orientation & 1) == 0; }

}  // namespace

int32_t PieceCells(int32_t kind, int32_t orientation, int32_t column, int32_t row, BlockCell cells[3]) {
  const int32_t r = row + PIECE_ROW_OFFSET;
  const int32_t dc = ARM_DC[orientation & 3], dr = ARM_DR[orientation & 3];
  cells[0] = {column, r};
  cells[1] = {column + dc, r + dr};
  if (kind != PIECE_TRIPLE) return 2;
  cells[2] = {column - dc, r - dr};
  return 3;
}

bool IsFreeCell(const Board& board, int32_t column, int32_t row) {
  if (column < 0 || column >= BOARD_COLUMNS || row < 0 || row >= BOARD_ROWS) return false;
  return board.cells[column][row].color == CELL_EMPTY;
}

bool CanFall(const Board& board, int32_t kind, int32_t orientation, int32_t column, int32_t row) {
  const int32_t below = row + PIECE_ROW_OFFSET + footOffset[kind & 1][orientation & 3];
  if (below >= BOARD_FLOOR_ROW) return false;
  if (!IsFreeCell(board, column, below)) return false;
  if (!Horizontal(orientation)) return true;
  if (kind == PIECE_TRIPLE) return IsFreeCell(board, column - 1, below) && IsFreeCell(board, column + 1, below);
  return IsFreeCell(board, column + ARM_DC[orientation & 3], below);
}

int32_t LeftLimit(int32_t kind, int32_t orientation) {
  if (!Horizontal(orientation)) return BOARD_FIRST_COLUMN;
  if (kind == PIECE_TRIPLE || orientation == ORIENTATION_LEFT) return BOARD_FIRST_COLUMN + 1;
  return BOARD_FIRST_COLUMN;
}

int32_t RightLimit(int32_t kind, int32_t orientation) {
  if (!Horizontal(orientation)) return BOARD_LAST_COLUMN;
  if (kind == PIECE_TRIPLE || orientation == ORIENTATION_RIGHT) return BOARD_LAST_COLUMN - 1;
  return BOARD_LAST_COLUMN;
}

bool SpawnPiece(ActivePiece& piece, NextPiece& next, const Board& board) {
  piece.armColor = next.nextArm;
  piece.pivotColor = next.nextPivot;
  piece.tailColor = next.nextTail;
  piece.orientation = ORIENTATION_ABOVE;
  piece.lockTimer = PIECE_LOCK_FRAMES;
  piece.lockResets = PIECE_LOCK_RESETS;
  piece.shiftDelay = 0;
  piece.column = SPAWN_COLUMN;
  piece.row = 0;
  piece.subRow = 0;
  piece.kind = PIECE_PAIR;
  if (piece.tailColor >= 0) {
    // The tail hangs below the pivot, so a triple starts a row higher and its
    // lowest block sits on the spawn cell as a pair's pivot does.
    piece.row = -1;
    piece.kind = PIECE_TRIPLE;
  }
  DrawNextPiece(next);
  return board.cells[SPAWN_COLUMN][SPAWN_ROW].color == CELL_EMPTY;
}

bool FallPiece(ActivePiece& piece, const Board& board, int32_t held) {
  if (CanFall(board, piece.kind, piece.orientation, piece.column, piece.row)) {
    piece.subRow += (held & INPUT_DOWN) != 0 ? PIECE_FALL_FAST : PIECE_FALL_SLOW;
    if (piece.subRow >= PIECE_SUBROWS) {
      piece.row += piece.subRow / PIECE_SUBROWS;
      piece.subRow %= PIECE_SUBROWS;
    }
    if (CanFall(board, piece.kind, piece.orientation, piece.column, piece.row)) return false;
    piece.subRow = 0;  // landed: sit flush on the support
  }
  // A piece that was already resting keeps its subRow.
  piece.lockTimer -= 1;
  return true;
}

void ShiftPiece(ActivePiece& piece, const Board& board, int32_t held) {
  if (piece.shiftDelay > 0) {
    piece.shiftDelay -= 1;
    return;
  }
  int32_t step = 0;
  if ((held & INPUT_LEFT) != 0) {
    if (piece.column <= LeftLimit(piece.kind, piece.orientation)) return;
    step = -1;
  } else if ((held & INPUT_RIGHT) != 0) {
    if (piece.column >= RightLimit(piece.kind, piece.orientation)) return;
    step = 1;
  } else {
    return;
  }
  // The board is settled while a piece is active, so free cells under the
  // bottom blocks at the new column also mean free cells for the blocks.
  if (CanFall(board, piece.kind, piece.orientation, piece.column + step, piece.row)) piece.column += step;
  piece.shiftDelay = PIECE_SHIFT_DELAY;
}

void LockPiece(ActivePiece& piece, Board& board) {
  BlockCell cells[3];
  const int32_t colors[3] = {piece.pivotColor, piece.armColor, piece.tailColor};
  const int32_t count = PieceCells(piece.kind, piece.orientation, piece.column, piece.row, cells);
  for (int32_t i = 0; i < count; ++i) {
    if (!InPlayfield(cells[i].column, cells[i].row)) continue;
    Cell& cell = board.cells[cells[i].column][cells[i].row];
    cell.color = colors[i];
    cell.fallY = -1;
    cell.marked = 0;
  }
  piece.column = 0;
}

bool StepActivePiece(ActivePiece& piece, Board& board, int32_t held, int32_t pressed) {
  const bool resting = FallPiece(piece, board, held);
  RotatePiece(piece, board, resting, pressed);
  // The lock comes after the sideways step: a step in the last resting frame
  // still moves the piece, even off its support.
  ShiftPiece(piece, board, held);
  if (piece.lockTimer > 0) return false;
  LockPiece(piece, board);
  return true;
}
