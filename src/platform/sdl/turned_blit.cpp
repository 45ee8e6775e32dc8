// SPDX-License-Identifier: MIT
// Implements: bilinear or nearest sampling of a premultiplied picture along
// the inverse turn, 16.16 fixed point stepped along each row, only over the
// stretch of the row that the picture covers; "over" blending with a
// strength. Four pixels a step with AVX2 where the processor has it, two with
// SSE2 (the same arithmetic, the same pixels), plain C++ elsewhere.
// Does not: flip, or draw into anything but 32-bit xRGB surfaces.
#include "platform/sdl/turned_blit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TURN_HAS_AVX2_KERNEL 1
#endif

namespace {

uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
}

// x / 255 for x in 0 .. 255 * 255, rounded.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Scales a premultiplied pixel by strength (0..256) and lays it over dst.
inline uint32_t Over(uint32_t src, uint32_t dst, uint32_t strength) {
  uint32_t out = dst & 0xFF000000u;
  const uint32_t a = ((src >> 24) * strength) >> 8;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (((src >> shift) & 0xFF) * strength) >> 8;
    const uint32_t d = (dst >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, s + Div255(d * (255 - a))) << shift;
  }
  return out;
}

// Bilinear sample at 16.16 position (u, v) in bordered-picture pixels.
inline uint32_t SampleBilinear(const TurnSource& s, int stride, int32_t u, int32_t v) {
  const int i = u >> 16, j = v >> 16;
  const uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 0xFF, fy = (static_cast<uint32_t>(v) >> 8) & 0xFF;
  const uint32_t* p = s.pixels.data() + static_cast<size_t>(j) * stride + i;
  const uint32_t p00 = p[0], p01 = p[1], p10 = p[stride], p11 = p[stride + 1];
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t top = ((p00 >> shift) & 0xFF) * (256 - fx) + ((p01 >> shift) & 0xFF) * fx;
    const uint32_t bottom = ((p10 >> shift) & 0xFF) * (256 - fx) + ((p11 >> shift) & 0xFF) * fx;
    out |= ((top * (256 - fy) + bottom * fy) >> 16) << shift;
  }
  return out;
}

#if defined(__SSE2__)
// The same bilinear sample and "over", four channels at once.
inline uint32_t SampleOverSse2(const TurnSource& s, int stride, int32_t u, int32_t v, uint32_t dst,
                               uint32_t strength) {
  const __m128i zero = _mm_setzero_si128();
  const int i = u >> 16, j = v >> 16;
  const int fx = (u >> 8) & 0xFF, fy = (v >> 8) & 0xFF;
  const uint32_t* p = s.pixels.data() + static_cast<size_t>(j) * stride + i;
  const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  // Rows mixed by fy (weights add up to 256: 255 * 256 fits in 16 bits).
  const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), wy1 = _mm_set1_epi16(static_cast<short>(256 - fy));
  const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wy1), _mm_mullo_epi16(bottom, wy)), 8);
  // Then the two columns by fx.
  const __m128i wx = _mm_set1_epi16(static_cast<short>(fx)), wx1 = _mm_set1_epi16(static_cast<short>(256 - fx));
  const __m128i right = _mm_srli_si128(rows, 8);
  __m128i px = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(rows, wx1), _mm_mullo_epi16(right, wx)), 8);
  // Strength, then over the destination.
  px = _mm_srli_epi16(_mm_mullo_epi16(px, _mm_set1_epi16(static_cast<short>(strength))), 8);
  const __m128i alpha = _mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), zero);
  __m128i keep = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
  keep = _mm_add_epi16(keep, _mm_set1_epi16(128));
  keep = _mm_srli_epi16(_mm_add_epi16(keep, _mm_srli_epi16(keep, 8)), 8);
  const __m128i out = _mm_packus_epi16(_mm_add_epi16(px, keep), zero);
  return (static_cast<uint32_t>(_mm_cvtsi128_si32(out)) & 0x00FFFFFFu) | (dst & 0xFF000000u);
}

