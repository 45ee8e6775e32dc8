// SPDX-License-Identifier: MIT
#include "rules/next_piece.h"

#include "rules/board.h"
#include "rules/random.h"

// RandNext never returns a negative word, so % gives a colour 0..5.
void DrawNextPiece(NextPiece& next) {
  for (;;) {
    next.nextArm = RandNext() % BOARD_COLORS;
    next.nextPivot = RandNext() % BOARD_COLORS;
    next.nextTail = (RandNext() & 7) != 0 ? -1 : RandNext() % BOARD_COLORS;
    if (next.nextArm != next.nextPivot || next.nextArm != next.nextTail) return;
  }
}
