// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "shell/pad_input.h"

namespace {

// Raw words of successive updates and the (now, pressed) each must give.
struct PadStep {
  int32_t raw, now, pressed;
};

// Feeds the raw words to one PadInput in order and checks now and pressed after each update.
void RunSteps(const std::vector<PadStep>& steps) {
  PadInput pad = MakePadInput();
  for (size_t i = 0; i < steps.size(); ++i) {
    ApplyPadWord(pad, steps[i].raw);
    EXPECT_EQ(pad.now, steps[i].now) << "update " << i;
    EXPECT_EQ(pad.pressed, steps[i].pressed) << "update " << i;
  }
}

TEST(PadInput, CreatedWithIdentityMaskAndAllPrevious) {
  const PadInput pad = MakePadInput();
  EXPECT_EQ(pad.now, 0);
  EXPECT_EQ(pad.pressed, 0);
  // previous starts at -1, with every bit set, so no bit counts as newly pressed on the first
  // update; keyMask maps bit i to bit i.
  EXPECT_EQ(pad.previous, -1);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(pad.keyMask[i], static_cast<int32_t>(1u << i));
}

TEST(PadInput, FirstUpdateReportsNothingPressed) {
  // 0x11 held from the start gives pressed 0, and 0x10 is reported pressed only after a release to
  // 0.
  RunSteps({{0x10 | 0x01, 0x11, 0}, {0x10, 0x10, 0}, {0, 0, 0}, {0x10, 0x10, 0x10}});
}

TEST(PadInput, HeldKeyIsPressedOnceOnly) {
  RunSteps({{0, 0, 0}, {0x04, 0x04, 0x04}, {0x04, 0x04, 0}, {0x04, 0x04, 0}, {0, 0, 0}, {0x04, 0x04, 0x04}});
}

TEST(PadInput, TopBitAndUpDownTogether) {
  // The sign bit and both bits of 0x09 pass into now unchanged, and after an update of 0 all of
  // them show as pressed.
  RunSteps({{0, 0, 0}, {INT32_MIN | 0x09, INT32_MIN | 0x09, INT32_MIN | 0x09}});
}

}  // namespace
