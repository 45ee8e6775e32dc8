// SPDX-License-Identifier: MIT
// Implements: a frame's list of drawing operations on the page's canvas 2D
// context: pictures with or without their alpha, turned and scaled pictures
// (smoothed unless the game asked for the nearest filter), filled
// rectangles, the blend strength, the clip, and text in the page's web font
// at 16 px, half-width characters 8 px and full-width ones 16 px apart.
// Does not: decide what to draw, or wait for the frame (page_backend.cpp).
#include <emscripten.h>

#include "platform/raster_walk.h"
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

// The canvas's draw calls for the frame's walk (raster_walk.h). The canvas
// keeps the strength itself, so the drawings need not carry it.
struct CanvasDraw {
  void Alpha(int alpha) { CanvasAlpha(alpha); }
  void Clip(const PixelRect& clip) { CanvasClip(clip.x, clip.y, clip.w, clip.h); }

  void Picture(const DrawOp& op, const DrawPen&) {
    PictureView view;
    if (!FindPicture(op.handle, view)) return;
    CanvasPicture(PageImageId(*view.image), view.sx, view.sy, view.width, view.height, op.x, op.y, op.trans == 0);
  }

  void Rotated(const DrawOp& op, const DrawPen&) {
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

  void Rect(const DrawOp& op, const DrawPen&) {
    const PixelRect rect = RectOf(op);
    CanvasRect(rect.x, rect.y, rect.w, rect.h, static_cast<int>(op.colour));
  }

  void Text(const DrawOp& op, const DrawPen&) {
    if (op.text.empty()) return;
    CanvasText(op.x, op.y + TEXT_BASELINE, op.text.c_str(), static_cast<int>(op.colour));
  }
};

}  // namespace

void RasteriseFrame(const FrameList& frame, const PixelRect& area) {
  if (area.Empty()) return;
  // The frame starts from black within the area, as the game cleared it.
  CanvasBegin(area.x, area.y, area.w, area.h, Plat.filterMode != 0);
  CanvasDraw draw;
  WalkFrame(frame, area, draw);
  CanvasEnd();
}

bool BackendTextSize(const std::string& utf8, int* width, int* height) {
  if (utf8.empty()) return false;
  *width = CanvasTextWidth(utf8.c_str());
  *height = TEXT_HEIGHT;
  return *width > 0;
}
