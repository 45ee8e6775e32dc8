// SPDX-License-Identifier: MIT
// The puzzle's flow as scripted games: spawn, lock, settling, matching with
// its blink, chains and score, game over and the way back to the title.
#include <gtest/gtest.h>

#include <string>

#include "rules/next_piece.h"
#include "puzzle_driver.h"
#include "shell/pad_input.h"
#include "shell/session.h"

namespace {

// Held on every frame by the lock test so that each piece reaches the floor and locks inside the
// run's 200 frames.
constexpr int32_t DOWN = PAD_DOWN;

TEST(PuzzleScene, FirstFrameSpawnsThePieceTheSceneDrewAtItsStart) {
  PuzzlePlay play;
  play.seed = SEED_PAIR;
  play.maxFrames = 60;
  const PuzzleResult run = PlayPuzzle(play);
  // FirstOf(0) is the first frame of game 0, and ASSERT_GT keeps first - 1 a valid index for the
  // checks that read the frame before it.
  const int first = run.FirstOf(0);
  ASSERT_GT(first, 0);
  const PuzzleFrame& f = run.frames[first];
  EXPECT_EQ(run.frames[first - 1].sceneId, SCENE_PUZZLE) << "the title's last frame hands over";
  EXPECT_EQ(f.state.phase, PHASE_CONTROL);
  EXPECT_EQ(f.state.phaseTimer, 1);
  EXPECT_EQ(f.state.piece.column, 5);
  // A triple spawns one row higher than a pair, at row -1 against row 0, and both start at sub-row
  // 0.
  EXPECT_EQ(f.state.piece.row, f.state.piece.kind == PIECE_TRIPLE ? -1 : 0);
  EXPECT_EQ(f.state.piece.subRow, 0);
  EXPECT_EQ(f.state.score, 0);
  for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) EXPECT_EQ(BoardRowText(f.board, r), ".........");
  for (int32_t slot = 0; slot < PUZZLE_GRAPHIC_SLOTS; ++slot) {
    // On the spawn frame only slots 0 to 8 and the game-over slot hold a loaded graphic; every
    // other slot must still read -1.
    const bool loaded = slot < 9 || slot == PUZZLE_SLOT_GAME_OVER;
    EXPECT_EQ(f.state.graphics[slot] != -1, loaded) << "slot " << slot;
  }
  // The generator's order: the frame end's step, the scene's first next
  // piece, and the spawn's draw of the one after it.
  Rand = run.frames[first - 1].rand;
  RandNext();
  // Starting from the state saved with the frame before, the first draw must give the spawned
  // piece's colours and the second the next piece shown; after both, the generator must sit at the
  // spawn frame's saved words w and x.
  NextPiece first_next{}, second_next{};
  DrawNextPiece(first_next);
  DrawNextPiece(second_next);
  EXPECT_EQ(f.state.piece.armColor, first_next.nextArm);
  EXPECT_EQ(f.state.piece.pivotColor, first_next.nextPivot);
  EXPECT_EQ(f.state.piece.tailColor, first_next.nextTail);
  EXPECT_EQ(f.state.next.nextArm, second_next.nextArm);
  EXPECT_EQ(f.state.next.nextTail, second_next.nextTail);
  EXPECT_EQ(Rand.w, f.rand.w);
  EXPECT_EQ(Rand.x, f.rand.x);
}

