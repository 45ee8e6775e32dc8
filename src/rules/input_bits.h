// SPDX-License-Identifier: MIT
// The game's input bits: what each bit of a frame's pad word means to the
// game. The platform reports its pad word in the same layout (the shell's pad
// record checks that at compile time), so a word passes from the platform to
// the rules without translation.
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
