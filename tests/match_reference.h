// SPDX-License-Identifier: MIT
// FindMatches read word for word: two scans of the whole grid that start
// over from column 0 after every single mark. Slow on a crowded well; kept
// as the reference the fast one is checked and measured against.
#pragma once

#include <cstdint>

#include "rules/board.h"

int32_t FindMatchesByRescan(Board& board);
