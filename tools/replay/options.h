// SPDX-License-Identifier: MIT
// The replay tool's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplayOptions {
  int32_t seed = 0;
  bool seedGiven = false;  // false: the script's "# seed S" line gives it
  std::string scriptPath;  // empty: no input; "-": standard input
  int64_t frames = -1;     // -1: until the program ends
  bool draws = false;
  bool quiet = false;
  bool sounds = false;     // each frame's sound cues
  std::string audioPath;   // the run's mixed sound as a WAV file; empty: none
  std::string shotDir;
  std::vector<int64_t> shots;
  bool overlay = false;    // the overlay layer runs too (pause screen, hints, records)
};

// false with a one-line error for anything malformed or missing.
bool ParseReplayOptions(int argc, const char* const* argv, ReplayOptions& options, std::string& error);

constexpr const char* REPLAY_USAGE =
    "usage: zumbo-replay --seed S [--script FILE] [--frames N] [--draws] [--quiet] "
    "[--shots DIR --shot F[,F...]] [--overlay] [--sounds] [--audio FILE.wav]";
