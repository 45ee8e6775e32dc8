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

// One thing the player did. The keyboard is read key by key, before any
// binding, so that keys pressed quickly one after another keep their order
// and the arrows, Enter and Esc work whatever the controls.
struct ControlsInput {
  int key = 0;           // a key pressed (its usage number)
  int button = 0;        // a joypad button pressed (1..24), before any binding
  int pad = 0;           // the joypad's bits newly pressed (its stick, its buttons as bound)
  bool padBack = false;  // the joypad's Start or Back
};

// The screen's answer to one input: the arrows (or the stick) move the
// cursor, Enter or Space (or a turn button) chooses, Backspace clears, Esc,
// K, Q or P (or Start) leave; a place that waits takes the next key or
// button of its kind, Esc (or Start) leaving it as it was. True: leave.
bool StepControlsScreen(ControlsScreen& screen, const ControlsInput& input);

// Draws the screen over whatever the frame holds.
void DrawControlsScreen(const ControlsScreen& screen);

// Holds the title under the screen until the player leaves it (Esc, K or Q);
// returns the controls as left.
Controls ShowControls(const Controls& controls);
