// SPDX-License-Identifier: MIT
// One game, from the first piece to the end of the game-over sequence: the
// phase machine that hands the frame to the falling piece, the match search,
// the blink of matched blocks, settling and game over, with score and chains.
#pragma once

#include <cstdint>

#include "rules/active_piece.h"
#include "rules/board.h"
#include "rules/next_piece.h"

enum : int32_t {
  PHASE_CONTROL = 1,    // phaseTimer 0: a spawn is due; 1: a piece is active
  PHASE_MATCH = 2,      // phaseTimer 0: search this frame; 1 and up: the blink
  PHASE_FALL = 3,       // DropStep each frame until nothing moves
  PHASE_GAME_OVER = 4,  // phaseTimer counts the frames of the sequence
};

enum : int32_t {
  PUZZLE_GRAPHIC_SLOTS = 20,
  PUZZLE_SLOT_BLOCKS = 0,      // slots 0..7: the block tiles, colour k in tile k
  PUZZLE_BLOCK_TILES = 8,
  PUZZLE_SLOT_BACKGROUND = 8,
  PUZZLE_SLOT_GAME_OVER = 10,
  PUZZLE_CLEAR_WAIT = 60,       // phaseTimer at which matched blocks vanish: 59 frames shown
  PUZZLE_POINTS_PER_BLOCK = 100,
  PUZZLE_GAME_OVER_FRAMES = 240,
};

struct PuzzleScene {
  int32_t running = 1;              // the frame loop runs while non-zero
  int32_t phase = PHASE_CONTROL;    // PHASE_*
  int32_t phaseTimer = 0;           // meaning by phase, see PHASE_*
  int32_t clearWait = 0;            // phaseTimer that ends the blink: 0 after a lock, 60 after a search
  int32_t chain = 0;                // clears in this resolution; 0 again at each spawn
  int32_t maxChain = 0;             // the longest chain a resolution of this game ended with
  int64_t score = 0;
  int32_t graphics[PUZZLE_GRAPHIC_SLOTS];
  ActivePiece piece{};              // column 0: no piece active
  NextPiece next{};
  int32_t held = 0;                 // this frame's pad words
  int32_t pressed = 0;
};

// One frame of the phase machine over the scene and the board, after the
// frame's pad words are in scene.held and scene.pressed. A phase change
// takes effect at once: the frame is drawn in the new phase. At the end of
// the game-over sequence it sets SceneId = SCENE_TITLE and running = 0.
void UpdatePuzzlePhase(PuzzleScene& scene, Board& board);

// The puzzle scene: loads its pictures, plays one game on TheBoard and
// returns when the game is over (SceneId = SCENE_TITLE) or the window was
// closed (SCENE_QUIT), always after a whole frame.
void RunPuzzleScene();