// Two neighbouring pixels of a row at once, with exactly the arithmetic of
// SampleOverSse2 (each pixel in its own half of the registers).
inline void SampleOverPairSse2(const TurnSource& s, int stride, int32_t u, int32_t v, int32_t stepU,
                               int32_t stepV, uint32_t* dst, uint32_t strength) {
  const __m128i zero = _mm_setzero_si128();
  const int32_t u2 = u + stepU, v2 = v + stepV;
  const uint32_t* p = s.pixels.data() + static_cast<size_t>(v >> 16) * stride + (u >> 16);
  const uint32_t* q = s.pixels.data() + static_cast<size_t>(v2 >> 16) * stride + (u2 >> 16);
  const __m128i topA = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  const __m128i bottomA = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  const __m128i topB = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
  const __m128i bottomB = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + stride)), zero);
  const short fyA = static_cast<short>((v >> 8) & 0xFF), fyB = static_cast<short>((v2 >> 8) & 0xFF);
  const short fxA = static_cast<short>((u >> 8) & 0xFF), fxB = static_cast<short>((u2 >> 8) & 0xFF);
  const __m128i rowsA = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(topA, _mm_set1_epi16(static_cast<short>(256 - fyA))),
                                                     _mm_mullo_epi16(bottomA, _mm_set1_epi16(fyA))), 8);
  const __m128i rowsB = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(topB, _mm_set1_epi16(static_cast<short>(256 - fyB))),
                                                     _mm_mullo_epi16(bottomB, _mm_set1_epi16(fyB))), 8);
  // Left columns of both pixels, then right columns of both.
  const __m128i left = _mm_unpacklo_epi64(rowsA, rowsB), right = _mm_unpackhi_epi64(rowsA, rowsB);
  const __m128i wx = _mm_set_epi16(fxB, fxB, fxB, fxB, fxA, fxA, fxA, fxA);
  const __m128i wx1 = _mm_sub_epi16(_mm_set1_epi16(256), wx);
  __m128i px = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, wx1), _mm_mullo_epi16(right, wx)), 8);
  if (strength != 256) px = _mm_srli_epi16(_mm_mullo_epi16(px, _mm_set1_epi16(static_cast<short>(strength))), 8);
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
  const __m128i d = _mm_unpacklo_epi8(under, zero);
  __m128i keep = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
  keep = _mm_add_epi16(keep, _mm_set1_epi16(128));
  keep = _mm_srli_epi16(_mm_add_epi16(keep, _mm_srli_epi16(keep, 8)), 8);
  const __m128i out = _mm_packus_epi16(_mm_add_epi16(px, keep), zero);
  // The destination keeps its own alpha bytes.
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i merged = _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, under));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), merged);
}
#endif

// Whether the 2 x 2 neighbourhood of 16.16 position (u, v) lies in the
// bordered picture.
inline bool InBorderedPicture(const TurnSource& s, int32_t u, int32_t v) {
  return u >= 0 && v >= 0 && (u >> 16) <= s.width && (v >> 16) <= s.height;
}

void SampleOverRowPortable(const TurnSource& s, int32_t u, int32_t v, int32_t stepU, int32_t stepV,
                           uint32_t* dst, int count, uint32_t strength) {
  const int stride = s.width + 2;
  for (int k = 0; k < count; ++k, u += stepU, v += stepV) dst[k] = Over(SampleBilinear(s, stride, u, v), dst[k], strength);
}

#if defined(__SSE2__)
void SampleOverRowSse2(const TurnSource& s, int32_t u, int32_t v, int32_t stepU, int32_t stepV, uint32_t* dst,
                       int count, uint32_t strength) {
  const int stride = s.width + 2;
  int k = 0;
  for (; k + 2 <= count; k += 2, u += 2 * stepU, v += 2 * stepV) {
    SampleOverPairSse2(s, stride, u, v, stepU, stepV, dst + k, strength);
  }
  if (k < count) dst[k] = SampleOverSse2(s, stride, u, v, dst[k], strength);
}
#endif

