// The browser build's sin and cos. The linker is told to send every call of
// sin and cos to __wrap_sin and __wrap_cos (--wrap in src/CMakeLists.txt),
// so the game above the platform keeps calling std::sin as it does on the
// desktop, unchanged, and gets the correctly rounded double. The browser's
// C library is only within an ulp and differs from the desktop's on about
// one title frame in thirty; the correctly rounded sine is what the
// desktop's library gives on all but about one in seven hundred, and it is
// the same in every browser. __real_sin is the C library's own, kept for
// arguments beyond what the exact reduction covers.
#include "exact_trig.h"

extern "C" double __real_sin(double);
extern "C" double __real_cos(double);

extern "C" double __wrap_sin(double x) { return ExactSin(x, __real_sin); }
extern "C" double __wrap_cos(double x) { return ExactCos(x, __real_cos); }
