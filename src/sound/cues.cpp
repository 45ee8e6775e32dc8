// SPDX-License-Identifier: MIT
#include "sound/cues.h"

#include "puzzle/puzzle_scene.h"
#include "title/title_scene.h"

std::string CueName(const Cue& cue) {
  static const char* const names[CUE_KINDS] = {"cursor", "confirm", "fade", "step",    "turn",
                                               "refused", "land",   "clear", "gameover"};
  std::string name = names[cue.kind];
  if (cue.kind == CUE_CLEAR) name += std::to_string(cue.link);
  return name;
}

namespace {

void WatchTitle(CueWatch& watch, const TitleScene& title, std::vector<Cue>& cues) {
  // The first frame of a visit is compared with the state every visit starts in.
  if (!watch.titleSeen || title.frameCount <= 1) {
    watch.cursor = 0;
    watch.fading = 0;
    watch.fadeLevel = 0;
  }
  if (title.cursor != watch.cursor) cues.push_back({CUE_CURSOR});
  if (title.fading != 0 && watch.fading == 0) cues.push_back({CUE_CONFIRM});
  // The confirming frame leaves the overlay at 0; the screen starts to whiten
  // on the frame after, which is where the fade is heard.
  if (title.fading != 0 && watch.fading != 0 && watch.fadeLevel == 0 && title.fadeLevel > 0)
    cues.push_back({CUE_FADE});
  watch.titleSeen = true;
  watch.cursor = title.cursor;
  watch.fading = title.fading;
  watch.fadeLevel = title.fadeLevel;
}

bool PieceActive(int32_t phase, int32_t phaseTimer, int32_t column) {
  return phase == PHASE_CONTROL && phaseTimer == 1 && column != 0;
}

void WatchPuzzle(CueWatch& watch, const PuzzleScene& puzzle, std::vector<Cue>& cues) {
  if (!watch.puzzleSeen) {
    // Every game starts with a spawn due and nothing on the board.
    watch.phase = PHASE_CONTROL;
    watch.phaseTimer = 0;
    watch.chain = 0;
    watch.column = 0;
    watch.orientation = 0;
  }
  const ActivePiece& piece = puzzle.piece;
  const bool wasActive = PieceActive(watch.phase, watch.phaseTimer, watch.column);
  const bool isActive = PieceActive(puzzle.phase, puzzle.phaseTimer, piece.column);

  if (wasActive && isActive) {
    if (piece.orientation != watch.orientation) {
      // A turn may also move the pivot to make room; that is part of the turn.
      cues.push_back({CUE_TURN});
    } else {
      if ((puzzle.pressed & (INPUT_TURN_CLOCKWISE | INPUT_TURN_COUNTERCLOCKWISE)) != 0)
        cues.push_back({CUE_REFUSED});
      if (piece.column != watch.column) cues.push_back({CUE_STEP});
    }
  }
  if (wasActive && puzzle.phase == PHASE_MATCH) cues.push_back({CUE_LAND});
  if (puzzle.chain > watch.chain) cues.push_back({CUE_CLEAR, puzzle.chain});
  if (puzzle.phase == PHASE_GAME_OVER && watch.phase != PHASE_GAME_OVER) cues.push_back({CUE_GAME_OVER});

  watch.puzzleSeen = true;
  watch.phase = puzzle.phase;
  watch.phaseTimer = puzzle.phaseTimer;
  watch.chain = puzzle.chain;
  watch.column = piece.column;
  watch.orientation = piece.orientation;
}

}  // namespace

void WatchFrame(CueWatch& watch, const TitleScene* title, const PuzzleScene* puzzle,
                std::vector<Cue>& cues) {
  if (title) {
    WatchTitle(watch, *title, cues);
    watch.puzzleSeen = false;  // the next game is watched from its start
  } else if (puzzle) {
    WatchPuzzle(watch, *puzzle, cues);
    watch.titleSeen = false;
  }
}