// From the lock frame, a board with nothing to clear runs MATCH 1, FALL 0, MATCH 0 and CONTROL 0,
// then spawns on lock + 4 with CONTROL 1, and this holds for both seeds.
TEST(PuzzleScene, LockWithNothingToDoSpawnsOnTheFourthFrame) {
  // One pair and one triple landing on an empty floor.
  for (int32_t seed : {SEED_PAIR, SEED_TRIPLE}) {
    PuzzlePlay play;
    play.seed = seed;
    play.pad = [](int) { return DOWN; };
    play.maxFrames = 200;
    const PuzzleResult run = PlayPuzzle(play);
    const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
    ASSERT_GT(lock, 0);
    // The piece is read from the frame before the lock, because on the lock frame its column
    // already reads 0.
    const int32_t kind = run.frames[lock - 1].state.piece.kind;
    SCOPED_TRACE(kind == PIECE_TRIPLE ? "triple" : "pair");
    EXPECT_EQ(seed == SEED_PAIR ? PIECE_PAIR : PIECE_TRIPLE, kind) << "the seeds give one of each";
    EXPECT_EQ(run.frames[lock].state.phaseTimer, 1);
    EXPECT_EQ(run.frames[lock].state.clearWait, 0);
    EXPECT_EQ(run.frames[lock].state.piece.column, 0);
    const ActivePiece& piece = run.frames[lock - 1].state.piece;
    // The block at column 5, row 18 carries a triple's tail colour or a pair's pivot colour.
    EXPECT_EQ(run.frames[lock].cell(5, 18).color, kind == PIECE_TRIPLE ? piece.tailColor : piece.pivotColor);
    EXPECT_TRUE(IsPhase(run.frames[lock + 1], PHASE_FALL, 0)) << "the clearing pass";
    EXPECT_TRUE(IsPhase(run.frames[lock + 2], PHASE_MATCH, 0)) << "DropStep moved nothing";
    EXPECT_TRUE(IsPhase(run.frames[lock + 3], PHASE_CONTROL, 0)) << "FindMatches found nothing";
    // clearWait goes from 0 on the lock frame to PUZZLE_CLEAR_WAIT on the frame that ends the
    // resolution, and with no match, chain and maxChain stay 0.
    EXPECT_EQ(run.frames[lock + 3].state.clearWait, PUZZLE_CLEAR_WAIT);
    EXPECT_EQ(run.frames[lock + 3].state.chain, 0);
    EXPECT_EQ(run.frames[lock + 3].state.maxChain, 0);
    EXPECT_TRUE(IsPhase(run.frames[lock + 4], PHASE_CONTROL, 1));
    EXPECT_EQ(run.frames[lock + 4].state.piece.column, 5) << "the next piece spawns";
    // The landed block keeps its colour through all three resolution frames, so neither the
    // clearing pass nor DropStep moves it.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(run.frames[lock + k].board.cells[5][18].color,
                                           run.frames[lock].board.cells[5][18].color);
  }
}

// The arm lands at (6, 17) beside the pivot at (5, 17), and the gap under the arm must be filled
// by a fall before any match search.
TEST(PuzzleScene, PieceLockedHalfOverAGapDropsBeforeMatching) {
  // Turned to lie flat, the pair lands with its pivot on X; its arm hangs
  // over the gap that completes a line of its colour.
  const PuzzleResult run = PlayPuzzle(PairTurnedOverAGap(200));
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  ASSERT_GT(lock, 0);
  const ActivePiece& piece = run.frames[lock - 1].state.piece;
  ASSERT_EQ(piece.orientation, ORIENTATION_RIGHT);
  EXPECT_EQ(run.frames[lock].cell(6, 17).color, piece.armColor);
  EXPECT_EQ(run.frames[lock].cell(5, 17).color, piece.pivotColor);
  EXPECT_TRUE(IsPhase(run.frames[lock + 1], PHASE_FALL, 0));
  // Two rows a DropStep: moved at once with fallY 17 x 32, then 16 a frame.
  const int32_t fallY[] = {544, 560, -1};
  for (int k = 0; k < 3; ++k) {
    const PuzzleFrame& f = run.frames[lock + 2 + k];
    EXPECT_EQ(f.state.phase, PHASE_FALL);
    EXPECT_EQ(f.cell(6, 18).color, piece.armColor);
    EXPECT_EQ(f.cell(6, 17).color, CELL_EMPTY);
    EXPECT_EQ(f.cell(6, 18).fallY, fallY[k]) << "fall frame " << k;
    // Marks stay at 0 through all three fall frames.
    EXPECT_EQ(CountMarked(f.board), 0) << "no search before the board is still";
  }
  // MATCH starts again at timer 0 only once the board is still; the next frame marks columns 5 to
  // 7 of row 18 and scores 300 for the three blocks.
  EXPECT_TRUE(IsPhase(run.frames[lock + 5], PHASE_MATCH, 0));
  const PuzzleFrame& found = run.frames[lock + 6];
  EXPECT_TRUE(IsPhase(found, PHASE_MATCH, 1));
  // BoardRowText writes a colour as 'a' plus its index, so three of the arm's letter show that the
  // arm completed the line.
  EXPECT_EQ(BoardRowText(found.board, 18).substr(5, 3), std::string(3, static_cast<char>('a' + piece.armColor)));
  EXPECT_EQ(found.state.score, 300);
}

