// SPDX-License-Identifier: MIT
// The walk every backend makes over a frame's list of drawing operations:
// blend strength and clip are sticky along the list, the clip is cut to the
// screen and to the area being redrawn, and a drawing that cannot leave a
// mark (an empty clip, no strength, an empty rectangle) is never handed on.
// A backend brings only its draw calls, so all of them agree on what a frame
// shows. Platform-internal.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/platform_state.h"

// The strength every drawing is multiplied by, 0 to 255.
inline int AlphaOf(int mode, int value) {
  if (mode != PLAT_BLEND_ALPHA) return 255;
  return std::clamp(value, 0, 255);
}

// The part of area the game's clip leaves; either corner may come first.
inline PixelRect ClipWithin(const ClipRect& c, const PixelRect& area) {
  const int x1 = std::max(std::clamp(std::min(c.x1, c.x2), 0, SCREEN_WIDTH), area.x);
  const int x2 = std::min(std::clamp(std::max(c.x1, c.x2), 0, SCREEN_WIDTH), area.x + area.w);
  const int y1 = std::max(std::clamp(std::min(c.y1, c.y2), 0, SCREEN_HEIGHT), area.y);
  const int y2 = std::min(std::clamp(std::max(c.y1, c.y2), 0, SCREEN_HEIGHT), area.y + area.h);
  return PixelRect{x1, y1, x2 - x1, y2 - y1};
}

// The rectangle a Rect operation fills; either corner may come first.
inline PixelRect RectOf(const DrawOp& op) {
  return PixelRect{std::min(op.x, op.x2), std::min(op.y, op.y2), std::abs(op.x2 - op.x), std::abs(op.y2 - op.y)};
}

// What a drawing is made with: its strength, and its clip (never empty).
struct DrawPen {
  int alpha = 255;
  PixelRect clip;
};

// Walks frame within area, calling on draw, in the list's order:
//   draw.Alpha(alpha)   at the start and whenever the strength changes;
//   draw.Clip(clip)     at the start and at each clip, when it leaves pixels;
//   draw.Picture(op, pen), draw.Rotated(op, pen), draw.Rect(op, pen),
//   draw.Text(op, pen)  for each drawing that can leave a mark.
// A draw with a member `done` ends the walk by setting it in a drawing.
// A template rather than calls through pointers: the walk is inlined into
// each backend's rasteriser.
template <class Draw>
void WalkFrame(const FrameList& frame, const PixelRect& area, Draw& draw) {
  DrawPen pen{AlphaOf(frame.startBlendMode, frame.startBlendValue), ClipWithin(frame.startClip, area)};
  draw.Alpha(pen.alpha);
  if (!pen.clip.Empty()) draw.Clip(pen.clip);
  for (const DrawOp& op : frame.ops) {
    switch (op.kind) {
      case DrawKind::Blend: {
        const int alpha = AlphaOf(op.mode, op.value);
        if (alpha != pen.alpha) draw.Alpha(alpha);
        pen.alpha = alpha;
        continue;
      }
      case DrawKind::Clip:
        pen.clip = ClipWithin(ClipRect{op.x, op.y, op.x2, op.y2}, area);
        if (!pen.clip.Empty()) draw.Clip(pen.clip);
        continue;
      default:
        break;
    }
    if (pen.clip.Empty() || pen.alpha == 0) continue;
    switch (op.kind) {
      case DrawKind::Picture: draw.Picture(op, pen); break;
      case DrawKind::Rotated: draw.Rotated(op, pen); break;
      case DrawKind::Rect:
        if (!RectOf(op).Empty()) draw.Rect(op, pen);
        break;
      case DrawKind::Text: draw.Text(op, pen); break;
      default: break;
    }
    if constexpr (requires { draw.done; }) {
      if (draw.done) return;
    }
  }
}