#if defined(TURN_HAS_AVX2_KERNEL)
// The left and right pixels at four successive positions of a row, 64 bits
// each, in the order A B | C D. Plain loads: a gather is slower here.
__attribute__((target("avx2"))) inline __m256i Gather4(const uint32_t* rows, int stride, int32_t u, int32_t v,
                                                       int32_t stepU, int32_t stepV) {
  auto at = [rows, stride](int32_t uu, int32_t vv) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + static_cast<ptrdiff_t>(vv >> 16) * stride + (uu >> 16)));
  };
  const __m128i a = at(u, v), b = at(u + stepU, v + stepV);
  const __m128i c = at(u + 2 * stepU, v + 2 * stepV), d = at(u + 3 * stepU, v + 3 * stepV);
  return _mm256_set_m128i(_mm_unpacklo_epi64(c, d), _mm_unpacklo_epi64(a, b));
}

// Four pixels of a row at once, with exactly the arithmetic of
// SampleOverPairSse2: the same products, sums and shifts in 16-bit lanes, so
// the same pixels on every processor. The neighbourhoods are gathered as
// pairs of 64 bits (left and right pixel) from the top and the bottom row.
__attribute__((target("avx2"))) void SampleOverRowAvx2(const TurnSource& s, int32_t u, int32_t v, int32_t stepU,
                                                       int32_t stepV, uint32_t* dst, int count, uint32_t strength) {
  const int stride = s.width + 2;
  const uint32_t* top = s.pixels.data();
  const uint32_t* bottom = s.pixels.data() + stride;
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  __m128i uu = _mm_add_epi32(_mm_set1_epi32(u), _mm_mullo_epi32(lanes, _mm_set1_epi32(stepU)));
  __m128i vv = _mm_add_epi32(_mm_set1_epi32(v), _mm_mullo_epi32(lanes, _mm_set1_epi32(stepV)));
  const __m128i stepU4 = _mm_set1_epi32(stepU * 4), stepV4 = _mm_set1_epi32(stepV * 4);
  const __m128i byte = _mm_set1_epi32(0xFF), full4 = _mm_set1_epi32(256);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
  const __m256i strength16 = _mm256_set1_epi16(static_cast<short>(strength));
  // Pixels A B C D sit as A, C in the low and B, D in the high halves after
  // unpacking the gathered pairs; these spread each pixel's weights to match.
  const __m256i yLow = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), yHigh = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const __m256i xLow = _mm256_setr_epi32(0, 0, 4, 4, 2, 2, 6, 6), xHigh = _mm256_setr_epi32(1, 1, 5, 5, 3, 3, 7, 7);
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int k = 0;
  for (; k + 4 <= count; k += 4, uu = _mm_add_epi32(uu, stepU4), vv = _mm_add_epi32(vv, stepV4)) {
    const __m256i t = Gather4(top, stride, u, v, stepU, stepV), b = Gather4(bottom, stride, u, v, stepU, stepV);
    u += 4 * stepU;
    v += 4 * stepV;
    // Rows mixed by fy, as in the two-pixel step.
    const __m128i fy = _mm_and_si128(_mm_srli_epi32(vv, 8), byte);
    const __m256i fyBoth = _mm256_castsi128_si256(_mm_or_si128(fy, _mm_slli_epi32(fy, 16)));
    const __m128i fy1 = _mm_sub_epi32(full4, fy);
    const __m256i fy1Both = _mm256_castsi128_si256(_mm_or_si128(fy1, _mm_slli_epi32(fy1, 16)));
    const __m256i wyLow = _mm256_permutevar8x32_epi32(fyBoth, yLow), wyHigh = _mm256_permutevar8x32_epi32(fyBoth, yHigh);
    const __m256i wy1Low = _mm256_permutevar8x32_epi32(fy1Both, yLow);
    const __m256i wy1High = _mm256_permutevar8x32_epi32(fy1Both, yHigh);
    const __m256i rowsLow = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), wy1Low),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wyLow)), 8);
    const __m256i rowsHigh = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), wy1High),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wyHigh)), 8);
    // Then the two columns by fx: left by 256 - fx, right by fx, summed
    // before the shift.
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(uu, 8), byte), fx1 = _mm_sub_epi32(full4, fx);
    const __m256i wx = _mm256_set_m128i(_mm_or_si128(fx, _mm_slli_epi32(fx, 16)), _mm_or_si128(fx1, _mm_slli_epi32(fx1, 16)));
    const __m256i mixLow = _mm256_mullo_epi16(rowsLow, _mm256_permutevar8x32_epi32(wx, xLow));
    const __m256i mixHigh = _mm256_mullo_epi16(rowsHigh, _mm256_permutevar8x32_epi32(wx, xHigh));
    const __m256i pxLow = _mm256_srli_epi16(_mm256_add_epi16(mixLow, _mm256_srli_si256(mixLow, 8)), 8);
    const __m256i pxHigh = _mm256_srli_epi16(_mm256_add_epi16(mixHigh, _mm256_srli_si256(mixHigh, 8)), 8);
    __m256i px = _mm256_unpacklo_epi64(pxLow, pxHigh);  // A B | C D
    if (strength != 256) px = _mm256_srli_epi16(_mm256_mullo_epi16(px, strength16), 8);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
    __m256i keep = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(under), _mm256_sub_epi16(c255, alpha));
    keep = _mm256_add_epi16(keep, c128);
    keep = _mm256_srli_epi16(_mm256_add_epi16(keep, _mm256_srli_epi16(keep, 8)), 8);
    const __m256i out16 = _mm256_add_epi16(px, keep);
    const __m128i out = _mm_packus_epi16(_mm256_castsi256_si128(out16), _mm256_extracti128_si256(out16, 1));
    // The destination keeps its own alpha bytes.
    const __m128i merged = _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, under));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), merged);
  }
  if (k < count) SampleOverRowSse2(s, u, v, stepU, stepV, dst + k, count - k, strength);
}
#endif

