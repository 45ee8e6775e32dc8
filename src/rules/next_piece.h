// SPDX-License-Identifier: MIT
// The piece that comes after the falling one, drawn from the run's shared
// generator and shown beside the well.
#pragma once

#include <cstdint>

struct NextPiece {
  int32_t nextArm;    // colour 0..5 of the block on the arm side of the pivot
  int32_t nextPivot;  // colour 0..5
  int32_t nextTail;   // colour 0..5 of a triple's tail; -1 for a pair
};

// Replaces all three colours from RandNext: arm, pivot, then a step whose low
// three bits decide pair (non-zero) or triple (zero, the tail from one more
// step). A one-colour triple is thrown away and the whole draw starts over,
// so a draw costs 3 steps for a pair, 4 for a triple, plus 4 per redraw.
// Needs a seeded generator: from the all-zero state it would never end.
void DrawNextPiece(NextPiece& next);
