// SPDX-License-Identifier: MIT
// Implements: which part of the screen a frame can change against the frame
// shown before it, from the two lists of drawing operations. A redraw and a
// present of only that part keep a software-rendered frame cheap: on the
// title only the rocking entry changes, while the game mostly moves one
// piece. Does not: look at pixels, or split the damage into several parts
// (one bounding rectangle serves our screens well).
#include <algorithm>
#include <cmath>

#include "platform/platform_state.h"

namespace {

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  const int x2 = std::max(a.x + a.w, b.x + b.w), y2 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x1, y1, x2 - x1, y2 - y1};
}

PixelRect OnScreen(const PixelRect& r) {
  const int x1 = std::clamp(r.x, 0, SCREEN_WIDTH), y1 = std::clamp(r.y, 0, SCREEN_HEIGHT);
  const int x2 = std::clamp(r.x + r.w, 0, SCREEN_WIDTH), y2 = std::clamp(r.y + r.h, 0, SCREEN_HEIGHT);
  return PixelRect{x1, y1, x2 - x1, y2 - y1};
}

// Every pixel the operation may touch, generously: a turned picture's box
// grows by the filter's reach.
PixelRect Footprint(const DrawOp& op) {
  switch (op.kind) {
    case DrawKind::Picture: {
      PictureView view;
      // Released since it was drawn: where it was is unknown.
      if (!FindPicture(op.handle, view)) return op.pictureSerial != 0 ? FULL_SCREEN : PixelRect{};
      // The handle now holds another picture: its old size is unknown.
      if (view.serial != op.pictureSerial) return FULL_SCREEN;
      return PixelRect{op.x, op.y, view.width, view.height};
    }
    case DrawKind::Rotated: {
      PictureView view;
      if (!FindPicture(op.handle, view)) return op.pictureSerial != 0 ? FULL_SCREEN : PixelRect{};
      if (view.serial != op.pictureSerial) return FULL_SCREEN;
      const double s = std::fabs(op.scale);
      const double c = std::fabs(std::cos(op.angle)), n = std::fabs(std::sin(op.angle));
      const double halfW = (view.width * c + view.height * n) * s / 2 + 2;
      const double halfH = (view.width * n + view.height * c) * s / 2 + 2;
      // The turning centre is off the middle by up to half a pixel.
      const double mx = op.x - (view.width / 2) * s + view.width * s / 2;
      const double my = op.y - (view.height / 2) * s + view.height * s / 2;
      const int x1 = static_cast<int>(std::floor(mx - halfW)), y1 = static_cast<int>(std::floor(my - halfH));
      const int x2 = static_cast<int>(std::ceil(mx + halfW)), y2 = static_cast<int>(std::ceil(my + halfH));
      return PixelRect{x1, y1, x2 - x1, y2 - y1};
    }
    case DrawKind::Rect:
      return PixelRect{std::min(op.x, op.x2), std::min(op.y, op.y2), std::abs(op.x2 - op.x),
                       std::abs(op.y2 - op.y)};
    case DrawKind::Text: {
      int width = 0, height = 0;
      if (!BackendTextSize(op.text, &width, &height)) return {};
      return PixelRect{op.x, op.y, width, height};
    }
    default:
      return {};
  }
}

bool SameOp(const DrawOp& a, const DrawOp& b) {
  return a.kind == b.kind && a.pictureSerial == b.pictureSerial && a.x == b.x && a.y == b.y && a.x2 == b.x2 &&
         a.y2 == b.y2 && a.trans == b.trans && a.scale == b.scale && a.angle == b.angle &&
         a.colour == b.colour && a.edge == b.edge && a.mode == b.mode && a.value == b.value && a.text == b.text &&
         (a.pictureSerial != 0 || a.handle == b.handle);
}

bool SameClip(const ClipRect& a, const ClipRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

PixelRect FrameDamage(const FrameList& before, const FrameList& now) {
  // A different sequence or a different state changes what everything after
  // it looks like: redraw the whole screen.
  if (before.ops.size() != now.ops.size() || before.startBlendMode != now.startBlendMode ||
      before.startBlendValue != now.startBlendValue || !SameClip(before.startClip, now.startClip)) {
    return FULL_SCREEN;
  }
  PixelRect damage;
  for (size_t i = 0; i < now.ops.size(); ++i) {
    const DrawOp& a = before.ops[i];
    const DrawOp& b = now.ops[i];
    if (SameOp(a, b)) continue;
    if (a.kind != b.kind || b.kind == DrawKind::Blend || b.kind == DrawKind::Clip) return FULL_SCREEN;
    damage = Union(damage, Union(Footprint(a), Footprint(b)));
  }
  return OnScreen(damage);
}
