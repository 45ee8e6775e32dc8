// SPDX-License-Identifier: MIT
// block_art: how a block looks, at any size, so the tile sheet, the
// background's decoration and the colour key all draw the same block.
#pragma once

#include "raster.h"

namespace pictures {

constexpr int BLOCK_COLOURS = 6;
constexpr int BLOCK_GREY = 6;  // a neutral block with no symbol

// The body colour of block kind 0..5, or grey for BLOCK_GREY.
Colour BlockColour(int kind);

// The symbol that tells kind 0..5 apart without its colour: circle,
// triangle, diamond, star, cross, heart. `size` is the block's edge.
Sdf BlockSymbol(int kind, float cx, float cy, float size);

// A block of `kind` with its top-left corner at (x, y), `size` pixels square.
void DrawBlock(Canvas& canvas, float x, float y, float size, int kind);

// The symbol alone, white with a dark rim in the kind's colour.
void DrawSymbol(Canvas& canvas, int kind, float cx, float cy, float size);

}  // namespace pictures