// ChainGame(false) opens with a pair whose lock sets off two clears: three blocks at chain 1 score
// 300, then four blocks at chain 2 bring the score to 1100, that is 300 + 800.
TEST(PuzzleScene, ChainOfThreeThenFourScores300Then800) {
  const PuzzleResult run = PlayPuzzle(ChainGame(false));
  const int first = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.chain == 1; });
  ASSERT_GT(first, 0);
  ASSERT_EQ(run.frames[run.FirstOf(0)].state.piece.kind, PIECE_PAIR);
  EXPECT_TRUE(IsPhase(run.frames[first], PHASE_MATCH, 1));
  EXPECT_EQ(run.frames[first].state.score, 300);
  EXPECT_EQ(CountMarked(run.frames[first].board), 3);
  EXPECT_EQ(run.frames[first].state.maxChain, 0) << "the best chain waits for the end of the resolution";

  const int second = run.Find(first, [](const PuzzleFrame& f) { return f.puzzle() && f.state.chain == 2; });
  ASSERT_GT(second, 0);
  EXPECT_EQ(run.frames[second].state.score, 1100);
  EXPECT_EQ(CountMarked(run.frames[second].board), 4);

  // The resolution ends on the first CONTROL frame with timer 0 after the second clear; only there
  // does maxChain take the chain's 2, while the frame before still reads 0, and the board is
  // empty.
  const int end = run.Find(second, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_CONTROL, 0); });
  ASSERT_GT(end, 0);
  EXPECT_EQ(run.frames[end].state.chain, 2);
  EXPECT_EQ(run.frames[end].state.maxChain, 2);
  EXPECT_EQ(run.frames[end - 1].state.maxChain, 0);
  for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) EXPECT_EQ(BoardRowText(run.frames[end].board, r), ".........");
  EXPECT_EQ(run.frames[end + 1].state.chain, 0) << "the spawn starts a new chain";
  // maxChain and score carry over the spawn, while chain goes back to 0.
  EXPECT_EQ(run.frames[end + 1].state.maxChain, 2);
  EXPECT_EQ(run.frames[end + 1].state.score, 1100);
}

// The found frame is MATCH timer 1; for 59 frames the timer counts 1 to 59 with the three blocks
// marked, and on found + 59, where it would read 60, the phase is already FALL 0 with the marks
// gone.
TEST(PuzzleScene, MatchedBlocksStay59FramesAndVanishWhenTheTimerReaches60) {
  const PuzzleResult run = PlayPuzzle(ChainGame(false));
  const int found = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.chain == 1; });
  ASSERT_GT(found, 0);
  for (int k = 0; k < 59; ++k) {
    const PuzzleFrame& f = run.frames[found + k];
    ASSERT_TRUE(IsPhase(f, PHASE_MATCH, k + 1)) << "frame " << k;
    EXPECT_EQ(CountMarked(f.board), 3) << "frame " << k;
  }
  const PuzzleFrame& cleared = run.frames[found + 59];
  EXPECT_TRUE(IsPhase(cleared, PHASE_FALL, 0));
  EXPECT_EQ(CountMarked(cleared.board), 0);
  // The three cleared blocks stood in columns 2 to 4 of row 18, which are now empty.
  EXPECT_EQ(BoardRowText(cleared.board, 18).substr(2, 3), "...");
}

TEST(PuzzleScene, PopupTakesAGeneratorStepOnEveryMatchFrameWithAChain) {
  // From the lock to the end of the resolution nothing else draws from the
  // generator, so each frame adds the frame end's step and the popup's.
  const PuzzleResult run = PlayPuzzle(ChainGame(false));
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  const int end = run.Find(lock, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_CONTROL, 0); });
  ASSERT_GT(lock, 0);
  ASSERT_GT(end, lock);
  // Counts MATCH frames at timer 0 with a chain running, that is, each time settling ends after a
  // clear.
  int settledAfterClear = 0;
  for (int i = lock; i <= end; ++i) {
    const PuzzleScene& s = run.frames[i].state;
    // popup is 1 on a MATCH frame with a non-zero chain, so that frame takes two steps from the
    // previous frame's state and every other frame takes one; only word w is compared.
    const int popup = s.phase == PHASE_MATCH && s.chain != 0;
    settledAfterClear += s.phase == PHASE_MATCH && s.phaseTimer == 0 && s.chain != 0;
    // lock > 0 keeps frame i - 1 inside the run.
    Rand = run.frames[i - 1].rand;
    for (int k = 0; k < 1 + popup; ++k) RandNext();
    EXPECT_EQ(Rand.w, run.frames[i].rand.w) << "frame " << i - lock << " after the lock";
  }
  // This game's two clears give two such frames.
  EXPECT_EQ(settledAfterClear, 2) << "settling ended twice after a clear";
}

