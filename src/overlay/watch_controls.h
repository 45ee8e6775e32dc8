// SPDX-License-Identifier: MIT
// A saved run played in the window: the viewer's speeds, the hold with its
// frame-by-frame step, and the end screen that stays until a key. The run
// gives the game its pad words; these are the viewer's own keys.
#pragma once

#include <cstdint>

// What the banner shows of the run at this frame.
struct WatchView {
  int speed = 1;           // frames run per frame shown
  bool held = false;
  int32_t gameFrames = 0;  // frames of play of the game shown
  int64_t score = -1;      // -1: no game shown (the title)
  int32_t maxChain = 0;
};

struct WatchControls {
  int speedIndex = 0;    // into the speeds 1x, 2x, 4x, 16x
  int viewerHeld = 0;    // the viewer's pad word last read, for its new presses
  bool stepping = false; // one frame let through a hold: hold again after it
};

// The end of a frame the viewer saw: the speed keys (→ faster, ← slower),
// Space/Esc/P holding the run, Q leaving it. holdNow: hold here whatever the
// keys say (the watched game's first frame).
void WatchFrameEnd(WatchControls& controls, WatchView view, bool holdNow);
// The run's last frame stays with the end screen over it until a key; then
// the watching ends (no later frame is shown).
void WatchEndScreen(const WatchView& view);
