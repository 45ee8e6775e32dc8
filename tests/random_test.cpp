// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "rules/random.h"

namespace {

// A state before one step, and the value that step must return.
struct StepCase {
  RandState before;
  int32_t result;
};

// After each step x, y and z take the old y, z and w, and w takes the returned value.
TEST(RandNext, StepsWithArithmeticShifts) {
  const StepCase cases[] = {
      {{1, 2, 3, 4}, 2061},
      {{0, 0, 0, INT32_MIN}, 2147479552},  // a logical shift would go negative
      {{INT32_MIN, 0, 0, 0}, 2139095040},
  };
  for (const StepCase& c : cases) {
    Rand = c.before;
    EXPECT_EQ(RandNext(), c.result);
    EXPECT_EQ(Rand.x, c.before.y);
    EXPECT_EQ(Rand.y, c.before.z);
    EXPECT_EQ(Rand.z, c.before.w);
    EXPECT_EQ(Rand.w, c.result);
  }
}

TEST(RandSeedFrom, SeedOneGivesKnownWordsAndResults) {
  // Seed 1 must give these four words and then these five results in order.
  RandSeedFrom(1);
  EXPECT_EQ(Rand.x, 0x6C078965);
  EXPECT_EQ(Rand.y, static_cast<int32_t>(0x993BB875u));
  EXPECT_EQ(Rand.z, 0x2E869CD9);
  EXPECT_EQ(Rand.w, 0x3AFB02A0);
  for (int32_t expected : {1793583163, 777719042, 874593348, 690869858, 2094941516}) {
    EXPECT_EQ(RandNext(), expected);
  }
}

// Seeds 0 and -1 lead to the same first word, 0.
TEST(RandSeedFrom, ZeroAndMinusOneBothStartAtZero) {
  RandSeedFrom(0);
  EXPECT_EQ(Rand.x, 0);
  RandSeedFrom(-1);
  EXPECT_EQ(Rand.x, 0);
}

// Seven seeds across the whole int32 range, 20000 steps each, and no result below 0.
TEST(RandNext, NeverNegativeFromAnySeed) {
  for (int32_t s : {INT32_MIN, -123456789, -1, 0, 1, 987654321, INT32_MAX}) {
    RandSeedFrom(s);
    for (int i = 0; i < 20000; ++i) ASSERT_GE(RandNext(), 0) << "seed " << s << " step " << i;
  }
}

}  // namespace
