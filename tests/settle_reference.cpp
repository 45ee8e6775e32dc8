// SPDX-License-Identifier: MIT
#include "settle_reference.h"

// Per column, bottom up, each empty cell takes the nearest block above with fallY at its old
// height, or a falling cell moves 16; a block from row 3 into row 5 starts at 96 and reaches 160,
// becoming -1, four calls later. Returns cells changed; 0 means settled.
int32_t DropStepBySearch(Board& board) {
  int32_t count = 0;
  for (int32_t c = 1; c <= 9; ++c) {
    for (int32_t r = 18; r >= 0; --r) {
      Cell& cell = board.cells[c][r];
      if (cell.color == CELL_EMPTY) {
        for (int32_t s = r - 1; s >= 0; --s) {
          Cell& above = board.cells[c][s];
          if (above.color == CELL_EMPTY) continue;
          cell.color = above.color;
          above.color = CELL_EMPTY;
          cell.fallY = s * 32;
          cell.marked = 0;
          ++count;
          break;
        }
      } else if (cell.fallY >= 0) {
        cell.fallY += 16;
        if (cell.fallY >= r * 32) cell.fallY = -1;
        ++count;
      }
    }
  }
  return count;
}
