// SPDX-License-Identifier: MIT
// The run's one pseudo-random generator: xorshift128 on signed 32-bit words
// with arithmetic right shifts, shared by every scene and never reseeded.
#pragma once

#include <cstdint>

struct RandState {
  int32_t x, y, z, w;  // x oldest ... w newest (the last output)
};

extern RandState Rand;

// Seeds from s = calendar seconds x process id (wrapped to 32 bits).
void RandSeed();
// Seeds from a given s, exactly as RandSeed does from the clock.
void RandSeedFrom(int32_t s);
// One step; the result always lies in 0 .. 2147483647.
int32_t RandNext();
