// SPDX-License-Identifier: MIT
// The run's one input record: the pad word of each update split into what is
// held and what was newly pressed.
#pragma once

#include <cstdint>

#include "rules/input_bits.h"

struct PadInput {
  int32_t now = 0;        // game bits held at the last update
  int32_t pressed = 0;    // bits in now that were not in previous
  int32_t previous = -1;  // all set at creation: the first update reports no press
  int32_t keyMask[32];    // game bits set by library input bit i
};

// A record with its creation values (keyMask[i] = 1 << i).
PadInput MakePadInput();
// Reads the pad once and derives now and pressed from it.
void UpdatePadInput(PadInput& pad);
// The same derivation from a given raw word, for callers that already hold it.
void ApplyPadWord(PadInput& pad, int32_t raw);
