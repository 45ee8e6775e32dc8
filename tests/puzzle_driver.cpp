#include "puzzle_driver.h"

#include <cstdio>
#include <cstdlib>

#include "shell/pad_input.h"
#include "shell/scene_view.h"
#include "shell/session.h"

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "puzzle driver: %s\n", what);
  std::abort();
}

struct Driver {
  const PuzzlePlay* play = nullptr;
  PuzzleResult* result = nullptr;
  int game = -1;
  int gameFrame = 0;      // frames of the current game seen so far
  bool inPuzzle = false;  // the last frame seen was a puzzle frame
  int32_t lastTitleWord = PAD_BUTTON1;  // so the first title frame reads 0, the second Start
  std::vector<int> closes;
};

int32_t PadWord(void* user, int) {
  auto& d = *static_cast<Driver*>(user);
  if (CurrentScene.puzzle) {
    // A frame of a new game reads the pad before its first flip.
    const int frame = d.inPuzzle ? d.gameFrame : 0;
    return d.play->pad ? d.play->pad(frame) : 0;
  }
  // Title: release and press Start in turn; the first read never counts as a press.
  d.lastTitleWord = d.lastTitleWord == 0 ? PAD_BUTTON1 : 0;
  return d.lastTitleWord;
}

bool CloseAt(void* user, int frame) {
  const auto& closes = static_cast<Driver*>(user)->closes;
  return !closes.empty() && closes.back() == frame;
}

bool Observe(void* user, const ScriptedFrame& frame) {
  auto& d = *static_cast<Driver*>(user);
  PuzzleFrame f;
  f.index = frame.index;
  f.sceneId = SceneId;
  f.rand = Rand;
  f.board = TheBoard;
  if (CurrentScene.puzzle) {
    if (!d.inPuzzle) {
      d.game += 1;
      d.gameFrame = 0;
    }
    d.inPuzzle = true;
    f.game = d.game;
    f.gameFrame = d.gameFrame++;
    f.state = *CurrentScene.puzzle;
  } else {
    d.inPuzzle = false;
  }
  if (d.play->draws) f.draws = *frame.draws;
  d.result->frames.push_back(std::move(f));
  bool close = false, stop = false;
  if (d.play->onFrame) d.play->onFrame(d.result->frames.back(), close, stop);
  if (close) d.closes.push_back(frame.index);
  return !stop && frame.index + 1 < d.play->maxFrames;
}

}  // namespace

PuzzleResult PlayPuzzle(const PuzzlePlay& play) {
  PuzzleResult result;
  Driver driver;
  driver.play = &play;
  driver.result = &result;
  ScriptedRun run;
  run.seed = play.seed;
  run.padWord = PadWord;
  run.closeAt = CloseAt;
  run.observer = Observe;
  run.user = &driver;
  run.recordDraws = play.draws;
  run.shotFrames = play.shotFrames;
  run.shotDir = play.shotDir;
  PlatUseScripted(run);
  result.exitCode = RunGame();
  return result;
}

int PuzzleResult::FirstOf(int game) const {
  return Find(0, [game](const PuzzleFrame& f) { return f.game == game; });
}

int PuzzleResult::Find(int from, const std::function<bool(const PuzzleFrame&)>& test) const {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(frames.size()); ++i) {
    if (test(frames[i])) return i;
  }
  return -1;
}

PuzzleScene& MutablePuzzle() {
  Require(CurrentScene.puzzle != nullptr, "MutablePuzzle outside a puzzle frame");
  return const_cast<PuzzleScene&>(*CurrentScene.puzzle);
}

void PutRows(const std::vector<std::string>& rows) {
  int32_t row = BOARD_LAST_ROW - static_cast<int32_t>(rows.size()) + 1;
  for (const std::string& text : rows) {
    Require(text.size() == BOARD_LAST_COLUMN, "a board row is 9 characters");
    for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
      const char ch = text[c - 1];
      Cell& cell = TheBoard.cells[c][row];
      cell.fallY = -1;
      cell.marked = 0;
      if (ch == '.') {
        cell.color = CELL_EMPTY;
      } else if (ch >= '0' && ch <= '5') {
        cell.color = ch - '0';
      } else {
        Require(ch >= 'a' && ch <= 'f', "board characters are . 0-5 a-f");
        cell.color = ch - 'a';
        cell.marked = 1;
      }
    }
    ++row;
  }
}

bool IsPhase(const PuzzleFrame& f, int32_t phase, int32_t timer) {
  return f.puzzle() && f.state.phase == phase && f.state.phaseTimer == timer;
}

std::vector<std::string> Rows(std::vector<std::string> rows, const ActivePiece& piece) {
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
  for (int32_t r = SPAWN_ROW; r <= BOARD_LAST_ROW; ++r) TheBoard.cells[SPAWN_COLUMN][r] = Cell{r % 2, -1, 0};
}

int CountMarked(const Board& board) {
  int n = 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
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
    for (int c : closes) close = close || f.index == c;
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
