// SPDX-License-Identifier: MIT
// The falling piece: how it enters the well, falls, steps sideways, rests
// and locks into the board. Turning is in rotation.h; the per-frame step
// here calls it.
#pragma once

#include <cstdint>

#include "rules/board.h"
#include "rules/input_bits.h"
#include "rules/next_piece.h"

enum : int32_t {
  PIECE_PAIR = 0,    // pivot and arm
  PIECE_TRIPLE = 1,  // pivot, arm and a tail opposite the arm
};

// The side of the pivot that holds the arm.
enum : int32_t {
  ORIENTATION_RIGHT = 0,
  ORIENTATION_BELOW = 1,
  ORIENTATION_LEFT = 2,
  ORIENTATION_ABOVE = 3,
};

// The bits of the frame's held and pressed pad words that the piece reads.
enum : int32_t {
  INPUT_DOWN = PAD_DOWN,    // held: fall 16/32 of a row a frame
  INPUT_LEFT = PAD_LEFT,    // held: step left (wins over Right)
  INPUT_RIGHT = PAD_RIGHT,  // held: step right
  INPUT_TURN_CLOCKWISE = PAD_BUTTON1 | PAD_BUTTON3,         // pressed: either clockwise button
  INPUT_TURN_COUNTERCLOCKWISE = PAD_BUTTON2 | PAD_BUTTON4,  // pressed: either counter-clockwise button
};

enum : int32_t {
  PIECE_ROW_OFFSET = 4,     // board row = piece row + 4: piece row 0 is the top visible row
  PIECE_LAST_ROW = 14,      // piece row of the bottom row of the well (board row 18)
  PIECE_SUBROWS = 32,       // subRow steps to a row (and pixels to a row)
  PIECE_FALL_SLOW = 1,      // subRow per frame
  PIECE_FALL_FAST = 16,     // subRow per frame with Down held
  PIECE_LOCK_FRAMES = 20,   // resting frames before the lock
  PIECE_LOCK_RESETS = 120,  // turn attempts while resting that re-arm the lock
  PIECE_SHIFT_DELAY = 4,    // frames without a sideways step after an attempt
};

struct ActivePiece {
  int32_t column;       // board column of the pivot 1..9; 0 once locked
  int32_t row;          // pivot height in piece rows (board row - 4)
  int32_t subRow;       // 0..31: progress to the next row down, in pixels
  int32_t orientation;  // ORIENTATION_*: where the arm lies
  int32_t kind;         // PIECE_PAIR or PIECE_TRIPLE
  int32_t armColor;
  int32_t pivotColor;
  int32_t tailColor;    // -1 for a pair
  int32_t lockTimer;    // resting frames left before the lock
  int32_t lockResets;   // turns while resting that may still re-arm lockTimer
  int32_t shiftDelay;   // frames to wait before the next sideways step
};

// Rows below the pivot of the row that must be free for the piece to fall:
// the row just under its lowest block, by [kind][orientation].
extern const int32_t footOffset[2][4];

struct BlockCell {
  int32_t column, row;  // board cell
};

// The board cells of a piece in this pose, pivot first, then arm, then (for a
// triple) tail; returns how many (2 or 3). Nothing is checked.
int32_t PieceCells(int32_t kind, int32_t orientation, int32_t column, int32_t row, BlockCell cells[3]);

// True when every cell under the piece's bottom blocks is CELL_EMPTY and
// those cells lie above the floor; anything outside the board counts as full.
bool CanFall(const Board& board, int32_t kind, int32_t orientation, int32_t column, int32_t row);

// True when cell (column, row) is inside the board and CELL_EMPTY.
bool IsFreeCell(const Board& board, int32_t column, int32_t row);

// The pivot columns at which no sideways step is taken, by kind and orientation.
int32_t LeftLimit(int32_t kind, int32_t orientation);
int32_t RightLimit(int32_t kind, int32_t orientation);

// Makes the next piece the falling one at column 5, arm above the pivot
// (a pair's pivot on board row 4, a triple's tail there), then draws a new
// next piece. Returns false when the spawn cell (5, 4) is occupied: the game
// is over, though both pieces have been set up. No other cell is looked at.
// The scene zeroes its chain on every spawn.
bool SpawnPiece(ActivePiece& piece, NextPiece& next, const Board& board);

// One frame of the active piece, in this order: fall, turn (RotatePiece),
// sideways step, and the lock when lockTimer has run out. held and pressed
// are the frame's pad words. Returns true when the piece locked: its blocks
// are in the board, column is 0, and the scene goes on to matching.
bool StepActivePiece(ActivePiece& piece, Board& board, int32_t held, int32_t pressed);

// The fall step: subRow grows by 1 (16 with Down), a full row moves the piece
// down; a piece that cannot fall (before or after) rests: lockTimer -= 1.
// Returns whether it rested this frame.
bool FallPiece(ActivePiece& piece, const Board& board, int32_t held);

// The sideways step with its delay; a step is undone when the piece could
// not fall at the new column.
void ShiftPiece(ActivePiece& piece, const Board& board, int32_t held);

// Writes the piece's blocks into the board (fallY -1, marked 0) and sets
// column to 0. Cells outside the playfield, which a piece never reaches,
// are not written.
void LockPiece(ActivePiece& piece, Board& board);
