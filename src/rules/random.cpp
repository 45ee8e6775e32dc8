// SPDX-License-Identifier: MIT
#include "rules/random.h"

RandState Rand;

namespace {

// Shifts and wrap-around are done on unsigned words, where C++ defines them;
// the right shift keeps the sign bit, so it copies it into the vacated bits.
uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }
int32_t Word(uint32_t v) { return static_cast<int32_t>(v); }
int32_t ShiftLeft(int32_t v, int n) { return Word(Bits(v) << n); }
int32_t ShiftRightArith(int32_t v, int n) { return v >> n; }  // arithmetic since C++20

int32_t SeedMix(int32_t v) { return Word(Bits(v ^ ShiftRightArith(v, 30)) * 1812433253u); }

}  // namespace

void RandSeedFrom(int32_t s) {
  Rand.x = SeedMix(s);
  Rand.y = Word(Bits(SeedMix(Rand.x)) + 1u);
  Rand.z = Word(Bits(SeedMix(Rand.y)) + 2u);
  Rand.w = Word(Bits(SeedMix(Rand.z)) + 3u);
}

int32_t RandNext() {
  const int32_t t = Rand.x ^ ShiftLeft(Rand.x, 11);
  const int32_t w = Rand.w;
  Rand.x = Rand.y;
  Rand.y = Rand.z;
  Rand.z = w;
  Rand.w = w ^ ShiftRightArith(w, 19) ^ t ^ ShiftRightArith(t, 8);
  return Rand.w;
}
