// SPDX-License-Identifier: MIT
// The window's pixels in memory the X server shares with us: the back buffer
// is drawn there, and a present sends one rectangle of it without waiting
// for the server. SDL's window surface does the same with a copy into its
// own image and a round trip to the server on every update, which cost more
// than the rest of a quiet title frame. Also tells, without a system call
// where it can, whether the window system has sent anything since the last
// look. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/platform_state.h"

struct SDL_Window;

// The shared image's pixels, 32-bit xRGB rows of pitch bytes.
struct SharedPixels {
  void* pixels = nullptr;
  int pitch = 0;
  uint32_t format = 0;  // SDL pixel format
};

// Opens a width x height shared image for the window. false, holding
// nothing, when the window is not on X11, the server cannot share memory
// with us (a remote display) or its pixels are not 24-bit xRGB; the caller
// then presents through SDL.
bool SharedPresentOpen(SDL_Window* window, int width, int height, SharedPixels& out);
// Shows the rectangle of the image in the window (the same place), queued
// and flushed; it does not wait for the server to have read it.
void SharedPresent(const PixelRect& area);
// Whether events are waiting: read already, or bytes on the connection.
bool SharedPresentHasNews();
// Before the window goes.
void SharedPresentClose();
