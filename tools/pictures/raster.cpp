// SPDX-License-Identifier: MIT
#include "raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pictures {

// Each byte of the packed 0xRRGGBB value is scaled to 0..1; 0xFF8000 gives r 1, g 128/255 (about
// 0.502) and b 0.
Colour Hex(std::uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Colour Mix(Colour from, Colour to, float t) {
  // The clamp makes any t outside 0..1 stick to an end colour, which is why VerticalGradient stays
  // constant beyond its two rows.
  t = std::clamp(t, 0.0f, 1.0f);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Colour Scale(Colour c, float factor) {
  if (factor <= 1.0f) return {c.r * factor, c.g * factor, c.b * factor, c.a};
  // Lightening moves towards white rather than past it, so hues stay put.
  float t = std::min(factor - 1.0f, 1.0f);
  return Mix(c, {1, 1, 1, c.a}, t);
}

Colour WithAlpha(Colour c, float alpha) {
  c.a = alpha;
  return c;
}

Paint Solid(Colour c) {
  return [c](float, float) { return c; };
}

Paint VerticalGradient(float y0, Colour from, float y1, Colour to) {
  return [=](float, float y) { return Mix(from, to, (y - y0) / (y1 - y0)); };
}

Sdf Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // hx and hy are the half-extents of the inner box whose corners are the centres of the arcs; a
  // box from 0 to 10 with radius 2 gives centre 5 and hx 3.
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // At the centre (5, 5) of that box: qx = qy = -3, outside is 0, the min term is -3, and the
    // result is -5, the distance to each side.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Sdf Polygon(std::vector<Point> corners) {
  return [c = std::move(corners)](float x, float y) {
    float best = 1e30f;
    bool inside = false;
    // j trails i, so the first pass pairs the last corner with the first and the outline closes.
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
      float ex = c[j].x - c[i].x, ey = c[j].y - c[i].y;
      float wx = x - c[i].x, wy = y - c[i].y;
      // t is the point's projection onto the edge, clamped to the segment, so best ends as the
      // distance to the nearest point of any edge.
      float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
      // Counts crossings of a ray running right from the point; an odd count leaves inside true.
      // The edge is tested only when its ends lie on opposite sides of y, so ey is never zero
      // there.
      if ((c[i].y > y) != (c[j].y > y) && x < c[i].x + (y - c[i].y) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Sdf Union(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Intersect(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf cut) {
  // Negating cut turns its inside into outside, so the max keeps only the parts of a that lie
  // outside cut.
  return [=](float x, float y) { return std::max(a(x, y), -cut(x, y)); };
}

Sdf Grow(Sdf s, float by) {
  return [=](float x, float y) { return s(x, y) - by; };
}

Sdf Move(Sdf s, float dx, float dy) {
  // Sampling at the point moved back by (dx, dy) moves the shape forward by it.
  return [=](float x, float y) { return s(x - dx, y - dy); };
}

Sdf Turn(Sdf s, float cx, float cy, float angle) {
  float c = std::cos(angle), sn = std::sin(angle);
  return [=](float x, float y) {
    float dx = x - cx, dy = y - cy;
    // The sample point is turned the other way about (cx, cy) before s sees it, so the shape
    // appears turned by angle.
    return s(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
  };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, Colour{0, 0, 0, 0}) {}

void Canvas::Blend(int x, int y, Colour c, float coverage) {
  // c is straight colour and coverage scales only its alpha; zero coverage or zero alpha leaves
  // the pixel untouched.
  float a = c.a * coverage;
  if (a <= 0) return;
  Colour& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // The stored pixel is premultiplied, so source-over is the colour times a plus what was there
  // times 1 - a.
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Canvas::Fill(const Sdf& shape, const Paint& paint) {
  constexpr float step = 1.0f / SUPERSAMPLE;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float cx = x + 0.5f, cy = y + 0.5f;
      // Distances are true distances or underestimates, so a centre farther
      // than the half diagonal from the edge settles the whole pixel.
      float d = shape(cx, cy);
      if (d > 0.75f) continue;
      if (d < -0.75f) {
        Blend(x, y, paint(cx, cy), 1.0f);
        continue;
      }
      // Only pixels near an edge reach here; they are sampled on a SUPERSAMPLE × SUPERSAMPLE grid
      // of cell centres.
      Colour sum{0, 0, 0, 0};
      int hits = 0;
      for (int sy = 0; sy < SUPERSAMPLE; ++sy) {
        for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
          float px = x + (sx + 0.5f) * step, py = y + (sy + 0.5f) * step;
          if (shape(px, py) > 0) continue;
          Colour c = paint(px, py);
          // Summing premultiplied colour stops transparent samples from tinting the mean.
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
          ++hits;
        }
      }
      if (hits == 0 || sum.a <= 0) continue;
      // With 8 of 16 samples inside and opaque paint, the mean alpha is 1 and the coverage 0.5, so
      // the colour goes on at half strength.
      Colour mean{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / hits};
      Blend(x, y, mean, static_cast<float>(hits) / (SUPERSAMPLE * SUPERSAMPLE));
    }
  }
}

void Canvas::FillSoft(const Sdf& shape, const Paint& paint, float softness) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float d = shape(x + 0.5f, y + 0.5f);
      if (d >= softness) continue;
      // t is 1 at d = -softness, 0.5 on the edge and 0 at d = softness; t*t*(3-2t) eases both ends
      // of the ramp.
      float t = std::clamp(0.5f - d / (2 * softness), 0.0f, 1.0f);
      Blend(x, y, paint(x + 0.5f, y + 0.5f), t * t * (3 - 2 * t));
    }
  }
}

void Canvas::Draw(const Canvas& other, int x0, int y0, float opacity) {
  for (int y = 0; y < other.height_; ++y) {
    for (int x = 0; x < other.width_; ++x) {
      int tx = x0 + x, ty = y0 + y;
      // Pixels that land outside this canvas are dropped, so other may hang over any edge.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      Colour s = other.pixels_[static_cast<std::size_t>(y) * other.width_ + x];
      // other's pixels are premultiplied, so scaling all four channels keeps them premultiplied
      // for the source-over sums below.
      s = {s.r * opacity, s.g * opacity, s.b * opacity, s.a * opacity};
      Colour& d = pixels_[static_cast<std::size_t>(ty) * width_ + tx];
      d.r = s.r + d.r * (1 - s.a);
      d.g = s.g + d.g * (1 - s.a);
      d.b = s.b + d.b * (1 - s.a);
      d.a = s.a + d.a * (1 - s.a);
    }
  }
}

Colour Canvas::At(int x, int y) const {
  Colour p = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // A fully transparent pixel has no colour to recover, so zeros are returned instead of dividing
  // by zero.
  if (p.a <= 0) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::string Canvas::WritePng(const std::string& path, bool opaque) const {
  int channels = opaque ? 3 : 4;
  std::vector<png_byte> bytes(static_cast<std::size_t>(width_) * height_ * channels);
  // Clamps to 0..1 and rounds to the nearest of 256 levels, so 0.5 becomes 128.
  auto quantise = [](float v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int i = 0; i < width_ * height_; ++i) {
    const Colour& p = pixels_[i];
    // An opaque picture shows what lies over black; a transparent one keeps
    // straight colour so a viewer's own background does the blending.
    Colour c = opaque ? p : At(i % width_, i / width_);
    png_byte* out = &bytes[static_cast<std::size_t>(i) * channels];
    out[0] = quantise(c.r);
    out[1] = quantise(c.g);
    out[2] = quantise(c.b);
    if (!opaque) out[3] = quantise(c.a);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    // The message is copied before png_image_free releases the image's state.
    std::string reason = image.message;
    png_image_free(&image);
    return reason;
  }
  return {};
}

}  // namespace pictures
