// SPDX-License-Identifier: MIT
// Implements: 60 Hz deadlines, absolute sleeps, restart after stalls.
// Does not: spin-wait, or trust any display's vsync.
#include "platform/frame_pacer.h"

#include <cerrno>
#include <ctime>

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void PacerReset(FramePacer& pacer, int64_t nowNs) {
  pacer.baseNs = nowNs;
  pacer.frame = 0;
}

int64_t PacerNextDeadline(FramePacer& pacer, int64_t nowNs) {
  // Deadlines are computed from the base each time, never accumulated, so
  // the 16.666... ms period loses nothing to rounding.
  pacer.frame += 1;
  int64_t deadline = pacer.baseNs + pacer.frame * pacer.periodNum / pacer.periodDen;
  const int64_t period = pacer.periodNum / pacer.periodDen;
  if (nowNs > deadline + period) {
    PacerReset(pacer, nowNs);
    deadline = nowNs;
  }
  return deadline;
}

void PacerWait(FramePacer& pacer) {
  const int64_t deadline = PacerNextDeadline(pacer, MonotonicNs());
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}
