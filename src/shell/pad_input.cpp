// SPDX-License-Identifier: MIT
#include "shell/pad_input.h"

#include "platform/platform.h"

// The platform's pad word goes to the rules untranslated: its bits must be the
// game's bits.
namespace {
constexpr bool Same(int game, int platform) { return game == platform; }
}  // namespace
static_assert(Same(PAD_DOWN, PLAT_INPUT_DOWN) && Same(PAD_LEFT, PLAT_INPUT_LEFT) &&
              Same(PAD_RIGHT, PLAT_INPUT_RIGHT) && Same(PAD_UP, PLAT_INPUT_UP));
static_assert(Same(PAD_BUTTON1, PlatInputButton(1)) && Same(PAD_BUTTON2, PlatInputButton(2)) &&
              Same(PAD_BUTTON3, PlatInputButton(3)) && Same(PAD_BUTTON4, PlatInputButton(4)));

PadInput MakePadInput() {
  PadInput pad;
  // Each library bit maps to the same game bit, so ApplyPadWord passes the word through unchanged
  // until a mask is altered; the unsigned shift lets bit 31 become the sign bit.
  for (int i = 0; i < 32; ++i) pad.keyMask[i] = static_cast<int32_t>(1u << i);
  return pad;
}

void ApplyPadWord(PadInput& pad, int32_t raw) {
  uint32_t left = static_cast<uint32_t>(raw);
  int32_t bits = 0;
  // Stops once no set bits remain above i, so a word of 0b101 takes three passes and never more
  // than 32.
  for (int i = 0; left != 0; ++i, left >>= 1) {
    if (left & 1u) bits |= pad.keyMask[i];
  }
  // With previous 0b0101 and bits 0b0110, pressed is 0b0010: only the newly held bit.
  pad.pressed = bits & ~pad.previous;
  pad.previous = bits;
  pad.now = bits;
}

void UpdatePadInput(PadInput& pad) { ApplyPadWord(pad, PlatReadPad(PLAT_READ_PAD_AND_KEYBOARD)); }
