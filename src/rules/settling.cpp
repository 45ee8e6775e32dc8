// SPDX-License-Identifier: MIT
#include "rules/settling.h"

// Each column is packed with two cursors instead of searching upward from
// every empty cell: `to` is the lowest cell not yet filled, and the next
// block found above it is the nearest one. A block that needs no move is
// a block the search would have found in place, so it only animates.
int32_t DropStep(Board& board) {
  int32_t count = 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    Cell* column = board.cells[c];
    int32_t to = BOARD_LAST_ROW;
    for (int32_t from = BOARD_LAST_ROW; from >= 0; --from) {
      Cell& source = column[from];
      if (source.color == CELL_EMPTY) continue;
      if (from != to) {
        // The emptied cell keeps its fallY and marked: only color is read there.
        Cell& target = column[to];
        target.color = source.color;
        target.fallY = from * BOARD_ROW_PIXELS;
        target.marked = 0;
        source.color = CELL_EMPTY;
        ++count;
      } else if (source.fallY >= 0) {
        source.fallY += SETTLE_FALL_PIXELS;
        if (source.fallY >= to * BOARD_ROW_PIXELS) source.fallY = -1;
        ++count;
      }
      --to;
    }
  }
  return count;
}
