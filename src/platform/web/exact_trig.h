// Sine and cosine rounded correctly to the nearest double.
//
// The same on every machine, where the browser's C library is only within
// an ulp. Plain C++ (no platform): the browser build's cos, and its sin past
// where it reproduces the desktop's (libm_trig.cpp); checked natively by the
// tests.
#pragma once

// |x| < EXACT_TRIG_LIMIT: the nearest double to sin x and cos x (in the
// default rounding mode). At or beyond it (far past any angle the game
// makes: a frame counter of 32 bits over ten stays below), and for NaN and
// infinities, the argument reduction is not exact enough: fallback's result
// is returned instead.
inline constexpr double EXACT_TRIG_LIMIT = 268435456.0;  // 2^28

double ExactSin(double x, double (*fallback)(double));
double ExactCos(double x, double (*fallback)(double));
