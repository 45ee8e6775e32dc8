// SPDX-License-Identifier: MIT
// Implements: no shared image with the window system where there is none to
// share (Windows): the window's set-up takes SDL's own surface instead.
#include "platform/sdl/x11_present.h"

bool SharedPresentOpen(SDL_Window*, int, int, SharedPixels&) { return false; }
void SharedPresent(const PixelRect&) {}
bool SharedPresentHasNews() { return false; }
void SharedPresentClose() {}
