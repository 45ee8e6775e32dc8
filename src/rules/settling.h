// SPDX-License-Identifier: MIT
// Settling: gaps under blocks close at once, and the moved blocks then fall
// to their new cells 16 pixels a call.
#pragma once

#include <cstdint>

#include "rules/board.h"

enum : int32_t {
  SETTLE_FALL_PIXELS = 16,  // fall animation per call: two calls a row
};

// One frame of settling. Every empty cell, bottom up, pulls down the nearest
// block above it (fallY = its old row x 32, marked 0), which packs each
// column onto the floor in its order; a block already falling moves 16 pixels
// and lands (fallY -1) on reaching its row. Returns the number of blocks
// moved or advanced, the landing included: 0 once everything is at rest.
int32_t DropStep(Board& board);
