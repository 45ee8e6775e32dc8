// SPDX-License-Identifier: MIT
// The game screen: background, the well with its blocks, the falling piece,
// the chain popups, the next piece, the texts at the right, and the
// game-over slide and fade.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/board.h"
#include "puzzle/puzzle_scene.h"

// Screen layout, in pixels of the 800 x 600 back buffer.
enum : int32_t {
  DRAW_WELL_LEFT = 128,   // the well (128, 64)-(416, 544): 9 x 15 cells
  DRAW_WELL_TOP = 64,
  DRAW_WELL_RIGHT = 416,
  DRAW_WELL_BOTTOM = 544,
  DRAW_CELL = 32,
  DRAW_CELL_X0 = 96,      // cell (c, r) has its corner at (32c + 96, 32r - 64)
  DRAW_CELL_Y0 = -64,
  DRAW_PREVIEW_X = 448,   // the next piece: arm, pivot, tail from y 64 down
  DRAW_PREVIEW_Y = 64,
  DRAW_TEXT_X = 488,      // best chain, score, chain: one 16-pixel line each from y 64
  DRAW_TEXT_Y = 64,
  DRAW_GAME_OVER_X = 272,  // the game-over picture's centre
  DRAW_GAME_OVER_Y = 300,
  DRAW_SLIDE_PIXELS = 16,  // how far the blocks slide each game-over frame
  DRAW_FADE_FROM = 190,    // game-over frame at which the fade to black starts
};

// Draws one frame of the puzzle from the state its update left. Changes no
// game state; the one side effect is a RandNext step on every frame drawn in
// PHASE_MATCH while chain is non-zero (the popup colour). Relies on the
// blend mode being alpha at full strength, as the title leaves it.
void DrawPuzzleFrame(const PuzzleScene& scene, const Board& board);

// printf into buffer, never writing more than size bytes (terminator
// included): a text too long is cut, never overrun.
void FormatNumber(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
