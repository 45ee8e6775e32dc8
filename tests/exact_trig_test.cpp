// SPDX-License-Identifier: MIT
// The correctly rounded sine and cosine (the title's sine on every build):
// correctly rounded (against quad precision) over every angle the title makes
// in ten million frames, and never more than an ulp from this machine's C
// library.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "maths/exact_trig.h"

namespace {

int64_t Ordered(double v) {
  int64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits < 0 ? INT64_MIN - bits : bits;
}

int64_t UlpsApart(double a, double b) {
  const int64_t d = Ordered(a) - Ordered(b);
  return d < 0 ? -d : d;
}

double QuadSin(double x) { return static_cast<double>(sinq(static_cast<__float128>(x))); }
double QuadCos(double x) { return static_cast<double>(cosq(static_cast<__float128>(x))); }

struct Tally {
  int64_t wrong = 0, farFromLibrary = 0, offLibrary = 0;
};

// Quad precision only where the two disagree: elsewhere two independent
// results agreeing is the check, and sinq is slow.
void Check(double x, double ours, double library, double (*quad)(double), Tally& t) {
  if (ours == library) return;
  ++t.offLibrary;
  if (ours != quad(x)) {
    ++t.wrong;
    ADD_FAILURE() << std::hexfloat << "x " << x << ": ours " << ours << ", quad " << quad(x);
  }
  if (UlpsApart(ours, library) > 1) ++t.farFromLibrary;
}

TEST(ExactTrig, TitleAnglesOverTenMillionFrames) {
  Tally t;
  for (int32_t k = 0; k <= 10'000'000; ++k) {
    const double x = k / 10.0;
    Check(x, ExactSin(x, std::sin), std::sin(x), QuadSin, t);
  }
  EXPECT_EQ(t.wrong, 0);
  EXPECT_EQ(t.farFromLibrary, 0);
  // The C library here is within an ulp but not always correctly rounded.
  RecordProperty("offLibrary", static_cast<int>(t.offLibrary));
}

// The screen-update code takes the sine and cosine of each turned picture's
// angle: the title's, a fifth of a sine.
TEST(ExactTrig, TurnedPictureAngles) {
  Tally t;
  for (int32_t k = 0; k <= 1'000'000; ++k) {
    const double angle = ExactSin(k / 10.0, std::sin) / 5.0;
    Check(angle, ExactSin(angle, std::sin), std::sin(angle), QuadSin, t);
    Check(angle, ExactCos(angle, std::cos), std::cos(angle), QuadCos, t);
  }
  EXPECT_EQ(t.wrong, 0);
  EXPECT_EQ(t.farFromLibrary, 0);
}

TEST(ExactTrig, SpecialArguments) {
  EXPECT_TRUE(std::signbit(ExactSin(-0.0, std::sin)));
  EXPECT_FALSE(std::signbit(ExactSin(0.0, std::sin)));
  EXPECT_EQ(ExactCos(0.0, std::cos), 1.0);
  EXPECT_EQ(ExactCos(-0.0, std::cos), 1.0);
  EXPECT_EQ(ExactSin(0x1p-1070, std::sin), 0x1p-1070);  // subnormal: sin x rounds to x
  EXPECT_EQ(ExactCos(0x1p-30, std::cos), 1.0);
  // Near multiples of pi/2, where the reduction cancels most.
  for (const double x : {M_PI_2, M_PI, 3 * M_PI_2, 2 * M_PI, 1e8 * M_PI, 0x1.921fb54442d18p+27}) {
    EXPECT_EQ(ExactSin(x, std::sin), QuadSin(x)) << std::hexfloat << x;
    EXPECT_EQ(ExactCos(x, std::cos), QuadCos(x)) << std::hexfloat << x;
  }
  // Past the limit, NaN and infinity: the fallback's answer.
  const auto marker = [](double) { return 42.0; };
  const double inf = std::numeric_limits<double>::infinity();
  for (const double x : {EXACT_TRIG_LIMIT, -EXACT_TRIG_LIMIT, 1e300, inf, -inf, std::nan("")}) {
    EXPECT_EQ(ExactSin(x, marker), 42.0) << x;
    EXPECT_EQ(ExactCos(x, marker), 42.0) << x;
  }
  EXPECT_NE(ExactSin(std::nextafter(EXACT_TRIG_LIMIT, 0.0), marker), 42.0);
}

}  // namespace
