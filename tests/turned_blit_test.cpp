// SPDX-License-Identifier: MIT
// Turned pictures: the wide kernel must give exactly the pixels of the
// narrow one, and no kernel may write outside the clip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/sdl/turned_blit.h"

namespace {

// One random draw: the source picture's size and whether it keeps its alpha, where it goes, its
// scale, its angle in radians, the alpha to draw with, and the clip on the 64 x 64 target.
struct Case {
  int width, height;
  bool keepAlpha;
  int x, y;
  double scale, angle;
  int alpha;
  SDL_Rect clip;
};

// Each pixel starts as a full random 32-bit word, so colour and alpha bytes both vary.
std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t count) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) {
    p = rng();
    // Plenty of fully opaque and fully clear pixels, as real pictures have.
    if (rng() % 3 == 0) p |= 0xFF000000u;
    // Runs after the opaque step, so a pixel picked by both ends with a zero top byte. About one
    // in three pixels is opaque and one in five is clear.
    if (rng() % 5 == 0) p &= 0x00FFFFFFu;
  }
  return pixels;
}

// The 64 x 64 target after drawing the case with one kernel over the given
// starting pixels.
std::vector<uint32_t> Draw(TurnKernel kernel, const Case& c, const TurnSource& source,
                           const std::vector<uint32_t>& start, bool smooth) {
  // A fresh copy of `start` for every call, so each kernel begins from the same target bytes.
  std::vector<uint32_t> pixels = start;
  // The surface borrows the vector's memory, 64 pixels of 4 bytes per row, so whatever the kernel
  // draws lands in `pixels`.
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_ARGB8888);
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions that
  // return void.
  EXPECT_TRUE(target && CanBlitTurned(target));
  BlitTurnedWith(kernel, target, c.clip, source, c.x, c.y, c.width / 2, c.height / 2, c.scale, c.angle, c.alpha,
                 smooth);
  // Freeing a surface made over borrowed pixels leaves that memory alone, so the drawing is still
  // in `pixels` when it is returned.
  SDL_FreeSurface(target);
  return pixels;
}

TEST(TurnedBlit, WideKernelGivesTheNarrowKernelsPixelsAndKeepsToTheClip) {
  // The SSE2 kernel is the reference every other kernel is held to, so without it there is nothing
  // to compare.
  if (!TurnKernelAvailable(TurnKernel::Sse2)) GTEST_SKIP() << "no SSE2 here";
  // A fixed seed draws the same 400 cases on every run, so a case number in a failure message can
  // be found again.
  std::mt19937 rng(20261217);
  std::vector<TurnKernel> wide = {TurnKernel::Sse2};
  if (TurnKernelAvailable(TurnKernel::Avx2)) wide.push_back(TurnKernel::Avx2);
  int drawn = 0;
  for (int n = 0; n < 400; ++n) {
    Case c;
    c.width = 1 + static_cast<int>(rng() % 40);
    c.height = 1 + static_cast<int>(rng() % 40);
    c.keepAlpha = rng() % 2;
    // x and y lie in -8..71, so some draws begin off the top or left edge of the 64 x 64 target
    // and others run off its far side.
    c.x = static_cast<int>(rng() % 80) - 8;
    c.y = static_cast<int>(rng() % 80) - 8;
    // The random fifth entry is drawn on every pass, whether or not it is picked. It ranges from
    // 0.3 up to 0.3 + 999/400 = 2.7975.
    const double scales[] = {1.0, 0.5, 1.5, 2.75, 0.3 + (rng() % 1000) / 400.0};
    c.scale = scales[rng() % 5];
    const double angles[] = {0.0, M_PI / 2, -M_PI, 0.2, std::uniform_real_distribution<double>(-M_PI, M_PI)(rng)};
    c.angle = angles[rng() % 5];
    // The choices include 256, one past a byte's range, as well as 1. The random entry is 0..254.
    const int alphas[] = {255, 256, 128, 1, static_cast<int>(rng() % 255)};
    c.alpha = alphas[rng() % 5];
    const int cx = static_cast<int>(rng() % 64), cy = static_cast<int>(rng() % 64);
    // cx is 0..63 and the width is 0..64-cx, so a clip can be empty but never ends past 64. For
    // example, cx = 60 gives widths 0..4.
    c.clip = SDL_Rect{cx, cy, static_cast<int>(rng() % (65 - cx)), static_cast<int>(rng() % (65 - cy))};
    // Every fourth case uses the whole target, so large parts of the picture are drawn and
    // compared.
    if (n % 4 == 0) c.clip = SDL_Rect{0, 0, 64, 64};

    const std::vector<uint32_t> picture = RandomPixels(rng, static_cast<size_t>(c.width) * c.height);
    const TurnSource source = MakeTurnSource(picture.data(), c.width, c.width, c.height, c.keepAlpha);
    const std::vector<uint32_t> start = RandomPixels(rng, 64 * 64);
    // Both sampling modes are checked against each other on the same case and starting pixels.
    for (bool smooth : {true, false}) {
      const std::vector<uint32_t> narrow = Draw(TurnKernel::Sse2, c, source, start, smooth);
      for (int i = 0; i < 64 * 64; ++i) {
        const int px = i % 64, py = i / 64;
        const bool inside = px >= c.clip.x && px < c.clip.x + c.clip.w && py >= c.clip.y && py < c.clip.y + c.clip.h;
        if (!inside) {
          // Inside is half open, [x, x + w). A single stray pixel stops the test at once.
          ASSERT_EQ(narrow[i], start[i]) << "case " << n << ": pixel (" << px << ", " << py << ") is outside the clip";
        }
        // Counts the changed pixels in the reference drawings across all cases and both modes.
        drawn += narrow[i] != start[i];
      }
      for (TurnKernel kernel : wide) {
        const std::vector<uint32_t> got = Draw(kernel, c, source, start, smooth);
        for (int i = 0; i < 64 * 64; ++i) {
          ASSERT_EQ(got[i], narrow[i]) << "case " << n << " kernel " << static_cast<int>(kernel) << " smooth "
                                       << smooth << ": pixel (" << i % 64 << ", " << i / 64 << ")";
        }
      }
    }
  }
  // Without this, cases that drew nothing would still pass, because every kernel would then agree
  // with the untouched start.
  EXPECT_GT(drawn, 10000) << "the cases drew almost nothing";
}

}  // namespace
