// SPDX-License-Identifier: MIT
// Turned and scaled pictures drawn straight into the software back buffer.
// SDL's software renderer builds a turned copy of the whole picture in a new
// surface on every call and blends it in a second pass: the rocking menu
// entry cost about 0.45 ms a frame, most of the title's CPU. Sampling each
// covered pixel once, four at a time, costs a fraction of that.
// Platform-internal.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

// A picture prepared for turning: alpha-premultiplied 0xAARRGGBB with a
// transparent border of one pixel, so the filter may read one pixel past
// every edge.
struct TurnSource {
  int width = 0, height = 0;      // the picture's own size
  std::vector<uint32_t> pixels;   // (width + 2) x (height + 2)
};

// From straight-alpha 0xAARRGGBB pixels (a sub-rectangle of a larger
// picture); keepAlpha false makes every pixel opaque (a copy without its
// transparency).
TurnSource MakeTurnSource(const uint32_t* argb, int pitch, int width, int height, bool keepAlpha);

// The ways a smooth row can be sampled. Sse2 and Avx2 give the same pixels;
// Portable (for processors without SSE2) rounds a little differently.
enum class TurnKernel { Portable, Sse2, Avx2 };
// The widest kernel this processor runs; BlitTurned uses it.
TurnKernel BestTurnKernel();
bool TurnKernelAvailable(TurnKernel kernel);

// Whether BlitTurned can draw into this surface (32-bit xRGB layouts).
bool CanBlitTurned(const SDL_Surface* target);

// Draws the picture with the point (cx, cy) of the picture on the screen
// point (x, y), scaled, turned clockwise by angle radians, at strength
// alpha 0..255, cut to clip. smooth: bilinear, else nearest.
void BlitTurned(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x, int y, int cx,
                int cy, double scale, double angle, int alpha, bool smooth);
// The same with the given kernel (which must be available), for comparing them.
void BlitTurnedWith(TurnKernel kernel, SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x,
                    int y, int cx, int cy, double scale, double angle, int alpha, bool smooth);
