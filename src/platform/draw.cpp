// SPDX-License-Identifier: MIT
// Implements: the drawing calls of the game, recorded in order into the
// frame's list; blend and clip as sticky state. The list is rasterised at the
// flip (live), handed to the observer (scripted), or on a capture (tests).
// Does not: touch SDL; that is raster.cpp's work.
#include <cstdarg>
#include <cstdio>

#include "platform/platform_state.h"

namespace {

void Record(DrawOp&& op) { Plat.frame.ops.push_back(std::move(op)); }

// A picture drawn at (x, y): the fields both kinds of picture share.
DrawOp PictureOp(DrawKind kind, int x, int y, int handle, int trans) {
  DrawOp op;
  op.kind = kind;
  op.handle = handle;
  op.x = x;
  op.y = y;
  op.trans = trans;
  PictureView view;
  if (!FindPicture(handle, view)) return op;
  op.pictureSerial = view.serial;
  if (Plat.mode == PlatMode::Scripted) op.picture = *view.name;
  return op;
}

}  // namespace

void PlatDrawPicture(int x, int y, int handle, int trans) {
  Record(PictureOp(DrawKind::Picture, x, y, handle, trans));
}

void PlatDrawPictureRotated(int x, int y, double scale, double angle, int handle, int trans) {
  DrawOp op = PictureOp(DrawKind::Rotated, x, y, handle, trans);
  op.scale = scale;
  op.angle = angle;
  Record(std::move(op));
}

void PlatFillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
  DrawOp op;
  op.kind = DrawKind::Rect;
  op.x = x1;
  op.y = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.colour = colour & 0xFFFFFFu;
  Record(std::move(op));
}

void PlatSetBlendMode(int mode, int value) {
  DrawOp op;
  op.kind = DrawKind::Blend;
  op.mode = mode;
  op.value = value;
  Record(std::move(op));
  Plat.blendMode = mode;
  Plat.blendValue = value;
}

void PlatSetClip(int x1, int y1, int x2, int y2) {
  DrawOp op;
  op.kind = DrawKind::Clip;
  op.x = x1;
  op.y = y1;
  op.x2 = x2;
  op.y2 = y2;
  Record(std::move(op));
  Plat.clip = ClipRect{x1, y1, x2, y2};
}

void PlatDrawText(int x, int y, const char* utf8, uint32_t colour, uint32_t edgeColour) {
  DrawOp op;
  op.kind = DrawKind::Text;
  op.x = x;
  op.y = y;
  op.text = utf8 ? utf8 : "";
  op.colour = colour & 0xFFFFFFu;
  op.edge = edgeColour & 0xFFFFFFu;
  Record(std::move(op));
}

void PlatDrawTextF(int x, int y, uint32_t colour, const char* format, ...) {
  // Bounded: an over-long result is cut, never written past the buffer.
  char buffer[1024] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  PlatDrawText(x, y, buffer, colour, 0);
}

void PlatClear() {
  Plat.frame.ops.clear();
  Plat.frame.startBlendMode = Plat.blendMode;
  Plat.frame.startBlendValue = Plat.blendValue;
  Plat.frame.startClip = Plat.clip;
}

void PlatKeepFrame() {
  Plat.keptFrame = Plat.frame;
  Plat.keptBlendMode = Plat.blendMode;
  Plat.keptBlendValue = Plat.blendValue;
  Plat.keptClip = Plat.clip;
}

void PlatDrawKeptFrame() {
  Plat.frame = Plat.keptFrame;
  Plat.blendMode = Plat.keptBlendMode;
  Plat.blendValue = Plat.keptBlendValue;
  Plat.clip = Plat.keptClip;
}

PlatDrawState PlatGetDrawState() {
  return PlatDrawState{Plat.blendMode, Plat.blendValue, Plat.clip.x1, Plat.clip.y1, Plat.clip.x2, Plat.clip.y2};
}

void PlatSetDrawState(const PlatDrawState& state) {
  PlatSetBlendMode(state.blendMode, state.blendValue);
  PlatSetClip(state.clipX1, state.clipY1, state.clipX2, state.clipY2);
}
