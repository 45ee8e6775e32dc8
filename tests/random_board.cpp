// SPDX-License-Identifier: MIT
#include "random_board.h"

#include <sstream>

namespace {

// A whole number from low to high, both ends included.
int32_t Pick(std::mt19937& rng, int32_t low, int32_t high) {
  return std::uniform_int_distribution<int32_t>(low, high)(rng);
}

// True with probability p.
bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

}  // namespace

// Each board draws its settings once, then fills the playable columns cell by cell; columns
// outside BOARD_FIRST_COLUMN to BOARD_LAST_COLUMN keep what ResetBoard set.
Board RandomBoard(std::mt19937& rng) {
  Board board{};
  ResetBoard(board);
  const int32_t colors = Pick(rng, 1, BOARD_COLORS);
  const double fill = Pick(rng, 1, 10) / 10.0;  // up to a full well
  const bool stacked = Chance(rng, 0.5);         // columns filled from the floor up, as in play
  // On three boards in ten, 5 to 25 percent of blocks get a mark; on the rest, no block does.
  const double markBlocks = Chance(rng, 0.3) ? Pick(rng, 1, 5) / 20.0 : 0.0;
  const double falling = Chance(rng, 0.3) ? Pick(rng, 1, 5) / 10.0 : 0.0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    // The cast truncates, so with fill 0.5 and 19 rows the height is drawn from 0 to 9.
    const int32_t height = Pick(rng, 0, static_cast<int32_t>(fill * (BOARD_LAST_ROW + 1)));
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      Cell& cell = board.cells[c][r];
      // Stacked boards fill the lowest height rows of the column, and none when height is 0; other
      // boards fill each cell with chance fill.
      const bool block = stacked ? r > BOARD_LAST_ROW - height : Chance(rng, fill);
      cell.color = block ? Pick(rng, 0, colors - 1) : CELL_EMPTY;
      // Empty cells may keep a stale mark or fall height from before.
      cell.marked = Chance(rng, block ? markBlocks : 0.2) ? 1 : 0;
      // A fall height runs from 0 to BOARD_LAST_ROW × BOARD_ROW_PIXELS, and -1 is left on cells
      // without one.
      cell.fallY = Chance(rng, block ? falling : 0.2) ? Pick(rng, 0, BOARD_LAST_ROW * BOARD_ROW_PIXELS) : -1;
    }
  }
  return board;
}

// Walks every column and row, walls included, and stops at the first cell whose color, fallY or
// marked differ.
bool SameCells(const Board& a, const Board& b) {
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
    for (int32_t r = 0; r < BOARD_ROWS; ++r) {
      const Cell& x = a.cells[c][r];
      const Cell& y = b.cells[c][r];
      if (x.color != y.color || x.fallY != y.fallY || x.marked != y.marked) return false;
    }
  }
  return true;
}

// Row by row from row 0, each cell as a space and then color/fallY/marked, with a newline after
// each row.
std::string DescribeCells(const Board& board) {
  std::ostringstream out;
  for (int32_t r = 0; r < BOARD_ROWS; ++r) {
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
      const Cell& cell = board.cells[c][r];
      out << ' ' << cell.color << '/' << cell.fallY << '/' << cell.marked;
    }
    out << '\n';
  }
  return out.str();
}
