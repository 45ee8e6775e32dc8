// SPDX-License-Identifier: MIT
// Keyboard and joypad state behind PlatReadPad. Platform-internal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

union SDL_Event;

// After SDL's joystick and game-controller subsystems are up: starts watching
// key and focus events as they enter the queue and opens the first joypad if
// one is attached.
void InputOpen();
// Before SDL_Quit: stops watching and closes the joypad.
void InputClose();
// Every event the message processing takes from the queue passes through here;
// joypads added or removed change the first joypad. Keys and focus need
// nothing from it: the watch has seen them already.
void InputHandleEvent(const SDL_Event& event);
// Samples the keyboard and the first joypad now (it pumps SDL's events, and
// leaves them all in the queue); selector as PlatReadPad, others read 0.
int InputReadPad(int selector);
// Whether a joypad is open (its state is read at every pump).
bool InputPadOpen();
// PLAT_KEY_* pressed since the last call (the watch collects them as they
// enter the queue, like the held keys).
uint32_t InputTakeExtraKeys();
// The player's keys and buttons (PlatSetControls); kept across InputClose.
void InputSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons);
// PlatTakeRawPress: the watch notes the keys and first-pad buttons pressed.
void InputTakeRawPress(int* key, int* button);
