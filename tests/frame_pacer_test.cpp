// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/frame_pacer.h"

namespace {

constexpr int64_t SECOND = 1000000000;

TEST(FramePacer, SixtyDeadlinesSpanExactlyOneSecondWithoutDrift) {
  FramePacer pacer;
  PacerReset(pacer, 5 * SECOND);
  int64_t deadline = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    // The caller always arrives a little late; deadlines do not move for it.
    deadline = PacerNextDeadline(pacer, deadline + 3000000);
    if (frame % 60 == 0) EXPECT_EQ(deadline, 5 * SECOND + frame / 60 * SECOND) << "frame " << frame;
  }
  // Every period is 16666666 or 16666667 ns.
  PacerReset(pacer, 0);
  int64_t previous = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    const int64_t next = PacerNextDeadline(pacer, previous);
    EXPECT_GE(next - previous, 16666666);
    EXPECT_LE(next - previous, 16666667);
    previous = next;
  }
}

TEST(FramePacer, AStallRestartsTheCountInsteadOfCatchingUp) {
  FramePacer pacer;
  PacerReset(pacer, 0);
  int64_t deadline = PacerNextDeadline(pacer, 0);
  // Half a second lost (a slow disk, a debugger): the next frame is due now,
  // and the one after a whole period later, not at once.
  const int64_t late = deadline + SECOND / 2;
  const int64_t next = PacerNextDeadline(pacer, late);
  EXPECT_EQ(next, late);
  EXPECT_EQ(PacerNextDeadline(pacer, late + 1000), late + 16666666);
  // Late by less than a period: the schedule holds, no restart.
  const int64_t due = PacerNextDeadline(pacer, late + 16666666 + 5000000);
  EXPECT_EQ(due, late + 33333333);
}

}  // namespace
