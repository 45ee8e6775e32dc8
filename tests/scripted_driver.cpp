// SPDX-License-Identifier: MIT
#include "scripted_driver.h"

#include <algorithm>

#include "shell/session.h"

namespace {

// Shared by every callback through run.user; Observe writes frames so RunScripted can report how
// many frames ran.
struct DriverState {
  const ScriptedGame* game;
  int frames = 0;
};

// The game's pad function, when set, replaces the list; the list gives 0 for frames before 0 or
// past its end.
int32_t PadWord(void* user, int64_t index) {
  const int frame = static_cast<int>(index);  // a test's run stays short
  const ScriptedGame& game = *static_cast<DriverState*>(user)->game;
  if (game.pad) return game.pad(frame);
  return frame >= 0 && static_cast<size_t>(frame) < game.pads.size() ? game.pads[frame] : 0;
}

bool CloseAt(void* user, int64_t index) {
  const int frame = static_cast<int>(index);
  const ScriptedGame& game = *static_cast<DriverState*>(user)->game;
  // A set close function replaces closeFrames entirely.
  if (game.close) return game.close(frame);
  return std::find(game.closeFrames.begin(), game.closeFrames.end(), frame) != game.closeFrames.end();
}

bool EndGameAt(void* user, int64_t index) {
  const ScriptedGame& game = *static_cast<DriverState*>(user)->game;
  return game.endGame && game.endGame(static_cast<int>(index));
}

uint32_t ExtraKeys(void* user) {
  const ScriptedGame& game = *static_cast<DriverState*>(user)->game;
  return game.extraKeys ? game.extraKeys() : 0;
}

bool Observe(void* user, const ScriptedFrame& frame) {
  auto* state = static_cast<DriverState*>(user);
  state->frames = static_cast<int>(frame.index) + 1;
  // Ends the run once index + 1 reaches maxFrames: with 100000, frame 99999 is the last; onFrame
  // returning false ends it sooner.
  bool goOn = frame.index + 1 < state->game->maxFrames;
  if (state->game->onFrame && !state->game->onFrame(frame)) goOn = false;
  return goOn;
}

}  // namespace

// state lives on this stack frame and run.user points at it, so it outlasts RunGame only because
// RunGame returns before this function does; the run is handed to PlatUseScripted before RunGame
// starts.
ScriptedResult RunScripted(const ScriptedGame& game) {
  DriverState state{&game};
  ScriptedRun run;
  run.seed = game.seed;
  run.padWord = PadWord;
  run.closeAt = CloseAt;
  run.endGameAt = EndGameAt;
  run.observer = Observe;
  run.extraKeys = ExtraKeys;
  run.user = &state;
  run.recordDraws = game.recordDraws;
  run.shotFrames.assign(game.shotFrames.begin(), game.shotFrames.end());
  run.shotDir = game.shotDir;
  PlatUseScripted(run);
  ScriptedResult result;
  result.exitCode = RunGame();
  result.frames = state.frames;
  return result;
}

void AddFrames(std::vector<int32_t>& pads, int32_t word, int count) { pads.insert(pads.end(), count, word); }
