// SPDX-License-Identifier: MIT
#include "rules/rotation.h"

namespace {

struct Pose {
  int32_t orientation, column, row, subRow;
};

bool Vertical(int32_t orientation) { return (orientation & 1) != 0; }

// Raises the piece one row when the cell two rows under the reference row is
// taken; near the floor the piece also drops its sub-row progress.
void LiftIfBlocked(const Board& board, int32_t c, int32_t rt, Pose& pose) {
  if (IsFreeCell(board, c, rt + 2)) return;
  pose.row -= 1;
  if (pose.row >= PIECE_LAST_ROW - 1) pose.subRow = 0;
}

// A pair's arm turned to a side: test that side (toward = -1 left, +1 right)
// one row down, else kick the pivot away from it.
bool TurnPairToSide(const Board& board, int32_t c, int32_t rt, int32_t toward, Pose& pose) {
  if (IsFreeCell(board, c + toward, rt + 1)) return true;
  if (!IsFreeCell(board, c - toward, rt + 1)) return false;
  pose.column -= toward;
  return true;
}

// A vertical triple laid flat needs both neighbours, or one neighbour and the
// cell beyond it on the same side to kick into.
bool TurnTripleFlat(const Board& board, int32_t c, int32_t rt, Pose& pose) {
  const bool left = IsFreeCell(board, c - 1, rt + 1);
  const bool right = IsFreeCell(board, c + 1, rt + 1);
  if (left && right) return true;
  if (right) {
    if (!IsFreeCell(board, c + 2, rt + 1)) return false;
    pose.column += 1;
    return true;
  }
  if (left) {
    if (!IsFreeCell(board, c - 2, rt + 1)) return false;
    pose.column -= 1;
    return true;
  }
  return false;
}

// The pose a turn to orientation `to` gives, or false when it is refused.
bool TurnedPose(const ActivePiece& piece, const Board& board, int32_t to, Pose& pose) {
  const int32_t c = piece.column;
  // On the bottom row of the well the tests look one row higher, so a piece
  // there turning a block downwards always meets the floor and is lifted.
  const int32_t rt = piece.row == PIECE_LAST_ROW ? PIECE_LAST_ROW + PIECE_ROW_OFFSET - 1 : piece.row + PIECE_ROW_OFFSET;
  pose = {to, piece.column, piece.row, piece.subRow};
  if (piece.kind == PIECE_TRIPLE) {
    if (Vertical(to)) {
      LiftIfBlocked(board, c, rt, pose);
      return true;
    }
    return TurnTripleFlat(board, c, rt, pose);
  }
  switch (to) {
    case ORIENTATION_BELOW:
      LiftIfBlocked(board, c, rt, pose);
      return true;
    case ORIENTATION_ABOVE:
      return true;
    case ORIENTATION_LEFT:
      return TurnPairToSide(board, c, rt, -1, pose);
    default:
      return TurnPairToSide(board, c, rt, +1, pose);
  }
}

// Nothing above the board's top row exists: a lift or an upward turn near
// the top that would put a block there is refused.
bool InsideWell(const ActivePiece& piece, const Pose& pose) {
  BlockCell cells[3];
  const int32_t count = PieceCells(piece.kind, pose.orientation, pose.column, pose.row, cells);
  for (int32_t i = 0; i < count; ++i) {
    if (!InPlayfield(cells[i].column, cells[i].row)) return false;
  }
  return true;
}

}  // namespace

void RotatePiece(ActivePiece& piece, const Board& board, bool resting, int32_t pressed) {
  if (resting && (piece.lockResets <= 0 || piece.lockTimer <= 0)) return;
  int32_t to;
  if ((pressed & INPUT_TURN_CLOCKWISE) != 0) {
    to = (piece.orientation + 1) & 3;
  } else if ((pressed & INPUT_TURN_COUNTERCLOCKWISE) != 0) {
    to = (piece.orientation + 3) & 3;
  } else {
    return;
  }
  Pose pose;
  if (TurnedPose(piece, board, to, pose) && InsideWell(piece, pose)) {
    piece.orientation = pose.orientation;
    piece.column = pose.column;
    piece.row = pose.row;
    piece.subRow = pose.subRow;
  }
  if (resting) {
    piece.lockResets -= 1;
    piece.lockTimer = PIECE_LOCK_FRAMES;
  }
}
