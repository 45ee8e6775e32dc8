// SPDX-License-Identifier: MIT
// Double-double arithmetic (an unevaluated sum hi + lo, about 106 bits):
// the argument is reduced by pi/2 held in four doubles, the reduced angle's
// sine or cosine summed as a Taylor series, and hi + lo rounded once at the
// end. Speed does not matter here (a few calls a frame); being the same on
// every machine does: only +, -, *, / and fma, each exactly rounded by IEEE
// 754, and the build turns off contracting a * b + c into an fma, which
// would break the error terms.
#include "exact_trig.h"

#include <cmath>
#include <cstdint>

namespace {

struct DD {
  double hi, lo;
};

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| (or a == 0).
DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

DD TwoProduct(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

DD Mul(DD a, DD b) {
  DD p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

// d is a small integer here, so exact.
DD Div(DD a, double d) {
  const double q1 = a.hi / d;
  const DD p = TwoProduct(q1, d);
  DD r = TwoSum(a.hi, -p.hi);
  r.lo -= p.lo;
  r.lo += a.lo;
  const double q2 = (r.hi + r.lo) / d;
  return FastTwoSum(q1, q2);
}

// pi/2 to 212 bits, each part the nearest double to what the parts before
// it leave.
constexpr double HALF_PI[4] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                               0x1.4cf98e804177dp-164};
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

// Terms smaller than this part of the sum change nothing a double can hold.
constexpr double NEGLIGIBLE = 0x1p-112;

// x - k pi/2 for the nearest k: the products with k (an integer below 2^28)
// are exact, and the sum keeps about 106 bits of what is left after the
// cancellation, which the limit on |x| keeps well above the 53 needed.
DD Reduce(double x, int& quadrant) {
  const double k = std::nearbyint(x * TWO_OVER_PI);
  quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
  DD r{x, 0.0};
  for (const double part : HALF_PI) {
    const DD p = TwoProduct(k, part);
    r = Add(r, DD{-p.hi, -p.lo});
  }
  return r;
}

// The series from the first term: term(n+2) = -term(n) r^2 / ((n+1)(n+2)).
DD Series(DD first, int n, DD r2) {
  DD sum = first, term = first;
  while (term.hi != 0.0 && std::fabs(term.hi) > NEGLIGIBLE * std::fabs(sum.hi)) {
    term = Div(Mul(term, r2), static_cast<double>((n + 1) * (n + 2)));
    term = DD{-term.hi, -term.lo};
    sum = Add(sum, term);
    n += 2;
  }
  return sum;
}

// quadrant 0..3 of sin(r + quadrant pi/2), as cos is sin a quadrant on.
double SinQuadrant(DD r, int quadrant) {
  const DD r2 = Mul(r, r);
  const DD v = (quadrant & 1) ? Series(DD{1.0, 0.0}, 0, r2) : Series(r, 1, r2);
  // hi is the double nearest to hi + lo: the one rounding of the result.
  const double rounded = FastTwoSum(v.hi, v.lo).hi;
  return (quadrant & 2) ? -rounded : rounded;
}

bool InRange(double x) { return std::fabs(x) < EXACT_TRIG_LIMIT; }  // false for NaN too

}  // namespace

double ExactSin(double x, double (*fallback)(double)) {
  if (!InRange(x)) return fallback(x);
  // Keeps the sign of zero.
  if (x == 0.0) return x;
  int quadrant = 0;
  const DD r = Reduce(x, quadrant);
  return SinQuadrant(r, quadrant);
}

double ExactCos(double x, double (*fallback)(double)) {
  if (!InRange(x)) return fallback(x);
  int quadrant = 0;
  const DD r = Reduce(x, quadrant);
  return SinQuadrant(r, (quadrant + 1) & 3);
}
