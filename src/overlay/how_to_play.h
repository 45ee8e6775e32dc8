// SPDX-License-Identifier: MIT
// The How to play screen: the goal, lines of three and what vanishes with
// them, chains and scoring, game over, the panel's labels and the keys, in
// English and Japanese, with small pictures drawn from the game's own blocks.
// It opens over the title, which stands still under it (no frame runs).
#pragma once

#include <cstdint>

#include "overlay/overlay_draw.h"

enum { HOW_TO_PLAY_PAGES = 3 };

// Draws page (0-based) over whatever the frame holds; blocks holds the
// handles of the game's block tiles, colour k in blocks[k]; the keys page
// names the player's keys.
void DrawHowToPlay(int page, const int32_t* blocks, const HintKeys& keys = HintKeys());

// Holds the title under the screen until Esc, H, Enter or Space closes it;
// ← → turn the pages. Loads the block tiles while it is open.
void ShowHowToPlay(const HintKeys& keys = HintKeys());
