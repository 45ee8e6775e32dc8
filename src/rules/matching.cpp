// SPDX-License-Identifier: MIT
#include "rules/matching.h"

#include <bit>

namespace {

// One bit per row (bit r = row r) for each column, walls left empty, so
// every neighbour test is a shift and never leaves the playfield.
using ColumnBits = uint32_t[BOARD_COLUMNS];

constexpr int32_t PLAYFIELD_CELLS = (BOARD_LAST_COLUMN - BOARD_FIRST_COLUMN + 1) * (BOARD_LAST_ROW + 1);

struct Spot {
  int32_t column, row;
};

// Cells of one colour in a straight run of three or more, in all four
// directions at once. Each run of three is found from its first cell; a
// longer run is the union of its threes.
void MarkRuns(const ColumnBits& x, ColumnBits& runs) {
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    const uint32_t down = x[c] & (x[c] >> 1) & (x[c] >> 2);
    runs[c] |= down | (down << 1) | (down << 2);
  }
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN - 2; ++c) {
    const uint32_t across = x[c] & x[c + 1] & x[c + 2];
    const uint32_t falling = x[c] & (x[c + 1] >> 1) & (x[c + 2] >> 2);  // to (c+2, r+2)
    const uint32_t rising = x[c] & (x[c + 1] << 1) & (x[c + 2] << 2);   // to (c+2, r-2)
    runs[c] |= across | falling | rising;
    runs[c + 1] |= across | (falling << 1) | (rising >> 1);
    runs[c + 2] |= across | (falling << 2) | (rising >> 2);
  }
}

// Spreads the marks of one colour to every unmarked block of that colour
// joined to them through orthogonal neighbours. Only marked blocks that touch
// an unmarked one start the search, so a well marked whole costs nothing.
void Flood(const ColumnBits& x, ColumnBits& marked) {
  ColumnBits open;  // blocks of this colour not marked yet
  uint32_t anyOpen = 0;
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
    open[c] = x[c] & ~marked[c];
    anyOpen |= open[c];
  }
  if (anyOpen == 0) return;

  Spot pending[PLAYFIELD_CELLS];
  int32_t top = 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    uint32_t seeds = x[c] & marked[c] & ((open[c] << 1) | (open[c] >> 1) | open[c - 1] | open[c + 1]);
    while (seeds != 0) {
      pending[top++] = {c, std::countr_zero(seeds)};
      seeds &= seeds - 1;
    }
  }
  const auto take = [&](int32_t c, uint32_t bit, int32_t r) {
    if ((open[c] & bit) == 0) return;
    open[c] &= ~bit;
    marked[c] |= bit;
    pending[top++] = {c, r};
  };
  while (top > 0) {
    const Spot s = pending[--top];
    const uint32_t bit = 1u << s.row;
    take(s.column, bit >> 1, s.row - 1);  // bit >> 1 is 0 on row 0: nothing above
    take(s.column - 1, bit, s.row);        // the wall columns are never open
    take(s.column + 1, bit, s.row);
    take(s.column, bit << 1, s.row + 1);   // bit 19 is never open
  }
}

}  // namespace

// The same marks, and so the same count, as scanning the well over and over
// and marking one block per scan until a scan finds nothing, at one pass over
// the well plus a visit per block a flood reaches.
int32_t FindMatches(Board& board) {
  ColumnBits colors[BOARD_COLORS] = {};
  ColumnBits before = {};  // blocks marked before the call: they spread, uncounted
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      const Cell& cell = board.cells[c][r];
      if (cell.color < 0 || cell.color >= BOARD_COLORS) continue;
      colors[cell.color][c] |= 1u << r;
      if (cell.marked != 0) before[c] |= 1u << r;
    }
  }

  ColumnBits marked;
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) marked[c] = before[c];
  for (const ColumnBits& x : colors) MarkRuns(x, marked);
  for (const ColumnBits& x : colors) Flood(x, marked);

  int32_t count = 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    uint32_t fresh = marked[c] & ~before[c];
    count += std::popcount(fresh);
    while (fresh != 0) {
      board.cells[c][std::countr_zero(fresh)].marked = 1;
      fresh &= fresh - 1;
    }
  }
  return count;
}
