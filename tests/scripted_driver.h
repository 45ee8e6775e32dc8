// SPDX-License-Identifier: MIT
// Runs the whole program in scripted mode inside a test: pad words and closes
// per frame, and a look at every frame at its flip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ScriptedGame {
  int32_t seed = 1;
  std::vector<int32_t> pads;        // pad word of frame k; 0 past the end
  std::vector<int> closeFrames;     // frames whose message processing reports a close
  // Instead of the lists, when set: the pad word of frame k, and whether its
  // message processing reports a close (asked after that frame's onFrame).
  std::function<int32_t(int frame)> pad;
  std::function<bool(int frame)> close;
  // Whether frame k's message processing reports the game in play ended; unset: never.
  std::function<bool(int frame)> endGame;
  // What each read of the keys beside the pad returns (PLAT_KEY_*); unset: 0.
  std::function<uint32_t()> extraKeys;
  int maxFrames = 100000;           // a safety stop: the run ends silently after this many
  bool recordDraws = false;
  std::vector<int> shotFrames;      // rendered to shotDir/frame-NNNNNN.png
  std::string shotDir;
  // Called at every flip; return false to end the run after that frame.
  std::function<bool(const ScriptedFrame&)> onFrame;
};

struct ScriptedResult {
  int exitCode = 0;
  int frames = 0;  // frames run
};

ScriptedResult RunScripted(const ScriptedGame& game);

// Pad words: `count` frames of `word`, appended.
void AddFrames(std::vector<int32_t>& pads, int32_t word, int count);
