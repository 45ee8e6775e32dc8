// SPDX-License-Identifier: MIT
// The walk both backends rasterise by: what it hands a backend, and in what
// order, for the sticky blend strength and clip, their cutting to the screen
// and the redrawn area, and the drawings it holds back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raster_walk.h"

namespace {

// Writes down every call the walk makes.
struct Recorder {
  // One line per call, in the order the walk made them.
  std::vector<std::string> calls;

  void Alpha(int alpha) { calls.push_back("alpha " + std::to_string(alpha)); }
  void Clip(const PixelRect& r) { calls.push_back("clip " + Rect(r)); }
  void Picture(const DrawOp& op, const DrawPen& pen) { Drawing("picture", op, pen); }
  void Rotated(const DrawOp& op, const DrawPen& pen) { Drawing("rotated", op, pen); }
  void Rect(const DrawOp& op, const DrawPen& pen) { Drawing("rect", op, pen); }
  void Text(const DrawOp& op, const DrawPen& pen) { Drawing("text", op, pen); }

  // A static helper that writes a rectangle as "x,y wxh"; it shares its name with the Rect drawing
  // callback and is told apart by its argument.
  static std::string Rect(const PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
  }
  // Each drawing line carries op.x as the drawing's number, with the strength and clip the pen
  // held, so a line shows the state it was drawn under.
  void Drawing(const char* kind, const DrawOp& op, const DrawPen& pen) {
    calls.push_back(std::string(kind) + " " + std::to_string(op.x) + " at " + std::to_string(pen.alpha) + " in " +
                    Rect(pen.clip));
  }
};

DrawOp Blend(int mode, int value) {
  DrawOp op;
  op.kind = DrawKind::Blend;
  op.mode = mode;
  op.value = value;
  return op;
}
// Takes two corners, not a size: Clip(0, 0, 120, 800) inside the area 100,200 50x60 comes out as
// 100,200 20x60.
DrawOp Clip(int x1, int y1, int x2, int y2) {
  DrawOp op;
  op.kind = DrawKind::Clip;
  op.x = x1, op.y = y1, op.x2 = x2, op.y2 = y2;
  return op;
}
// x doubles as the drawing's number in the record; the box is one pixel wide and one pixel high.
DrawOp Drawing(DrawKind kind, int x) {
  DrawOp op;
  op.kind = kind;
  op.x = x;
  op.x2 = x + 1;  // a rectangle one pixel wide
  op.y2 = 1;
  return op;
}
// The left and right edges are the same, so the rectangle is zero pixels wide.
DrawOp EmptyRect() {
  DrawOp op;
  op.kind = DrawKind::Rect;
  op.x = op.x2 = 5;
  op.y2 = 10;
  return op;
}

// Each walk opens by handing on a strength and clip, alpha 255 and the full screen or the frame's
// start values, cut to the screen and the area; later clips are cut the same way.
TEST(RasterWalk, HandsOnTheStickyStateCutToScreenAndArea) {
  struct Case {
    const char* what;
    FrameList frame;
    PixelRect area;
    std::vector<std::string> calls;
  };
  // startClip gives corners 10,20 and 30,40, which are handed on as 10,20 20x20.
  FrameList started;  // a frame begun inside another frame's blend and clip
  started.startBlendValue = 128;
  started.startClip = ClipRect{10, 20, 30, 40};
  started.ops = {Drawing(DrawKind::Text, 1)};

  FrameList reversed;
  // Corners 900,700 and -5,300 are put in order and cut to the 800x600 screen, giving 0,300
  // 800x300.
  reversed.ops = {Clip(900, 700, -5, 300), Drawing(DrawKind::Picture, 2)};

  FrameList cutToArea;
  cutToArea.ops = {Drawing(DrawKind::Rotated, 3), Clip(0, 0, 120, 800), Drawing(DrawKind::Rect, 4)};

  // The 50x50 clip misses the area 100,100 10x10, so neither it nor drawing 5 is handed on; the
  // full-screen clip after it cuts to the whole area and is handed on.
  FrameList clippedAway;
  clippedAway.ops = {Clip(0, 0, 50, 50), Drawing(DrawKind::Rect, 5), Clip(0, 0, 800, 600),
                     Drawing(DrawKind::Rect, 6)};

  // Traced: 255 repeats the start and is not handed on; 0 is, and picture 7 at 0 is dropped;
  // BLEND_NONE hands on 255; 999 clamps to 255 and is not handed on; the empty rectangle is
  // dropped; -4 clamps to 0 and is handed on, and text 10 is dropped.
  FrameList strengths;
  strengths.ops = {Blend(PLAT_BLEND_ALPHA, 255), Blend(PLAT_BLEND_ALPHA, 0), Drawing(DrawKind::Picture, 7),
                   Blend(PLAT_BLEND_NONE, 0), Drawing(DrawKind::Picture, 8), Blend(PLAT_BLEND_ALPHA, 999),
                   EmptyRect(), Drawing(DrawKind::Text, 9), Blend(PLAT_BLEND_ALPHA, -4), Drawing(DrawKind::Text, 10)};

  const Case cases[] = {
      {"the start state", started, FULL_SCREEN, {"alpha 128", "clip 10,20 20x20", "text 1 at 128 in 10,20 20x20"}},
      {"reversed corners, off the screen", reversed, FULL_SCREEN,
       {"alpha 255", "clip 0,0 800x600", "clip 0,300 800x300", "picture 2 at 255 in 0,300 800x300"}},
      {"cut to the area", cutToArea, PixelRect{100, 200, 50, 60},
       {"alpha 255", "clip 100,200 50x60", "rotated 3 at 255 in 100,200 50x60", "clip 100,200 20x60",
        "rect 4 at 255 in 100,200 20x60"}},
      {"nothing of the clip in the area", clippedAway, PixelRect{100, 100, 10, 10},
       {"alpha 255", "clip 100,100 10x10", "clip 100,100 10x10", "rect 6 at 255 in 100,100 10x10"}},
      {"strengths: repeated, none, clamped; an empty rectangle", strengths, FULL_SCREEN,
       {"alpha 255", "clip 0,0 800x600", "alpha 0", "alpha 255", "picture 8 at 255 in 0,0 800x600",
        "text 9 at 255 in 0,0 800x600", "alpha 0"}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    WalkFrame(c.frame, c.area, recorder);
    EXPECT_EQ(recorder.calls, c.calls) << c.what;
  }
}

// The black a frame starts from is skipped by the first drawing's answer
// alone, so a walk asked to end must not hand on another drawing.
TEST(RasterWalk, EndsWhereTheDrawIsDone) {
  // Rect sets done after its first drawing and WalkFrame stops, so the clip and rect 3 after rect
  // 2 never arrive; rect 1, at strength 0, was never handed on.
  struct FirstOnly : Recorder {
    bool done = false;
    void Rect(const DrawOp& op, const DrawPen& pen) {
      Drawing("rect", op, pen);
      done = true;
    }
  };
  FrameList frame;
  frame.ops = {Blend(PLAT_BLEND_ALPHA, 0), Drawing(DrawKind::Rect, 1), Blend(PLAT_BLEND_ALPHA, 200),
               Drawing(DrawKind::Rect, 2), Clip(0, 0, 10, 10), Drawing(DrawKind::Rect, 3)};
  FirstOnly first;
  WalkFrame(frame, FULL_SCREEN, first);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"alpha 255", "clip 0,0 800x600", "alpha 0", "alpha 200",
                                                   "rect 2 at 200 in 0,0 800x600"}));
}

}  // namespace