// Samples count pixels of a row, all inside the bordered picture, and lays
// them over dst.
void SampleOverRow(TurnKernel kernel, const TurnSource& s, int32_t u, int32_t v, int32_t stepU, int32_t stepV,
                   uint32_t* dst, int count, uint32_t strength) {
  switch (kernel) {
#if defined(TURN_HAS_AVX2_KERNEL)
    case TurnKernel::Avx2: SampleOverRowAvx2(s, u, v, stepU, stepV, dst, count, strength); return;
#endif
#if defined(__SSE2__)
    case TurnKernel::Sse2: SampleOverRowSse2(s, u, v, stepU, stepV, dst, count, strength); return;
#endif
    default: SampleOverRowPortable(s, u, v, stepU, stepV, dst, count, strength); return;
  }
}

}  // namespace

TurnKernel BestTurnKernel() {
#if defined(TURN_HAS_AVX2_KERNEL)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return TurnKernel::Avx2;
#endif
#if defined(__SSE2__)
  return TurnKernel::Sse2;
#else
  return TurnKernel::Portable;
#endif
}

bool TurnKernelAvailable(TurnKernel kernel) {
  switch (kernel) {
    case TurnKernel::Portable: return true;
#if defined(__SSE2__)
    case TurnKernel::Sse2: return true;
#endif
    case TurnKernel::Avx2: return BestTurnKernel() == TurnKernel::Avx2;
    default: return false;
  }
}

TurnSource MakeTurnSource(const uint32_t* argb, int pitch, int width, int height, bool keepAlpha) {
  TurnSource source;
  source.width = width;
  source.height = height;
  const int stride = width + 2;
  source.pixels.assign(static_cast<size_t>(stride) * (height + 2), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * pitch + x];
      source.pixels[static_cast<size_t>(y + 1) * stride + x + 1] = Premultiply(keepAlpha ? p : (p | 0xFF000000u));
    }
  }
  return source;
}

