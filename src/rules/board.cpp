// SPDX-License-Identifier: MIT
#include "rules/board.h"

Board TheBoard;

void ResetBoard(Board& board) {
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      board.cells[c][r].color = CELL_EMPTY;
      board.cells[c][r].fallY = -1;
    }
    // Only color is set on the floor cell; its fallY and marked keep whatever they held before.
    board.cells[c][BOARD_FLOOR_ROW].color = CELL_WALL;
  }
  // This loop covers rows 0..19, so the floor's end cells (0, 19) and (10, 19) are walls too.
  for (int32_t r = 0; r < BOARD_ROWS; ++r) {
    board.cells[0][r].color = CELL_WALL;
    board.cells[BOARD_COLUMNS - 1][r].color = CELL_WALL;
  }
}

void ClearMarkedCells(Board& board) {
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      // The cell keeps marked 1 while empty; FindMatches skips empty cells, so the stale mark is
      // not read.
      if (board.cells[c][r].marked != 0) board.cells[c][r].color = CELL_EMPTY;
    }
  }
}

bool InPlayfield(int32_t column, int32_t row) {
  return column >= BOARD_FIRST_COLUMN && column <= BOARD_LAST_COLUMN && row >= 0 && row <= BOARD_LAST_ROW;
}

std::string BoardRowText(const Board& board, int32_t row) {
  // Starts as nine '?', one per playfield column at index c - 1. Row 19 stays all '?' because its
  // cells hold CELL_WALL. Example: colour 3 gives '3', or 'd' when marked.
  std::string text(BOARD_LAST_COLUMN, '?');
  if (row < 0 || row >= BOARD_ROWS) return text;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    const Cell& cell = board.cells[c][row];
    char& out = text[c - BOARD_FIRST_COLUMN];
    if (cell.color == CELL_EMPTY) {
      out = '.';
    } else if (cell.color >= 0 && cell.color < BOARD_COLORS) {
      out = static_cast<char>((cell.marked != 0 ? 'a' : '0') + cell.color);
    }
  }
  return text;
}
