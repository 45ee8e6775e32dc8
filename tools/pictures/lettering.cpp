// SPDX-License-Identifier: MIT
#include "lettering.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace pictures {
namespace {

// FcUtf8ToUcs4 returns the number of bytes it consumed. Zero or less means the bytes are not
// UTF-8, and the whole text goes into the error. Empty text gives an empty vector.
std::vector<FcChar32> DecodeUtf8(const std::string& text) {
  std::vector<FcChar32> out;
  const auto* p = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 c = 0;
    int used = FcUtf8ToUcs4(p, &c, left);
    if (used <= 0) throw std::runtime_error("not UTF-8: " + text);
    out.push_back(c);
    p += used;
    left -= used;
  }
  return out;
}

// One dimension of the exact squared Euclidean distance transform
// (lower envelope of parabolas), in place over the first n values of `f`.
void Transform1D(std::vector<double>& f, int n, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
  // inf is a large finite number rather than a true infinity, so the subtractions in `s` stay
  // finite instead of turning into NaN. v holds the vertices of the parabolas in the lower
  // envelope, and z[k]..z[k+1] is the range where parabola k is lowest.
  constexpr double inf = 1e20;
  int k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  for (int q = 1; q < n; ++q) {
    double s = 0;
    for (;;) {
      int p = v[k];
      // `s` is where the parabola rooted at q crosses the one at v[k]. Parabolas are dropped while
      // that crossing lies left of z[k], because they are then never lowest.
      s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
      if (s > z[k]) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = inf;
  }
  // The second pass walks k forward to the parabola whose range holds q. For example, f = {0,
  // 1e20, 1e20} gives {0, 1, 4}.
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    double dq = double(q) - v[k];
    d[q] = dq * dq + f[v[k]];
  }
  // Results go into the scratch `d` first and are copied back, because `f` is still being read
  // while they are computed.
  std::copy(d.begin(), d.begin() + n, f.begin());
}

// Squared distance from every cell to the nearest cell where `seed` is set.
std::vector<double> SquaredDistance(const std::vector<bool>& seed, int w, int h) {
  std::vector<double> grid(seed.size());
  for (std::size_t i = 0; i < seed.size(); ++i) grid[i] = seed[i] ? 0.0 : 1e20;
  // The scratch buffers are sized for the longer side and reused by every line. z needs one slot
  // more for its closing boundary.
  int n = std::max(w, h);
  std::vector<double> line(n), d(n), z(n + 1);
  std::vector<int> v(n);
  // Columns first, then rows over the column results. The two 1-D passes together give the exact
  // 2-D squared distance.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) line[y] = grid[static_cast<std::size_t>(y) * w + x];
    Transform1D(line, h, d, v, z);
    for (int y = 0; y < h; ++y) grid[static_cast<std::size_t>(y) * w + x] = line[y];
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[x] = grid[static_cast<std::size_t>(y) * w + x];
    Transform1D(line, w, d, v, z);
    for (int x = 0; x < w; ++x) grid[static_cast<std::size_t>(y) * w + x] = line[x];
  }
  return grid;
}

}  // namespace

float Field::At(float x, float y) const {
  // Outside the field: at least as far as its edge, which is `pad` from ink.
  float gx = (x + pad) * SUPERSAMPLE - 0.5f, gy = (y + pad) * SUPERSAMPLE - 0.5f;
  if (gx < 0 || gy < 0 || gx > columns - 1 || gy > rows - 1) {
    // ox and oy are how far, in samples, the point lies beyond the grid. They are turned back into
    // pixels and added to pad to give a lower bound.
    float ox = std::max({-gx, gx - (columns - 1), 0.0f}), oy = std::max({-gy, gy - (rows - 1), 0.0f});
    return pad + std::hypot(ox, oy) / SUPERSAMPLE;
  }
  // Clamped so that x0 + 1 stays in range when gx is exactly columns - 1. There, fx becomes 1.
  int x0 = std::min(static_cast<int>(gx), columns - 2), y0 = std::min(static_cast<int>(gy), rows - 2);
  float fx = gx - x0, fy = gy - y0;
  auto d = [&](int cx, int cy) { return distance[static_cast<std::size_t>(cy) * columns + cx]; };
  // Bilinear interpolation: first along x on two rows, then between those rows along y.
  float top = d(x0, y0) + (d(x0 + 1, y0) - d(x0, y0)) * fx;
  float bottom = d(x0, y0 + 1) + (d(x0 + 1, y0 + 1) - d(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

Lettering::Lettering(const std::string& family, const std::string& style, const std::string& needed) {
  if (!FcInit()) throw std::runtime_error("fontconfig does not start");
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) throw std::runtime_error("no font at all for " + family);
  // `hold` destroys the match on every throw below. `file` points into the match, so it is copied
  // into file_ before the match goes.
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> hold(match, FcPatternDestroy);

  // fontconfig always answers with something; only the family asked for will do.
  bool familyFound = false;
  FcChar8* name = nullptr;
  // A pattern may list several family names. Any exact match among them is enough, and the same
  // goes for styles below.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (family == reinterpret_cast<const char*>(name)) familyFound = true;
  }
  FcChar8* styleName = nullptr;
  bool styleFound = false;
  for (int i = 0; FcPatternGetString(match, FC_STYLE, i, &styleName) == FcResultMatch; ++i) {
    if (style == reinterpret_cast<const char*>(styleName)) styleFound = true;
  }
  FcChar8* file = nullptr;
  if (!familyFound || !styleFound || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    throw std::runtime_error("font not installed: " + family + " " + style);
  }
  file_ = reinterpret_cast<const char*>(file);
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch) {
    throw std::runtime_error("no character set for " + file_);
  }
  for (FcChar32 c : DecodeUtf8(needed)) {
    if (!FcCharSetHasChar(charset, c)) {
      throw std::runtime_error(file_ + " lacks character U+" + std::to_string(c));
    }
  }
  // SDL2_ttf is started only once for all Letterings. ReleaseLettering is what stops it.
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL2_ttf: ") + TTF_GetError());
}

