// SPDX-License-Identifier: MIT
// What the player hears, raised from the scenes' own state changes: a watcher
// compares each frame's scene record with the one before and names what
// happened. It only reads the records; the scenes and the rules never know
// it is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TitleScene;
struct PuzzleScene;

enum CueKind : int32_t {
  CUE_CURSOR,     // the title's cursor moved
  CUE_CONFIRM,    // an entry of the title was confirmed
  CUE_FADE,       // the fade to the game began
  CUE_STEP,       // the piece stepped left or right
  CUE_TURN,       // the piece turned
  CUE_REFUSED,    // a turn was asked for and the piece could not turn
  CUE_LAND,       // the piece locked into the well
  CUE_CLEAR,      // a clear; link is its place in the chain, 1 and up
  CUE_GAME_OVER,
  CUE_KINDS,
};

struct Cue {
  CueKind kind;
  int32_t link = 0;  // CUE_CLEAR only
  bool operator==(const Cue&) const = default;
};

// The name a cue goes by in the replay tool's output: "step", "clear2", ...
std::string CueName(const Cue& cue);

// What the watcher remembers of the frame before.
struct CueWatch {
  bool titleSeen = false;
  int32_t cursor = 0, fading = 0, fadeLevel = 0;
  bool puzzleSeen = false;
  int32_t phase = 0, phaseTimer = 0, chain = 0;
  int32_t column = 0, orientation = 0;
};

// Appends the cues of the frame whose finished state the records hold (at most
// one of them non-null: the scene whose frame it is). Call once a frame, after
// the frame's update.
void WatchFrame(CueWatch& watch, const TitleScene* title, const PuzzleScene* puzzle,
                std::vector<Cue>& cues);
