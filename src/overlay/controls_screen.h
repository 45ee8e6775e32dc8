// SPDX-License-Identifier: MIT
// The Controls screen: each action with its two keys and two joypad buttons;
// the player picks a place and presses the key or button for it, or resets
// everything to the defaults. It opens over the title, which stands still
// under it (no frame runs), as How to play does.
#pragma once

#include <cstdint>
#include <string>

#include "controls/controls.h"

// Rows: the actions, then "reset to defaults". Columns: key 1, key 2,
// button 1, button 2.
constexpr int CONTROLS_ROWS = CONTROL_ACTIONS + 1;
constexpr int CONTROLS_COLUMNS = CONTROL_KINDS * CONTROL_SLOTS;

struct ControlsScreen {
  Controls controls;
  int row = 0, column = 0;
  bool waiting = false;  // the chosen place waits for its key or button
  std::string note;      // what the last choice did, or why it was refused
};

// One look at the player's input: the keys beside the pad, the pad bits newly
// pressed (the controls in force), the key and the button newly pressed
// before any binding (0: none). The arrow keys always move the cursor, so a
// player who took them from the moves can still get about. True: leave.
bool StepControlsScreen(ControlsScreen& screen, uint32_t keys, int padPressed, int rawKey, int rawButton);

// Draws the screen over whatever the frame holds.
void DrawControlsScreen(const ControlsScreen& screen);

// Holds the title under the screen until the player leaves it (Esc, K or Q);
// returns the controls as left.
Controls ShowControls(const Controls& controls);
