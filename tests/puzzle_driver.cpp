// SPDX-License-Identifier: MIT
#include "puzzle_driver.h"

#include <cstdio>
#include <cstdlib>

#include "board_picture.h"
#include "scripted_driver.h"
#include "shell/pad_input.h"
#include "shell/scene_view.h"
#include "shell/session.h"

namespace {

// Prints the reason to stderr and aborts the whole run when the check fails, so a misused helper
// stops the tests instead of reading through a null pointer.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "puzzle driver: %s\n", what);
  std::abort();
}

// Joins ScriptedGame's callbacks to a PuzzlePlay. PadWord answers each pad read, Observe records
// every flip into result, and closeFrame hands onFrame's close request back to the game's close
// callback.
struct Driver {
  const PuzzlePlay* play = nullptr;
  PuzzleResult* result = nullptr;
  int game = -1;
  int gameFrame = 0;      // frames of the current game seen so far
  bool inPuzzle = false;  // the last frame seen was a puzzle frame
  int32_t lastTitleWord = PAD_BUTTON1;  // so the first title frame reads 0, the second Start
  int closeFrame = -1;

  // On a puzzle frame, gameFrame is the number the coming flip will record. When the previous flip
  // was not a puzzle frame, the counter still belongs to the last game, so 0 is passed instead.
  int32_t PadWord() {
    if (CurrentScene.puzzle) {
      // A frame of a new game reads the pad before its first flip.
      const int frame = inPuzzle ? gameFrame : 0;
      return play->pad ? play->pad(frame) : 0;
    }
    // Title: release and press Start in turn; the first read never counts as a press.
    lastTitleWord = lastTitleWord == 0 ? PAD_BUTTON1 : 0;
    return lastTitleWord;
  }

  // game starts at -1 and rises on each step from a non-puzzle frame to a puzzle frame, so the
  // first visit is game 0 and later visits are 1, 2 and so on. gameFrame is post-incremented, so a
  // game's frames read 0, 1, 2.
  bool Observe(const ScriptedFrame& frame) {
    PuzzleFrame f;
    f.index = frame.index;
    f.sceneId = SceneId;
    f.rand = Rand;
    f.board = TheBoard;
    if (CurrentScene.puzzle) {
      if (!inPuzzle) {
        game += 1;
        gameFrame = 0;
      }
      inPuzzle = true;
      f.game = game;
      f.gameFrame = gameFrame++;
      f.state = *CurrentScene.puzzle;
    } else {
      inPuzzle = false;
    }
    // frame.draws is dereferenced only when draws is set, which also sets recordDraws in
    // PlayPuzzle.
    if (play->draws) f.draws = *frame.draws;
    result->frames.push_back(std::move(f));
    bool close = false, stop = false;
    if (play->onFrame) play->onFrame(result->frames.back(), close, stop);
    if (close) closeFrame = frame.index;
    // Returning false when onFrame sets stop is what ends RunScripted early.
    return !stop;
  }
};

}  // namespace

// The lambdas capture the local driver, and through it result, by reference. This holds only
// because RunScripted returns before this function does.
PuzzleResult PlayPuzzle(const PuzzlePlay& play) {
  PuzzleResult result;
  Driver driver;
  driver.play = &play;
  driver.result = &result;
  ScriptedGame game;
  game.seed = play.seed;
  game.maxFrames = play.maxFrames;
  game.recordDraws = play.draws;
  game.shotFrames = play.shotFrames;
  game.shotDir = play.shotDir;
  game.pad = [&driver](int) { return driver.PadWord(); };
  game.close = [&driver](int frame) { return driver.closeFrame == frame; };
  game.onFrame = [&driver](const ScriptedFrame& frame) { return driver.Observe(frame); };
  result.exitCode = RunScripted(game).exitCode;
  return result;
}

int PuzzleResult::FirstOf(int game) const {
  return Find(0, [game](const PuzzleFrame& f) { return f.game == game; });
}

