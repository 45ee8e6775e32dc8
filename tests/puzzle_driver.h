// SPDX-License-Identifier: MIT
// Scripted games for the puzzle's tests: the whole program in-process, the
// title passed with Start at once, pad words by frame of the game, and a look
// at every frame at its flip, where a test may set up the board (and the
// scene) for the frames that follow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "puzzle/puzzle_scene.h"
#include "rules/board.h"
#include "rules/random.h"

// One frame as seen at its flip.
struct PuzzleFrame {
  int index = 0;         // frame of the run
  int game = -1;         // visit of the puzzle, 0 first; -1 on title frames
  int gameFrame = -1;    // frame of that game, 0 the first (the first spawn)
  int32_t sceneId = 0;   // SceneId at the flip
  PuzzleScene state{};   // the scene's record (puzzle frames only)
  Board board{};         // TheBoard at the flip
  RandState rand{};
  std::vector<DrawOp> draws;  // with PuzzlePlay::draws only

  bool puzzle() const { return game >= 0; }
  const Cell& cell(int32_t column, int32_t row) const { return board.cells[column][row]; }
};

struct PuzzlePlay {
  int32_t seed = 1;
  // Pad word of frame k of a game (k from 0); title frames press Start.
  std::function<int32_t(int gameFrame)> pad;
  // Called at every flip, after the frame has been recorded. It may write
  // TheBoard or MutablePuzzle() to set up the next frames, and set close
  // (this frame's message processing reports the window closed) or stop.
  std::function<void(const PuzzleFrame&, bool& close, bool& stop)> onFrame;
  int maxFrames = 20000;  // a safety stop
  bool draws = false;
  std::vector<int> shotFrames;  // frames of the run, rendered to shotDir
  std::string shotDir;
};

struct PuzzleResult {
  int exitCode = 0;
  std::vector<PuzzleFrame> frames;  // every frame of the run

  // The first frame of game `game`, or -1.
  int FirstOf(int game) const;
  // The first frame at or after `from` for which the test holds, or -1.
  int Find(int from, const std::function<bool(const PuzzleFrame&)>& test) const;
};

PuzzleResult PlayPuzzle(const PuzzlePlay& play);

// The running scene's record for a test to set up; only valid inside
// onFrame on a puzzle frame. The scene is an ordinary local behind the
// read-only view the observer gets.
PuzzleScene& MutablePuzzle();

// Writes a board picture into TheBoard's lowest rows, as BoardFromPicture
// reads it: the last string is row 18. Other rows are left alone.
void PutRows(const std::vector<std::string>& rows);

// ---- Set-ups shared by the scene and drawing tests ------------------------

// Seed 7 opens the first game with a pair of two colours (arm 5, pivot 1),
// which the set-ups build around; seed 12 opens with a triple.
constexpr int32_t SEED_PAIR = 7;
constexpr int32_t SEED_TRIPLE = 12;

bool IsPhase(const PuzzleFrame& f, int32_t phase, int32_t timer);

// Rows with 'A', 'P' and 'X' standing for the piece's arm and pivot colours
// and a third colour.
std::vector<std::string> Rows(std::vector<std::string> rows, const ActivePiece& piece);

// The first pair of SEED_PAIR turned to lie flat and dropped: it lands with
// its pivot on X and its arm over the gap that completes a line of its colour.
PuzzlePlay PairTurnedOverAGap(int maxFrames);

// Column 5 filled from the spawn cell to the floor, two colours in turn so
// nothing matches: the next spawn ends the game.
void FillSpawnColumn();

int CountMarked(const Board& board);

// The first pair falls with Down held onto row 18 "..PP.AA.." with an A
// above the second A: its pivot completes a line of three (300), and its arm
// drops into a line of three that takes the fourth A along (800). With
// gameOver the spawn column is filled once the resolution ends, so the next
// spawn ends the game and the run stops on the third frame of the next
// game; without, it stops on the spawn after the resolution.
// closes: frames of the run whose message processing reports a close.
PuzzlePlay ChainGame(bool gameOver, std::vector<int> closes = {});
