// Sine and cosine rounded correctly to the nearest double.
//
// The title's turning pictures take their angle from a sine, and the replay
// tool prints that angle to the last digit, so the browser build should get
// the double the desktop build gets from its C library. That library is not
// quite correctly rounded (and not the same on every processor), but these
// agree with it on all but a few frames in a thousand and are the same on
// every machine, where the browser's C library is only within an ulp. Plain
// C++ (no platform): built into the browser build as its sin and cos
// (libm_trig.cpp) and checked natively by the tests.
#pragma once

// |x| < EXACT_TRIG_LIMIT: the nearest double to sin x and cos x (in the
// default rounding mode). At or beyond it (far past any angle the game
// makes: a frame counter of 32 bits over ten stays below), and for NaN and
// infinities, the argument reduction is not exact enough: fallback's result
// is returned instead.
inline constexpr double EXACT_TRIG_LIMIT = 268435456.0;  // 2^28

double ExactSin(double x, double (*fallback)(double));
double ExactCos(double x, double (*fallback)(double));
