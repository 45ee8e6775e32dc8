// The browser build's sin and cos. The linker is told to send every call of
// sin and cos to __wrap_sin and __wrap_cos (--wrap in src/CMakeLists.txt),
// so the game above the platform keeps calling std::sin as it does on the
// desktop, unchanged.
//
// sin is the desktop's own, bit for bit (desktop_sine.h): the build of it
// with fused multiply-adds, which the desktop's C library runs on every
// processor with FMA made in the last ten years; a page cannot know its
// visitor's desktop. The browser's C library is only within an ulp and
// would turn the title's pictures differently on about one frame in thirty.
// Past where that reproduction reaches (a title shown for over 200 days),
// the correctly rounded sine, and past that the C library's own,
// __real_sin.
//
// cos is correctly rounded (exact_trig.h): nothing the replay tool prints
// comes from a cosine, and the same on every browser is what matters.
#include "desktop_sine.h"
#include "exact_trig.h"

extern "C" double __real_sin(double);
extern "C" double __real_cos(double);

namespace {

double BeyondDesktopSine(double x) { return ExactSin(x, __real_sin); }

}  // namespace

extern "C" double __wrap_sin(double x) { return DesktopSinFused(x, BeyondDesktopSine); }
extern "C" double __wrap_cos(double x) { return ExactCos(x, __real_cos); }