int PuzzleResult::Find(int from, const std::function<bool(const PuzzleFrame&)>& test) const {
  // A negative from starts at 0. If no frame passes the test, the result is -1.
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(frames.size()); ++i) {
    if (test(frames[i])) return i;
  }
  return -1;
}

PuzzleScene& MutablePuzzle() {
  Require(CurrentScene.puzzle != nullptr, "MutablePuzzle outside a puzzle frame");
  // The observer only sees a const view, so the record is made writable here. It may be written
  // only between flips.
  return const_cast<PuzzleScene&>(*CurrentScene.puzzle);
}

void PutRows(const std::vector<std::string>& rows) { PutPictureRows(TheBoard, rows); }

bool IsPhase(const PuzzleFrame& f, int32_t phase, int32_t timer) {
  return f.puzzle() && f.state.phase == phase && f.state.phaseTimer == timer;
}

std::vector<std::string> Rows(std::vector<std::string> rows, const ActivePiece& piece) {
  // Picks the smallest colour that is neither the arm's nor the pivot's. With arm 5 and pivot 1 it
  // is 0; with arm 0 and pivot 1 it is 2. Colours are written as single digits.
  int32_t other = 0;
  while (other == piece.armColor || other == piece.pivotColor) ++other;
  for (std::string& row : rows) {
    for (char& ch : row) {
      if (ch == 'A') ch = static_cast<char>('0' + piece.armColor);
      if (ch == 'P') ch = static_cast<char>('0' + piece.pivotColor);
      if (ch == 'X') ch = static_cast<char>('0' + other);
    }
  }
  return rows;
}

void FillSpawnColumn() {
  // Colours 0 and 1 alternate down the column, so no three neighbours match.
  for (int32_t r = SPAWN_ROW; r <= BOARD_LAST_ROW; ++r) TheBoard.cells[SPAWN_COLUMN][r] = Cell{r % 2, -1, 0};
}

int CountMarked(const Board& board) {
  int n = 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      // Only occupied cells (colour >= 0) count.
      n += board.cells[c][r].color >= 0 && board.cells[c][r].marked != 0;
    }
  }
  return n;
}

PuzzlePlay ChainGame(bool gameOver, std::vector<int> closes) {
  PuzzlePlay play;
  play.seed = SEED_PAIR;
  play.pad = [](int) { return static_cast<int32_t>(PAD_DOWN); };
  play.onFrame = [gameOver, closes](const PuzzleFrame& f, bool& close, bool& stop) {
    // close stays true once any listed frame index matches.
    for (int c : closes) close = close || f.index == c;
    // The second game stops the run on its third frame (gameFrame 2).
    if (f.game == 1) stop = f.gameFrame >= 2;
    if (f.game != 0) return;
    if (f.gameFrame == 0) {
      PutRows(Rows({"......A..", "..PP.AA.."}, f.state.piece));
    } else if (gameOver && IsPhase(f, PHASE_CONTROL, 0)) {
      FillSpawnColumn();
    } else if (!gameOver && f.state.maxChain > 0 && IsPhase(f, PHASE_CONTROL, 1)) {
      stop = true;  // the next piece has spawned
    }
  };
  return play;
}

PuzzlePlay PairTurnedOverAGap(int maxFrames) {
  PuzzlePlay play;
  play.seed = SEED_PAIR;
  // Frame 1 adds BUTTON1 to Down once, which turns the pair flat before it drops.
  play.pad = [](int frame) { return frame == 1 ? PAD_DOWN | PAD_BUTTON1 : static_cast<int32_t>(PAD_DOWN); };
  play.maxFrames = maxFrames;
  play.onFrame = [](const PuzzleFrame& f, bool&, bool&) {
    if (f.game == 0 && f.gameFrame == 0) PutRows(Rows({"....X.AA."}, f.state.piece));
  };
  return play;
}
