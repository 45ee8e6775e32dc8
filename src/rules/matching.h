// SPDX-License-Identifier: MIT
// Which blocks vanish: lines of three or more of one colour, and every block
// of that colour joined to them through orthogonal neighbours.
#pragma once

#include <cstdint>

#include "rules/board.h"

// Marks (marked = 1) every block in a straight run of three or more blocks
// of its colour across, down or along either diagonal, then every block
// joined through same-coloured orthogonal neighbours to a marked block (one
// marked before the call included). Returns how many blocks this call
// marked; blocks already marked are not counted again, so a second call
// without a clear returns 0. Reads and writes the playfield only.
int32_t FindMatches(Board& board);