bool CanBlitTurned(const SDL_Surface* target) {
  const SDL_PixelFormat* f = target->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

void BlitTurned(SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x, int y, int cx,
                int cy, double scale, double angle, int alpha, bool smooth) {
  BlitTurnedWith(BestTurnKernel(), target, clip, source, x, y, cx, cy, scale, angle, alpha, smooth);
}

void BlitTurnedWith(TurnKernel kernel, SDL_Surface* target, const SDL_Rect& clip, const TurnSource& source, int x,
                    int y, int cx, int cy, double scale, double angle, int alpha, bool smooth) {
  if (!(scale > 0) || source.width <= 0 || source.height <= 0 || alpha <= 0) return;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  const double w = source.width, h = source.height;
  // The screen box of the turned picture, a pixel wider for the filter.
  const double halfW = (w * std::fabs(cosA) + h * std::fabs(sinA)) * scale / 2 + 2;
  const double halfH = (w * std::fabs(sinA) + h * std::fabs(cosA)) * scale / 2 + 2;
  const double mx = x + (w / 2 - cx) * scale, my = y + (h / 2 - cy) * scale;
  const int x0 = std::max(clip.x, static_cast<int>(std::floor(mx - halfW)));
  const int x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(mx + halfW)));
  const int y0 = std::max(clip.y, static_cast<int>(std::floor(my - halfH)));
  const int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(my + halfH)));
  if (x0 >= x1 || y0 >= y1) return;

  const int stride = source.width + 2;
  const uint32_t strength = static_cast<uint32_t>(std::min(alpha, 255)) + (alpha >= 255 ? 1 : 0);  // 0..256
  const double ONE = 65536.0;
  // One step right on the screen moves the source point this far.
  const double du = cosA / scale, dv = -sinA / scale;
  for (int row = y0; row < y1; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(row) * target->pitch);
    // Source position of this row's first pixel centre, in bordered-picture
    // coordinates where the sample point of pixel k is k + 0.5 - 0.5.
    const double dx = x0 + 0.5 - x, dy = row + 0.5 - y;
    const double u0 = (dx * cosA + dy * sinA) / scale + cx - 0.5 + 1;
    const double v0 = (-dx * sinA + dy * cosA) / scale + cy - 0.5 + 1;
    // The stretch where the whole 2 x 2 neighbourhood lies in the bordered
    // picture: 0 <= u < w + 1 and 0 <= v < h + 1.
    double from = 0, to = x1 - x0 - 1;
    auto limit = [&from, &to](double start, double step, double size) {
      if (std::fabs(step) < 1e-12) {
        if (start < 0 || start >= size) to = -1;
        return;
      }
      const double a = (0 - start) / step, b = (size - start) / step;
      from = std::max(from, std::min(a, b));
      to = std::min(to, std::max(a, b));
    };
    limit(u0, du, w + 1);
    limit(v0, dv, h + 1);
    int first = static_cast<int>(std::ceil(from)), last = static_cast<int>(std::floor(to));
    int32_t u = static_cast<int32_t>(std::lround((u0 + du * first) * ONE));
    int32_t v = static_cast<int32_t>(std::lround((v0 + dv * first) * ONE));
    const int32_t stepU = static_cast<int32_t>(std::lround(du * ONE)), stepV = static_cast<int32_t>(std::lround(dv * ONE));
    if (!smooth) {
      for (int k = first; k <= last; ++k, u += stepU, v += stepV) {
        if (!InBorderedPicture(source, u, v)) continue;
        const int i = (u + 32768) >> 16, j = (v + 32768) >> 16;
        if (i > source.width || j > source.height) continue;
        uint32_t& pixel = line[x0 + k];
        pixel = Over(source.pixels[static_cast<size_t>(j) * stride + i], pixel, strength);
      }
      continue;
    }
    // Rounding may carry the stretch's ends a hair past the bordered picture:
    // those pixels are left alone. u and v move linearly along the row, so
    // the pixels that stay inside are one unbroken run.
    while (first <= last && !InBorderedPicture(source, u, v)) {
      ++first;
      u += stepU;
      v += stepV;
    }
    while (last >= first && !InBorderedPicture(source, u + (last - first) * stepU, v + (last - first) * stepV)) --last;
    if (first <= last) SampleOverRow(kernel, source, u, v, stepU, stepV, line + x0 + first, last - first + 1, strength);
  }
}