// ChainGame(true) plays the same chain and then ends the game; the game-over frame keeps score
// 1100 and maxChain 2 and already has a new piece at column 5.
TEST(PuzzleScene, GameOverLasts240FramesThenTheTitleAndAFreshGame) {
  const PuzzleResult run = PlayPuzzle(ChainGame(true));
  const int over = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_GAME_OVER; });
  ASSERT_GT(over, 0);
  EXPECT_EQ(run.frames[over].state.score, 1100);
  EXPECT_EQ(run.frames[over].state.maxChain, 2);
  EXPECT_EQ(run.frames[over].state.piece.column, 5) << "the new piece was set up";
  // k counts 0 to PUZZLE_GAME_OVER_FRAMES inclusive; the last of these frames still shows
  // PHASE_GAME_OVER, but its sceneId is already SCENE_TITLE.
  for (int k = 0; k <= PUZZLE_GAME_OVER_FRAMES; ++k) {
    const PuzzleFrame& f = run.frames[over + k];
    ASSERT_TRUE(IsPhase(f, PHASE_GAME_OVER, k)) << k;
    EXPECT_EQ(f.sceneId, k == PUZZLE_GAME_OVER_FRAMES ? SCENE_TITLE : SCENE_PUZZLE) << k;
  }
  const PuzzleFrame& after = run.frames[over + PUZZLE_GAME_OVER_FRAMES + 1];
  EXPECT_FALSE(after.puzzle()) << "the title follows";

  // FirstOf(1) is the first frame of the second game, which must come after the game over and
  // start with zero score, chain and maxChain on an empty board.
  const int next = run.FirstOf(1);
  ASSERT_GT(next, over);
  const PuzzleFrame& fresh = run.frames[next];
  EXPECT_TRUE(IsPhase(fresh, PHASE_CONTROL, 1));
  EXPECT_EQ(fresh.state.score, 0);
  EXPECT_EQ(fresh.state.maxChain, 0);
  EXPECT_EQ(fresh.state.chain, 0);
  for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) EXPECT_EQ(BoardRowText(fresh.board, r), ".........");
}

// For each case, the first matching frame of the uncut run is found and the game is played again
// with a window close at that index; the run must end with exit code 0 and exactly at + 1 frames.
TEST(PuzzleScene, WindowClosedInAnyPhaseEndsTheProgramAfterThatFrame) {
  const PuzzleResult whole = PlayPuzzle(ChainGame(true));
  struct Case {
    const char* name;
    std::function<bool(const PuzzleFrame&)> at;
  };
  // The cases cover a piece under control, the lock, a fall during a chain, the blink at timer 30,
  // a due spawn, the middle of the game over and its last frame.
  const Case cases[] = {
      {"active piece", [](const PuzzleFrame& f) { return IsPhase(f, PHASE_CONTROL, 1) && f.gameFrame == 5; }},
      {"lock frame", [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; }},
      {"falling", [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_FALL && f.state.chain; }},
      {"blinking", [](const PuzzleFrame& f) { return IsPhase(f, PHASE_MATCH, 30); }},
      {"spawn due", [](const PuzzleFrame& f) { return IsPhase(f, PHASE_CONTROL, 0); }},
      {"game over", [](const PuzzleFrame& f) { return IsPhase(f, PHASE_GAME_OVER, 100); }},
      // The game over hands back to the title in this frame: the close wins.
      {"last game-over frame", [](const PuzzleFrame& f) { return IsPhase(f, PHASE_GAME_OVER, 240); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int at = whole.Find(0, c.at);
    ASSERT_GT(at, 0);
    const PuzzleResult run = PlayPuzzle(ChainGame(true, {at}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(static_cast<int>(run.frames.size()), at + 1) << "no frame, and no title, after the close";
  }
}

}  // namespace
