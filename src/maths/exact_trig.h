// SPDX-License-Identifier: MIT
// Sine and cosine rounded correctly to the nearest double.
//
// The same bits on every machine and in every build, where C libraries are
// only within an ulp and differ among themselves (glibc's even with the
// processor: with or without fused multiply-adds). The title turns a menu
// entry by a sine of the frame count, and what the replay tool prints of it
// must not depend on where it runs. Plain C++, no platform.
#pragma once

// |x| < EXACT_TRIG_LIMIT: the nearest double to sin x and cos x (in the
// default rounding mode). At or beyond it (far past any angle the game
// makes: a frame counter of 32 bits over ten stays below), and for NaN and
// infinities, the argument reduction is not exact enough: fallback's result
// is returned instead.
inline constexpr double EXACT_TRIG_LIMIT = 268435456.0;  // 2^28

double ExactSin(double x, double (*fallback)(double));
double ExactCos(double x, double (*fallback)(double));
