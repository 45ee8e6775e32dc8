#include "shell/pad_input.h"

#include "platform/platform.h"

PadInput MakePadInput() {
  PadInput pad;
  for (int i = 0; i < 32; ++i) pad.keyMask[i] = static_cast<int32_t>(1u << i);
  return pad;
}

void ApplyPadWord(PadInput& pad, int32_t raw) {
  uint32_t left = static_cast<uint32_t>(raw);
  int32_t bits = 0;
  for (int i = 0; left != 0; ++i, left >>= 1) {
    if (left & 1u) bits |= pad.keyMask[i];
  }
  pad.pressed = bits & ~pad.previous;
  pad.previous = bits;
  pad.now = bits;
}

void UpdatePadInput(PadInput& pad) { ApplyPadWord(pad, PlatReadPad(PAD_READ_SELECTOR)); }
