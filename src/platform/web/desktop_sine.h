// The sine the desktop build gets from its C library, bit for bit, for the
// browser build, whose title must turn its pictures by the very angles the
// desktop's does (the replay tool prints them to the last digit).
//
// The desktop's library is the GNU C Library 2.36 on x86-64. Its sine is
// within an ulp of the true value but not always the nearest double, and it
// comes in two builds of one source, picked when the program starts: on a
// processor with FMA and AVX2 (or AMD's FMA4) one in which the compiler fused
// some of the multiply-adds into single roundings, elsewhere one without.
// The two differ from each other on about one argument in a thousand.
// DesktopSinFused gives the first, DesktopSinPlain the second.
//
// These reproduce glibc's algorithm and results: its method (a table of sines
// and cosines of multiples of 1/128 corrected by short polynomials, after
// reducing the argument by pi/2 held in four parts), its constants and its
// table are facts taken from glibc, which is under the GNU Lesser General
// Public License 2.1 or later; the code is our own. Plain C++ with explicit
// std::fma, so the result does not depend on the compiler or its flags as
// long as the file is built without contraction (-ffp-contract=off).
#pragma once

// glibc reduces arguments below this (about 1.05e8) by the four-part pi/2
// reproduced here and larger ones by a long reduction that is not: a title
// shown for over 200 days. At or beyond it, and for NaN and infinities,
// fallback's result is returned instead.
inline constexpr double DESKTOP_SINE_LIMIT = 0x1.921fbp+26;

double DesktopSinFused(double x, double (*fallback)(double));
double DesktopSinPlain(double x, double (*fallback)(double));
