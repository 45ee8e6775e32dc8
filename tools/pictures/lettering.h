// SPDX-License-Identifier: MIT
// lettering: words turned into shapes, so they take outlines and shadows
// like any other shape of the raster.
//
// Fonts are found through fontconfig by family and style. A font that lacks
// one of the characters asked for is an error, never a silent fallback:
// SDL2_ttf would draw nothing for the missing glyph and the picture would
// change without anyone noticing.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

typedef struct _TTF_Font TTF_Font;

namespace pictures {

// A distance field sampled at SUPERSAMPLE points per pixel. Its own
// coordinates: (0, 0) is the top-left of the rendered line box (ascent line).
struct Field {
  int columns = 0, rows = 0;
  float pad = 0;               // pixels of empty margin on each side
  float width = 0, height = 0;  // the line box in pixels
  float inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;  // ink bounds, pixels
  std::vector<float> distance;  // pixels, negative inside

  float At(float x, float y) const;
  float InkCentreX() const { return (inkLeft + inkRight) / 2; }
  float InkCentreY() const { return (inkTop + inkBottom) / 2; }
};

class Lettering {
 public:
  // Finds "family:style" through fontconfig; `needed` (UTF-8) must all be
  // covered. Throws std::runtime_error with the reason when not.
  Lettering(const std::string& family, const std::string& style, const std::string& needed);
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  // `text` at a height of `size` pixels, with room for outlines of up to
  // `pad` pixels around it.
  Field Shape(const std::string& text, int size, float pad) const;
  // Width in pixels of `text` at `size`, kerning included: the pen advance.
  float Advance(const std::string& text, int size) const;

  // Distance in pixels from the top of a line box to the baseline at `size`.
  float Ascent(int size) const;

  const std::string& File() const { return file_; }

 private:
  TTF_Font* Open(int size) const;

  std::string file_;
  mutable std::vector<std::pair<int, TTF_Font*>> open_;
};

// Lets the font libraries go; call once every Lettering is gone, so that
// their caches are not left for a leak checker to find.
void ReleaseLettering();

// The field placed on a canvas: its point (pivotX, pivotY) lands on (x, y)
// and the shape turns by `angle` radians about it.
Sdf Place(const Field& field, float x, float y, float pivotX, float pivotY, float angle = 0);
// The field centred by its ink on (x, y).
Sdf Centre(const Field& field, float x, float y, float angle = 0);

}  // namespace pictures
