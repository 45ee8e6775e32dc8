// SPDX-License-Identifier: MIT
// The well: 11 columns x 20 rows of cells, walls on both sides and a floor
// below, in which pieces lock, matches are found and columns settle.
#pragma once

#include <cstdint>
#include <string>

enum : int32_t {
  CELL_WALL = -2,   // walls and floor: never free, never matched, never moved
  CELL_EMPTY = -1,  // a free playfield cell
};

enum : int32_t {
  BOARD_COLUMNS = 11,
  BOARD_ROWS = 20,
  BOARD_FIRST_COLUMN = 1,  // playfield columns 1..9; 0 and 10 are walls
  BOARD_LAST_COLUMN = 9,
  BOARD_LAST_ROW = 18,     // playfield rows 0..18; row 19 is the floor
  BOARD_FLOOR_ROW = 19,
  BOARD_HIDDEN_ROWS = 4,   // rows 0..3 lie above the visible well
  BOARD_ROW_PIXELS = 32,   // fallY is in pixels; row r begins at r x 32
  BOARD_COLORS = 6,        // block colours 0..5
  SPAWN_COLUMN = 5,        // the spawn cell (5, 4): occupied means game over
  SPAWN_ROW = 4,
};

struct Cell {
  int32_t color;   // CELL_WALL, CELL_EMPTY or a block colour 0..5
  int32_t fallY;   // -1 at rest; else the falling block's top edge in pixels
  int32_t marked;  // 1 from the FindMatches call that found it until its clear
};

// Indexed cells[column][row], row 0 at the top. Walls and floor hold
// CELL_WALL from ResetBoard on; nothing else ever writes them.
struct Board {
  Cell cells[BOARD_COLUMNS][BOARD_ROWS];
};

// The program-wide board that the puzzle scene plays on. The rules take a
// Board argument instead of reaching for this one, so tests use their own.
extern Board TheBoard;

// Empties the playfield (fallY -1) and walls in columns 0 and 10 and row 19.
// marked is left as it was: every reader looks at color first.
void ResetBoard(Board& board);

// Empties every playfield cell whose marked is not 0; marked and fallY stay.
void ClearMarkedCells(Board& board);

// True for columns 1..9, rows 0..18.
bool InPlayfield(int32_t column, int32_t row);

// One board row as 9 characters, columns 1..9: '.' empty, '0'..'5' a block,
// 'a'..'f' a marked block, '?' for anything else (a row outside 0..19 gives
// all '?'). The replay tool prints the board with it.
std::string BoardRowText(const Board& board, int32_t row);
