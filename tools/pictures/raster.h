// SPDX-License-Identifier: MIT
// raster: the drawing surface of the picture generator.
//
// Every shape is a signed distance function (negative inside, in pixels), so
// one shape gives its fill, its outline (grow it) and its soft shadow (blur
// its edge) without being drawn twice by hand. Edges are anti-aliased by
// SUPERSAMPLE × SUPERSAMPLE samples per pixel. Nothing here is random or
// timed: the same calls give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

// Samples per pixel along each axis; lettering is rendered at this scale too.
constexpr int SUPERSAMPLE = 4;

// A straight (not premultiplied) sRGB colour, every channel 0..1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

Colour Hex(std::uint32_t rgb, float alpha = 1.0f);
Colour Mix(Colour from, Colour to, float t);  // t 0 gives from, 1 gives to
Colour Scale(Colour c, float factor);         // darker below 1, lighter above
Colour WithAlpha(Colour c, float alpha);

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Colour(float x, float y)>;

Paint Solid(Colour c);
// A linear gradient from `from` at y0 to `to` at y1, constant beyond them.
Paint VerticalGradient(float y0, Colour from, float y1, Colour to);

struct Point {
  float x, y;
};

Sdf Circle(float cx, float cy, float radius);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Polygon(std::vector<Point> corners);  // any simple polygon, either winding
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf cut);
Sdf Grow(Sdf s, float by);  // a negative `by` shrinks
Sdf Move(Sdf s, float dx, float dy);
// Turns the shape by `angle` radians about (cx, cy), clockwise on screen.
Sdf Turn(Sdf s, float cx, float cy, float angle);

class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Covers the inside of `shape` with `paint`, edges anti-aliased.
  void Fill(const Sdf& shape, const Paint& paint);
  // Like Fill, with an edge blurred over `softness` pixels: shadows and glows.
  void FillSoft(const Sdf& shape, const Paint& paint, float softness);
  // Draws `other` over this canvas with its top-left corner at (x, y).
  void Draw(const Canvas& other, int x, int y, float opacity = 1.0f);

  Colour At(int x, int y) const;  // straight colour of one pixel

  // Writes an 8-bit PNG: RGBA, or RGB when `opaque` (alpha then dropped).
  // Returns an empty string on success, else the reason.
  std::string WritePng(const std::string& path, bool opaque) const;

 private:
  void Blend(int x, int y, Colour c, float coverage);

  int width_, height_;
  std::vector<Colour> pixels_;  // premultiplied
};

}  // namespace pictures
