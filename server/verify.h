// SPDX-License-Identifier: MIT
// Plays a saved run with the game's own code, as zumbo-replay does (scripted
// mode, no window), and reads off every game it holds. The game keeps its
// state in globals: one verification at a time per process (verifier_pool.h
// gives each its own process).
#pragma once

#include <cstdint>
#include <string>

struct Verdict {
  int games = 0;          // games that reached game over
  int64_t score = 0;      // the best of them: score, then its best chain and length
  int32_t maxChain = 0;
  int64_t frames = 0;     // from the game's first frame to the one its game over began on
  int64_t framesRun = 0;  // frames the whole run lasted
};

// The run is the normal form of submission.h (its seed line first). Frames
// past the run's last entry are not played: a game the player left running
// is no finished game, even though the pieces would bury it by themselves.
bool VerifyRun(const std::string& runText, Verdict& verdict, std::string& error);
