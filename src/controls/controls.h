// SPDX-License-Identifier: MIT
// The player's controls: which keys and joypad buttons do each of the game's
// actions. They become the platform's bindings (PlatSetControls), so the pad
// word the game reads, and every saved run, is made of the same bits whatever
// keys made them. Plain records and functions; the file is controls_file.h.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

enum ControlAction {
  CONTROL_LEFT,
  CONTROL_RIGHT,
  CONTROL_DOWN,       // fall faster; the menus' down
  CONTROL_UP,         // the menus' up
  CONTROL_CLOCKWISE,  // also confirms on the title
  CONTROL_COUNTER,    // counter-clockwise; also confirms on the title
  CONTROL_ACTIONS
};
enum ControlKind { CONTROL_KEY, CONTROL_BUTTON, CONTROL_KINDS };
// Each action has two places for a key and two for a button; a place's input
// gives that place's bits (ControlBits), so the defaults give exactly the
// bits they always gave (Z button 1, C button 3: both turn clockwise).
constexpr int CONTROL_SLOTS = 2;
constexpr int CONTROL_BUTTONS = 24;  // joypad buttons 1..24

struct Controls {
  // A key's usage number (platform.h) or a button 1..24; 0: none.
  int input[CONTROL_KINDS][CONTROL_ACTIONS][CONTROL_SLOTS] = {};
};
bool operator==(const Controls& a, const Controls& b);
inline bool operator!=(const Controls& a, const Controls& b) { return !(a == b); }

// ← → ↓ ↑ (and the keypad's 4 6 2 8), Z C clockwise, X A counter-clockwise;
// buttons 1 3 clockwise, 2 4 counter-clockwise; the stick moves, always.
Controls DefaultControls();
// The input bits of an action's place.
int ControlBits(int action, int slot);
// "turn clockwise" and its Japanese, for the screen.
const char* ControlActionName(int action);
const char* ControlActionNameJapanese(int action);
// The word of the file: "left", "right", "down", "up", "clockwise", "counter".
const char* ControlActionWord(int action);

// A key's name, as the file and the screen write it ("Z", "Left", "KP4");
// empty for a key without one, which cannot be chosen.
std::string KeyName(int usage);
// The name as the screens show it: the arrow keys as arrows.
std::string KeyLabel(int usage);
// The keys of an action as the hints name them: "Z/C", "←"; "-" for none.
std::string ActionKeys(const Controls& controls, int action);
// The key of a name; 0 when none has it.
int KeyByName(const std::string& name);
// Keys the menus around the game answer (Esc, P, Pause, Q, M, - and =, the
// keypad's - and +, Space, Y, N, W, H, K, F1, F11, Enter, the keypad's
// Enter): never an action's, or one press would do two things.
bool KeyReserved(int usage);

// Where an input was before Bind moved it; action -1: nowhere.
struct BindMove {
  int action = -1, slot = 0;
  int taken = 0;  // what that place has now: what the chosen place held (0: none)
};
// Puts input (a key or a button, by kind; 0 clears) in the chosen place. An
// input does one thing: a place that held it already takes the chosen place's
// old input in exchange, and the move says which.
BindMove BindControl(Controls& controls, int kind, int action, int slot, int input);

// The platform's bindings of the controls: every key with its place's bits;
// buttons 1..4 (the ones the game reads) always, with the bits of the places
// that hold them or none, and any other button that a place holds.
std::vector<PlatBinding> ControlKeyBindings(const Controls& controls);
std::vector<PlatBinding> ControlButtonBindings(const Controls& controls);
// Puts the controls in force (PlatSetControls).
void ApplyControls(const Controls& controls);

// Text form, a line a kind and action: "<action> keys <key|-> <key|->" and
// "<action> buttons <1..24|-> <1..24|->", every one of the twelve exactly
// once. Parse fails with a reason (the line's number and what is wrong) on
// anything else: an unknown word or key, a reserved key, an input named
// twice, a missing line; controls are then untouched.
std::string FormatControls(const Controls& controls);
bool ParseControls(const std::string& text, Controls& controls, std::string& reason);
