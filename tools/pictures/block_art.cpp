// SPDX-License-Identifier: MIT
#include "block_art.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace pictures {
namespace {

Sdf RegularStar(float cx, float cy, int points, float outer, float inner, float turn) {
  std::vector<Point> corners;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2 == 0) ? outer : inner;
    float a = turn + static_cast<float>(i) * std::numbers::pi_v<float> / points;
    corners.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return Polygon(std::move(corners));
}

}  // namespace

Colour BlockColour(int kind) {
  // Six hues spread round the wheel, and spread in lightness too (yellow and
  // cyan light, blue and purple dark) so that they part even for players who
  // see fewer hues; the symbols do the rest.
  static const std::uint32_t hues[] = {0xE8363C, 0x34B845, 0x2F62E0, 0xF6C42B, 0x9C46D8, 0x2ECCD8, 0x8C909C};
  return Hex(hues[kind]);
}

Sdf BlockSymbol(int kind, float cx, float cy, float size) {
  float k = size / 32.0f;
  switch (kind) {
    case 0:
      return Circle(cx, cy, 6.6f * k);
    case 1:  // triangle, its centroid lowered so it sits optically central
      return Grow(RegularStar(cx, cy + 1.2f * k, 3, 8.6f * k, 4.3f * k, 0), 0.6f * k);
    case 2:
      return Grow(RegularStar(cx, cy, 2, 8.8f * k, 6.6f * k, 0), 0.4f * k);
    case 3:
      return Grow(RegularStar(cx, cy + 0.5f * k, 5, 9.4f * k, 4.0f * k, 0), 0.3f * k);
    case 4: {
      float arm = 7.8f * k, half = 2.9f * k;
      return Union(RoundRect(cx - arm, cy - half, cx + arm, cy + half, 1.2f * k),
                   RoundRect(cx - half, cy - arm, cx + half, cy + arm, 1.2f * k));
    }
    default: {
      float r = 4.1f * k;
      Sdf lobes = Union(Circle(cx - 3.6f * k, cy - 2.4f * k, r), Circle(cx + 3.6f * k, cy - 2.4f * k, r));
      Sdf point = Polygon({{cx - 7.35f * k, cy - 0.9f * k}, {cx + 7.35f * k, cy - 0.9f * k}, {cx, cy + 7.8f * k}});
      return Union(lobes, point);
    }
  }
}

void DrawSymbol(Canvas& canvas, int kind, float cx, float cy, float size) {
  float k = size / 32.0f;
  Colour body = BlockColour(kind);
  Sdf symbol = BlockSymbol(kind, cx, cy, size);
  canvas.FillSoft(Move(Grow(symbol, 1.0f * k), 0.5f * k, 1.1f * k), Solid(Hex(0x000000, 0.35f)), 1.2f * k);
  canvas.Fill(Grow(symbol, 1.3f * k), Solid(Scale(body, 0.38f)));
  canvas.Fill(symbol, VerticalGradient(cy - 8 * k, Hex(0xFFFFFF), cy + 8 * k, Mix(Hex(0xFFFFFF), body, 0.22f)));
}

void DrawBlock(Canvas& canvas, float x, float y, float size, int kind) {
  float k = size / 32.0f;
  Colour body = BlockColour(kind);
  Sdf outer = RoundRect(x + 0.5f * k, y + 0.5f * k, x + size - 0.5f * k, y + size - 0.5f * k, 6.5f * k);
  Sdf inner = Grow(outer, -1.6f * k);
  canvas.Fill(outer, Solid(Scale(body, 0.42f)));
  canvas.Fill(inner, VerticalGradient(y + 2 * k, Scale(body, 1.22f), y + size - 2 * k, Scale(body, 0.8f)));
  // Light from the top left: a bright lip there, a shaded one opposite.
  canvas.Fill(Subtract(inner, Move(inner, 1.6f * k, 1.8f * k)), Solid(Hex(0xFFFFFF, 0.5f)));
  canvas.Fill(Subtract(inner, Move(inner, -1.4f * k, -1.8f * k)), Solid(Hex(0x000000, 0.22f)));
  Sdf gloss = Intersect(Grow(inner, -2.2f * k), RoundRect(x, y, x + size, y + size * 0.47f, 4 * k));
  canvas.Fill(gloss, VerticalGradient(y + 3 * k, Hex(0xFFFFFF, 0.34f), y + size * 0.47f, Hex(0xFFFFFF, 0.04f)));
  if (kind < BLOCK_COLOURS) DrawSymbol(canvas, kind, x + size / 2, y + size / 2 + 0.4f * k, size);
}

}  // namespace pictures
