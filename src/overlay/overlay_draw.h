// SPDX-License-Identifier: MIT
// What the overlay puts on top of the game's finished frame. Each function
// draws with its own blend and clip and hands back the ones it found, so the
// game's next frame starts exactly as it would have without the overlay.
#pragma once

#include <cstdint>
#include <string>

#include "overlay/watch_controls.h"
#include "records/record_table.h"

// What the hints name: the player's keys ("Z/C", "←"), or the page's
// on-screen buttons where they show (touch); and whether K opens the Controls
// screen.
struct HintKeys {
  bool touch = false;
  bool controlsScreen = false;
  std::string left = "←", right = "→", down = "↓";
  std::string clockwise = "Z/C", counter = "X/A";
  std::string clockwiseButtons = "1/3", counterButtons = "2/4";  // the joypad's
  std::string start = "Z";  // the first key that chooses on the title
};

// The keys that work, on one quiet line above the title picture; the second
// line names the way to watch the best game when its run is kept.
void DrawTitleHints(bool bestRunKept, const HintKeys& keys = HintKeys());
// The best five games and the best chain, below the menu.
void DrawTitleRecords(const RecordTable& table);
// The controls, beside the well, once the player has left the pad alone a while.
void DrawIdleHint(const HintKeys& keys = HintKeys());
// On the game-over sequence of a game that entered the table at rank (0 = best).
void DrawNewRecordNotice(int rank, int64_t score);
// The kept frame dimmed, PAUSE and the keys that leave it; asking: the
// question whether to end the game.
void DrawPauseScreen(bool asking = false, bool touch = false);
// What the sound keys set: on or off, and the volume of 10, in a small bar
// at the bottom left.
void DrawVolumeBar(bool on, int volume);
// While a saved run plays: what it is, how far it has come (game time and
// score) and the keys that steer it.
void DrawWatchBanner(const WatchView& view);
// The watched run's end: its game's result, until a key.
void DrawWatchEnd(const WatchView& view);

// Pixel width of a string in the default font: 8 a half-width character, 16
// any other.
int TextWidth(const char* utf8);