Lettering::~Lettering() {
  for (auto& [size, font] : open_) TTF_CloseFont(font);
}

void ReleaseLettering() {
  if (TTF_WasInit()) TTF_Quit();
  FcFini();
}

// A linear search of the fonts already open. `open_` is mutable, so const measuring methods can
// fill the cache.
TTF_Font* Lettering::Open(int size) const {
  for (auto& [openSize, font] : open_) {
    if (openSize == size) return font;
  }
  // Fonts open at size * SUPERSAMPLE. Every measurement is divided back down to final pixels.
  TTF_Font* font = TTF_OpenFont(file_.c_str(), size * SUPERSAMPLE);
  if (!font) throw std::runtime_error(file_ + ": " + TTF_GetError());
  // Hinting snaps outlines to the supersampled grid, not the final one: off.
  TTF_SetFontHinting(font, TTF_HINTING_NONE);
  // Kerning is on, so Advance measures the same spacing that Shape renders.
  TTF_SetFontKerning(font, 1);
  open_.emplace_back(size, font);
  return font;
}

float Lettering::Advance(const std::string& text, int size) const {
  if (text.empty()) return 0;
  int w = 0, h = 0;
  // The width comes back in supersampled pixels.
  TTF_SizeUTF8(Open(size), text.c_str(), &w, &h);
  return static_cast<float>(w) / SUPERSAMPLE;
}

float Lettering::Ascent(int size) const {
  return static_cast<float>(TTF_FontAscent(Open(size))) / SUPERSAMPLE;
}

Field Lettering::Shape(const std::string& text, int size, float pad) const {
  // White is drawn with blended alpha, so only the alpha channel carries the shape.
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(Open(size), text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!rendered) throw std::runtime_error(std::string("cannot render \"") + text + "\": " + TTF_GetError());
  // Converting to ARGB8888 puts alpha in the top byte, which the ink test reads.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) throw std::runtime_error(SDL_GetError());

  Field field;
  // The margin is rounded up to whole samples, and pad is stored from that rounded margin so that
  // At's offset lines up with the grid. pad * SUPERSAMPLE = 4.2 gives a margin of 5.
  int margin = static_cast<int>(std::ceil(pad * SUPERSAMPLE));
  field.pad = static_cast<float>(margin) / SUPERSAMPLE;
  field.columns = surface->w + 2 * margin;
  field.rows = surface->h + 2 * margin;
  field.width = static_cast<float>(surface->w) / SUPERSAMPLE;
  field.height = static_cast<float>(surface->h) / SUPERSAMPLE;
  std::vector<bool> ink(static_cast<std::size_t>(field.columns) * field.rows, false);
  // The bounds start inverted, so the first ink pixel sets all four of them. `right` stays -1 if
  // no pixel is ink.
  int left = field.columns, top = field.rows, right = -1, bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // Alpha of 128 or more counts as ink: at least half covered.
      if ((row[x] >> 24) < 128) continue;
      ink[static_cast<std::size_t>(y + margin) * field.columns + x + margin] = true;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  SDL_FreeSurface(surface);
  if (right < 0) throw std::runtime_error("no ink in \"" + text + "\"");
  field.inkLeft = static_cast<float>(left) / SUPERSAMPLE;
  field.inkRight = static_cast<float>(right) / SUPERSAMPLE;
  field.inkTop = static_cast<float>(top) / SUPERSAMPLE;
  field.inkBottom = static_cast<float>(bottom) / SUPERSAMPLE;

  // The complement is transformed too, so cells inside the ink get their distance to blank as
  // well.
  std::vector<bool> blank(ink.size());
  for (std::size_t i = 0; i < ink.size(); ++i) blank[i] = !ink[i];
  std::vector<double> toInk = SquaredDistance(ink, field.columns, field.rows);
  std::vector<double> toBlank = SquaredDistance(blank, field.columns, field.rows);
  field.distance.resize(ink.size());
  for (std::size_t i = 0; i < ink.size(); ++i) {
    // Half a sample either way puts the edge between the cells, not on them.
    double d = ink[i] ? -(std::sqrt(toBlank[i]) - 0.5) : std::sqrt(toInk[i]) - 0.5;
    field.distance[i] = static_cast<float>(d / SUPERSAMPLE);
  }
  return field;
}

Sdf Place(const Field& field, float x, float y, float pivotX, float pivotY, float angle) {
  // The field is copied once into shared ownership. Copies of the returned Sdf then share it, and
  // it outlives the caller's Field.
  auto shared = std::make_shared<const Field>(field);
  float c = std::cos(angle), s = std::sin(angle);
  return [shared, x, y, pivotX, pivotY, c, s](float px, float py) {
    float dx = px - x, dy = py - y;
    // The offset from (x, y) is rotated by -angle and added to the pivot, which turns the shape by
    // +angle on the canvas.
    return shared->At(pivotX + dx * c + dy * s, pivotY - dx * s + dy * c);
  };
}

Sdf Centre(const Field& field, float x, float y, float angle) {
  // The pivot is the centre of the ink bounds, not of the line box, so the visible glyphs are what
  // sit on (x, y).
  return Place(field, x, y, field.InkCentreX(), field.InkCentreY(), angle);
}

}  // namespace pictures
