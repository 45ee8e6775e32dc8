// SPDX-License-Identifier: MIT
#include "puzzle/puzzle_scene.h"

#include "platform/platform.h"
#include "rules/matching.h"
#include "puzzle/puzzle_draw.h"
#include "rules/settling.h"
#include "shell/scene_view.h"
#include "shell/session.h"

namespace {

void LoadPuzzlePictures(PuzzleScene& scene) {
  for (int32_t& slot : scene.graphics) slot = -1;
  // A failed load leaves -1 in the slots; drawing -1 draws nothing, so the
  // game plays on without that picture.
  PlatLoadTiles("resource\\blocks.png", PUZZLE_BLOCK_TILES, PUZZLE_BLOCK_TILES, 1, 32, 32,
                &scene.graphics[PUZZLE_SLOT_BLOCKS]);
  scene.graphics[PUZZLE_SLOT_BACKGROUND] = PlatLoadPicture("resource\\zumboback.png");
  scene.graphics[PUZZLE_SLOT_GAME_OVER] = PlatLoadPicture("resource\\gameover.png");
}

void ControlStep(PuzzleScene& scene, Board& board) {
  if (scene.phaseTimer == 0) {
    scene.chain = 0;
    scene.phaseTimer = 1;
    if (!SpawnPiece(scene.piece, scene.next, board)) {
      scene.phase = PHASE_GAME_OVER;
      scene.phaseTimer = 0;
    }
    return;
  }
  if (StepActivePiece(scene.piece, board, scene.held, scene.pressed)) {
    // phaseTimer stays 1 and clearWait 0: the next frame's blink ends at
    // once, so blocks locked over a gap settle before any search.
    scene.phase = PHASE_MATCH;
    scene.clearWait = 0;
  }
}

void MatchStep(PuzzleScene& scene, Board& board) {
  if (scene.phaseTimer == 0) {
    scene.clearWait = PUZZLE_CLEAR_WAIT;
    const int32_t found = FindMatches(board);
    if (found > 0) {
      // At most 171 blocks and 57 clears a resolution: the product fits 32 bits.
      scene.score += found * (scene.chain + 1) * PUZZLE_POINTS_PER_BLOCK;
      scene.chain += 1;
      scene.phaseTimer = 1;
    } else {
      if (scene.chain > scene.maxChain) scene.maxChain = scene.chain;
      scene.phase = PHASE_CONTROL;  // phaseTimer is 0: the next frame spawns
    }
    return;
  }
  scene.phaseTimer += 1;
  if (scene.phaseTimer >= scene.clearWait) {
    ClearMarkedCells(board);
    scene.phaseTimer = 0;
    scene.phase = PHASE_FALL;
  }
}

void FallStep(PuzzleScene& scene, Board& board) {
  if (DropStep(board) == 0) {
    scene.phase = PHASE_MATCH;
    scene.phaseTimer = 0;
  }
}

void GameOverStep(PuzzleScene& scene) {
  scene.phaseTimer += 1;
  if (scene.phaseTimer >= PUZZLE_GAME_OVER_FRAMES) {
    SceneId = SCENE_TITLE;
    scene.running = 0;
  }
}

}  // namespace

void UpdatePuzzlePhase(PuzzleScene& scene, Board& board) {
  switch (scene.phase) {
    case PHASE_CONTROL:
      ControlStep(scene, board);
      break;
    case PHASE_MATCH:
      MatchStep(scene, board);
      break;
    case PHASE_FALL:
      FallStep(scene, board);
      break;
    case PHASE_GAME_OVER:
      GameOverStep(scene);
      break;
  }
}

void RunPuzzleScene() {
  PuzzleScene scene;
  LoadPuzzlePictures(scene);
  ResetBoard(TheBoard);
  DrawNextPiece(scene.next);
  CurrentScene.puzzle = &scene;
  while (SceneId == SCENE_PUZZLE && scene.running != 0) {
    UpdatePadInput(*Pad);
    scene.held = Pad->now;
    scene.pressed = Pad->pressed;
    UpdatePuzzlePhase(scene, TheBoard);
    DrawPuzzleFrame(scene, TheBoard);
    EndFrame();
  }
  CurrentScene.puzzle = nullptr;
  for (int32_t slot : scene.graphics) PlatReleasePicture(slot);
}
