// Implements: a frame's list of drawing operations on the page's canvas 2D
// context: pictures with or without their alpha, turned and scaled pictures
// (smoothed unless the game asked for the nearest filter), filled
// rectangles, the blend strength, the clip, and text in the page's web font
// at 16 px, half-width characters 8 px and full-width ones 16 px apart.
// Does not: decide what to draw, or wait for the frame (page_backend.cpp).
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/web/page_canvas.h"

// clang-format off
EM_JS(void, CanvasBegin, (int x, int y, int w, int h, int smooth), {
  Module.zumboPlatform.draw.begin(x, y, w, h, smooth !== 0);
});
EM_JS(void, CanvasEnd, (), { Module.zumboPlatform.draw.end(); });
EM_JS(void, CanvasClip, (int x, int y, int w, int h), { Module.zumboPlatform.draw.clip(x, y, w, h); });
EM_JS(void, CanvasAlpha, (int alpha), { Module.zumboPlatform.draw.setAlpha(alpha); });
EM_JS(void, CanvasPicture, (int id, int sx, int sy, int w, int h, int x, int y, int opaque), {
  Module.zumboPlatform.draw.picture(id, sx, sy, w, h, x, y, opaque !== 0);
});
EM_JS(void, CanvasTurned, (int id, int sx, int sy, int w, int h, int x, int y, int cx, int cy, double scale,
                           double angle, int opaque), {
  Module.zumboPlatform.draw.turned(id, sx, sy, w, h, x, y, cx, cy, scale, angle, opaque !== 0);
});
EM_JS(void, CanvasRect, (int x, int y, int w, int h, int rgb), { Module.zumboPlatform.draw.rect(x, y, w, h, rgb); });
EM_JS(void, CanvasText, (int x, int y, const char* text, int rgb), {
  Module.zumboPlatform.draw.text(x, y, UTF8ToString(text), rgb);
});
EM_JS(int, CanvasTextWidth, (const char* text), { return Module.zumboPlatform.draw.textWidth(UTF8ToString(text)); });
// clang-format on

namespace {

// The font's baseline lies this far below the top of a text, and its
// lowest ink this far: the placement and size of the desktop game's 16 px
// text in the same font.
constexpr int TEXT_BASELINE = 15;
constexpr int TEXT_HEIGHT = 17;

struct CanvasState {
  int alpha = 255;
  PixelRect area;
  bool clipEmpty = false;
};

int AlphaOf(int mode, int value) {
  if (mode != PLAT_BLEND_ALPHA) return 255;
  return std::clamp(value, 0, 255);
}

void ApplyClip(CanvasState& state, const ClipRect& c) {
  const int x1 = std::max(std::clamp(std::min(c.x1, c.x2), 0, SCREEN_WIDTH), state.area.x);
  const int x2 = std::min(std::clamp(std::max(c.x1, c.x2), 0, SCREEN_WIDTH), state.area.x + state.area.w);
  const int y1 = std::max(std::clamp(std::min(c.y1, c.y2), 0, SCREEN_HEIGHT), state.area.y);
  const int y2 = std::min(std::clamp(std::max(c.y1, c.y2), 0, SCREEN_HEIGHT), state.area.y + state.area.h);
  state.clipEmpty = x2 <= x1 || y2 <= y1;
  if (!state.clipEmpty) CanvasClip(x1, y1, x2 - x1, y2 - y1);
}

void DrawPicture(const DrawOp& op) {
  PictureView view;
  if (!FindPicture(op.handle, view)) return;
  CanvasPicture(PageImageId(*view.image), view.sx, view.sy, view.width, view.height, op.x, op.y, op.trans == 0);
}

void DrawRotated(const DrawOp& op) {
  PictureView view;
  if (!FindPicture(op.handle, view)) return;
  // The turning centre is half the picture's size rounded down, as the game
  // places its pictures by that point.
  const int cx = view.width / 2, cy = view.height / 2;
  if (op.angle == 0.0 && op.scale == 1.0) {
    CanvasPicture(PageImageId(*view.image), view.sx, view.sy, view.width, view.height, op.x - cx, op.y - cy,
                  op.trans == 0);
    return;
  }
  CanvasTurned(PageImageId(*view.image), view.sx, view.sy, view.width, view.height, op.x, op.y, cx, cy, op.scale,
               op.angle, op.trans == 0);
}

void DrawRect(const DrawOp& op) {
  const int x1 = std::min(op.x, op.x2), x2 = std::max(op.x, op.x2);
  const int y1 = std::min(op.y, op.y2), y2 = std::max(op.y, op.y2);
  if (x1 == x2 || y1 == y2) return;
  CanvasRect(x1, y1, x2 - x1, y2 - y1, static_cast<int>(op.colour));
}

void DrawText(const DrawOp& op) {
  if (op.text.empty()) return;
  CanvasText(op.x, op.y + TEXT_BASELINE, op.text.c_str(), static_cast<int>(op.colour));
}

}  // namespace

void RasteriseFrame(const FrameList& frame, const PixelRect& area) {
  if (area.Empty()) return;
  CanvasState state;
  state.area = area;
  // The frame starts from black within the area, as the game cleared it.
  CanvasBegin(area.x, area.y, area.w, area.h, Plat.filterMode != 0);
  state.alpha = AlphaOf(frame.startBlendMode, frame.startBlendValue);
  CanvasAlpha(state.alpha);
  ApplyClip(state, frame.startClip);
  for (const DrawOp& op : frame.ops) {
    switch (op.kind) {
      case DrawKind::Blend: {
        const int alpha = AlphaOf(op.mode, op.value);
        if (alpha != state.alpha) CanvasAlpha(alpha);
        state.alpha = alpha;
        continue;
      }
      case DrawKind::Clip:
        ApplyClip(state, ClipRect{op.x, op.y, op.x2, op.y2});
        continue;
      default:
        break;
    }
    if (state.clipEmpty || state.alpha == 0) continue;
    switch (op.kind) {
      case DrawKind::Picture: DrawPicture(op); break;
      case DrawKind::Rotated: DrawRotated(op); break;
      case DrawKind::Rect: DrawRect(op); break;
      case DrawKind::Text: DrawText(op); break;
      default: break;
    }
  }
  CanvasEnd();
}

bool BackendTextSize(const std::string& utf8, int* width, int* height) {
  if (utf8.empty()) return false;
  *width = CanvasTextWidth(utf8.c_str());
  *height = TEXT_HEIGHT;
  return *width > 0;
}
