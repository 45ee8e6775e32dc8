// The browser build's sine against the sine this process gets from the C
// library, bit for bit: the variant the library picked for this processor
// (ctest runs this a second time with the other one forced, see
// CMakeLists.txt). Every angle the title makes in ten million frames, random
// arguments of every size the reduction covers, and the edges of each method.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "platform/web/desktop_sine.h"

namespace {

using Sine = double (*)(double, double (*)(double));

// The library's build with fused multiply-adds runs on processors with FMA
// and AVX2, or AMD's FMA4, unless GLIBC_TUNABLES turns those off, in which
// case whoever does so says which build to expect in ZUMBO_LIBM_SINE.
bool LibraryIsFused() {
  if (const char* expected = std::getenv("ZUMBO_LIBM_SINE")) return std::string_view(expected) == "fused";
  __builtin_cpu_init();
  return (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) || __builtin_cpu_supports("fma4");
}

Sine Ours() { return LibraryIsFused() ? DesktopSinFused : DesktopSinPlain; }

double NotInRange(double x) {
  ADD_FAILURE() << std::hexfloat << x << " went to the fallback";
  return 0.0;
}

struct Comparison {
  Sine ours = Ours();
  int64_t checked = 0, differing = 0;

  void Check(double x) {
    ++checked;
    const double mine = ours(x, NotInRange), library = std::sin(x);
    if (std::bit_cast<uint64_t>(mine) == std::bit_cast<uint64_t>(library)) return;
    if (++differing <= 5) {
      ADD_FAILURE() << std::hexfloat << "sin " << x << ": ours " << mine << ", the library's " << library;
    }
  }
};

TEST(DesktopSine, TitleAnglesOverTenMillionFrames) {
  Comparison c;
  for (int32_t frame = 0; frame <= 10'000'000; ++frame) c.Check(frame / 10.0);
  EXPECT_EQ(c.differing, 0) << "of " << c.checked;
}

TEST(DesktopSine, RandomArguments) {
  Comparison c;
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> wide(-DESKTOP_SINE_LIMIT, DESKTOP_SINE_LIMIT);
  // Up to a few turns, where the table, the near-pi/2 and the short
  // reductions take over from one another.
  std::uniform_real_distribution<double> few(-8.0, 8.0);
  for (int i = 0; i < 1'000'000; ++i) {
    c.Check(wide(random));
    c.Check(few(random));
    // Every magnitude, down to subnormals.
    const double any = std::bit_cast<double>(random());
    if (std::fabs(any) < DESKTOP_SINE_LIMIT) c.Check(any);
  }
  EXPECT_EQ(c.differing, 0) << "of " << c.checked;
}

TEST(DesktopSine, EdgesOfEachMethod) {
  Comparison c;
  const double edges[] = {0x1p-26, 0.126, 0x1.b6p-1, 0x1.368fdp+1, M_PI_2, M_PI, 3 * M_PI_2, 2 * M_PI,
                          std::nextafter(DESKTOP_SINE_LIMIT, 0.0)};
  for (const double edge : edges) {
    double x = edge;
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 6; ++step, x = std::nextafter(x, 1e300)) {
      if (x < DESKTOP_SINE_LIMIT) {
        c.Check(x);
        c.Check(-x);
      }
    }
  }
  // Near multiples of pi/2, where reducing cancels most.
  for (int64_t k = 1; k < 67'108'864; k = k * 3 + 1) {
    const double x = static_cast<double>(k) * M_PI_2;
    for (const double near : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e300)}) c.Check(near);
  }
  c.Check(0x1p-1074);
  EXPECT_EQ(c.differing, 0) << "of " << c.checked;
  EXPECT_TRUE(std::signbit(Ours()(-0.0, NotInRange)));
  EXPECT_FALSE(std::signbit(Ours()(0.0, NotInRange)));
}

TEST(DesktopSine, FallbackPastTheLimit) {
  const auto marker = [](double) { return 42.0; };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Sine sine : {DesktopSinFused, DesktopSinPlain}) {
    for (const double x : {DESKTOP_SINE_LIMIT, -DESKTOP_SINE_LIMIT, 1e300, inf, -inf, std::nan("")}) {
      EXPECT_EQ(sine(x, marker), 42.0) << x;
    }
  }
}

}  // namespace
