// SPDX-License-Identifier: MIT
// The page backend's drawing: a frame's list of operations onto the page's
// canvas. Backend-internal.
#pragma once

#include "platform/platform_state.h"

// Draws frame into the canvas, only within area (the rest is left as it was).
void RasteriseFrame(const FrameList& frame, const PixelRect& area);
// The page's picture table id of an image (page_backend.cpp).
int PageImageId(const BackendImage& image);
