// SPDX-License-Identifier: MIT
#include "overlay/watch_controls.h"

#include <climits>

#include "overlay/overlay_draw.h"
#include "platform/platform.h"
#include "shell/frame_layers.h"

namespace {

constexpr int WATCH_SPEEDS[] = {1, 2, 4, 16};
constexpr int SPEED_COUNT = static_cast<int>(sizeof WATCH_SPEEDS / sizeof WATCH_SPEEDS[0]);
// While held the screen is shown again at least this often (ms), for a
// window system that lost what it showed.
constexpr int HOLD_WAKE_MS = 250;

// The viewer's pad keys newly pressed since the last read.
int ViewerPressed(WatchControls& controls) {
  const int pad = PlatReadViewerPad();
  const int pressed = pad & ~controls.viewerHeld;
  controls.viewerHeld = pad;
  return pressed;
}

// Holds the run on the frame just flipped until Space/Esc/P lets it go on, →
// lets one frame through, or Q ends the watching.
void Hold(WatchControls& controls, WatchView view) {
  view.held = true;
  PlatSetSoundPaused(true);
  PlatKeepFrame();
  for (;;) {
    PlatDrawKeptFrame();
    DrawWatchBanner(view);
    if (PlatShowAndWait(HOLD_WAKE_MS) < 0) break;  // closed: the frame end sees it next
    const uint32_t keys = PlatReadExtraKeys();
    RunLayersPausedKeys(keys);
    const int pressed = ViewerPressed(controls);
    if (keys & PLAT_KEY_QUIT) {
      PlatRequestClose();
      break;
    }
    if (pressed & PLAT_INPUT_RIGHT) {
      controls.stepping = true;
      break;
    }
    if (keys & (PLAT_KEY_PAUSE | PLAT_KEY_SPACE)) break;
  }
  PlatDrawKeptFrame();
  PlatSetSoundPaused(false);
}

}  // namespace

void WatchFrameEnd(WatchControls& controls, WatchView view, bool holdNow) {
  const uint32_t keys = LayerKeys();
  const int pressed = ViewerPressed(controls);
  if (pressed & PLAT_INPUT_RIGHT) controls.speedIndex = controls.speedIndex + 1 < SPEED_COUNT ? controls.speedIndex + 1 : controls.speedIndex;
  if (pressed & PLAT_INPUT_LEFT) controls.speedIndex = controls.speedIndex > 0 ? controls.speedIndex - 1 : 0;
  PlatSetFastForward(WATCH_SPEEDS[controls.speedIndex]);
  view.speed = WATCH_SPEEDS[controls.speedIndex];
  if (keys & PLAT_KEY_QUIT) {
    PlatRequestClose();
    return;
  }
  const bool step = controls.stepping;
  controls.stepping = false;
  if (holdNow || step || (keys & (PLAT_KEY_PAUSE | PLAT_KEY_SPACE | PLAT_KEY_AWAY))) Hold(controls, view);
}

void WatchEndScreen(const WatchView& view) {
  PlatSetSoundPaused(true);
  PlatKeepFrame();
  PlatReadExtraKeys();  // keys of the frames before are no answer
  int held = PlatReadViewerPad();
  for (;;) {
    PlatDrawKeptFrame();
    DrawWatchEnd(view);
    if (PlatShowAndWait(HOLD_WAKE_MS) < 0) break;
    const uint32_t keys = PlatReadExtraKeys() & ~PLAT_KEY_AWAY;
    const int pad = PlatReadViewerPad();
    const int pressed = pad & ~held;
    held = pad;
    if (keys != 0 || pressed != 0) break;
  }
  // Nothing after the end screen is shown: the window closes on it.
  PlatShowFramesFrom(INT64_MAX);
  PlatRequestClose();
  PlatDrawKeptFrame();
  PlatSetSoundPaused(false);
}
