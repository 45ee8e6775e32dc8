// SPDX-License-Identifier: MIT
// Turning the falling piece a quarter turn about its pivot, with the wall
// kicks, the floor lift, and the re-arming of the lock while it rests.
#pragma once

#include <cstdint>

#include "rules/active_piece.h"
#include "rules/board.h"

// One turn attempt on a newly pressed button (clockwise wins when both are
// pressed). Every test looks one row below a cell a block will newly take;
// a side that is blocked kicks the pivot one column the other way, and a
// block turned downwards over an occupied cell two rows under the pivot
// lifts the piece one row. A turn whose result would put a block above
// row 0 is refused. While resting, each attempt, turned or refused, costs
// one lockResets and sets lockTimer back to 20; with no resets or no time
// left a resting piece does not turn at all.
void RotatePiece(ActivePiece& piece, const Board& board, bool resting, int32_t pressed);
