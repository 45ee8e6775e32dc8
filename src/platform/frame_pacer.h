// SPDX-License-Identifier: MIT
// Frame pacing against absolute deadlines on the monotonic clock: frames of
// exactly 1/60 s on average, no drift, no spinning, and no burst of catch-up
// frames after a stall. Platform-internal.
#pragma once

#include <cstdint>

struct FramePacer {
  int64_t baseNs = 0;      // deadline of frame 0 of the current run of frames
  int64_t frame = 0;       // frames since baseNs
  int64_t periodNum = 1000000000;  // period = periodNum / periodDen ns
  int64_t periodDen = 60;
};

int64_t MonotonicNs();
// Starts counting deadlines from now.
void PacerReset(FramePacer& pacer, int64_t nowNs);
// The deadline after the current frame; advances the frame count. When the
// caller is already later than one whole period past it, the count starts
// again from now instead, so a stall is not followed by a burst.
int64_t PacerNextDeadline(FramePacer& pacer, int64_t nowNs);
// Sleeps until the next deadline (absolute sleep: no drift from wake-up lag).
void PacerWait(FramePacer& pacer);
