// SPDX-License-Identifier: MIT
// DropStep read word for word: every empty cell searches upward for the
// nearest block. The reference the two-cursor DropStep is checked against.
#pragma once

#include <cstdint>

#include "rules/board.h"

int32_t DropStepBySearch(Board& board);
