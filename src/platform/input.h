// Keyboard and joypad state behind PlatReadPad. Platform-internal.
#pragma once

union SDL_Event;

// After SDL's joystick and game-controller subsystems are up: opens the first
// joypad if one is attached.
void InputOpen();
void InputClose();
// Every event the message processing takes from the queue passes through here
// (keys, device added/removed, focus lost).
void InputHandleEvent(const SDL_Event& event);
// Samples the keyboard and the first joypad now; selector as PlatReadPad.
int InputReadPad(int selector);
