// The run's one input record: the pad word of each update split into what is
// held and what was newly pressed.
#pragma once

#include <cstdint>

enum : int32_t {
  PAD_DOWN = 0x01,
  PAD_LEFT = 0x02,
  PAD_RIGHT = 0x04,
  PAD_UP = 0x08,
  PAD_BUTTON1 = 0x10,  // turn clockwise / confirm
  PAD_BUTTON2 = 0x20,  // turn counter-clockwise / confirm
  PAD_BUTTON3 = 0x40,  // turn clockwise / confirm
  PAD_BUTTON4 = 0x80,  // turn counter-clockwise / confirm
};

// Selector of the pad read: the first joypad merged with the keyboard.
constexpr int PAD_READ_SELECTOR = 0x1001;

struct PadInput {
  int32_t now = 0;        // game bits held at the last update
  int32_t pressed = 0;    // bits in now that were not in previous
  int32_t previous = -1;  // all set at creation: the first update reports no press
  int32_t keyMask[32];    // game bits set by library input bit i
};

// A record with its creation values (keyMask[i] = 1 << i).
PadInput MakePadInput();
// Reads the pad once and derives now and pressed from it.
void UpdatePadInput(PadInput& pad);
// The same derivation from a given raw word, for callers that already hold it.
void ApplyPadWord(PadInput& pad, int32_t raw);
