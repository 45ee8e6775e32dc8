// SPDX-License-Identifier: MIT
// Presses a key through XTEST and prints the CLOCK_MONOTONIC time of each
// press, read right before the fake event, so the live run's present times
// and these share one clock.
//
//   live_key_injector WINDOW COUNT [HOLD_MS GAP_MIN_MS GAP_MAX_MS SEED]
//
// Focuses WINDOW first (there is no window manager under Xvfb to do it),
// presses Down COUNT times, each held HOLD_MS, with a pseudo-random pause in
// [GAP_MIN_MS, GAP_MAX_MS] between presses so they fall at all phases of the
// game's frame. Prints "press <ns>" and "release <ns>" lines.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int64_t Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void SleepMs(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s WINDOW COUNT [HOLD_MS GAP_MIN_MS GAP_MAX_MS SEED]\n", argv[0]);
    return 2;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const int count = atoi(argv[2]);
  const long holdMs = argc > 3 ? atol(argv[3]) : 40;
  const long gapMin = argc > 4 ? atol(argv[4]) : 120;
  const long gapMax = argc > 5 ? atol(argv[5]) : 260;
  uint32_t state = argc > 6 ? (uint32_t)strtoul(argv[6], NULL, 0) : 12345u;

  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "live_key_injector: cannot open the display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fprintf(stderr, "live_key_injector: the X server has no XTEST\n");
    return 1;
  }
  const KeyCode down = XKeysymToKeycode(display, XK_Down);
  if (window) XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  // Let the focus change settle in the game before the first press.
  SleepMs(300);

  for (int i = 0; i < count; ++i) {
    int64_t t = Now();
    XTestFakeKeyEvent(display, down, True, CurrentTime);
    XFlush(display);
    printf("press %" PRId64 "\n", t);
    SleepMs(holdMs);
    t = Now();
    XTestFakeKeyEvent(display, down, False, CurrentTime);
    XFlush(display);
    printf("release %" PRId64 "\n", t);
    fflush(stdout);
    state = state * 1664525u + 1013904223u;
    SleepMs(gapMin + (long)((state >> 8) % (uint32_t)(gapMax - gapMin + 1)));
  }
  XCloseDisplay(display);
  return 0;
}
