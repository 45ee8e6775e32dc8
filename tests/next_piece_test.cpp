// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "rules/next_piece.h"
#include "rules/random.h"

namespace {

// One seeded draw: the piece it must give (nextTail -1 means a pair) and the number of generator
// steps it must consume.
struct DrawCase {
  const char* what;
  int32_t seed;
  NextPiece piece;
  int32_t steps;  // generator steps the draw must use
};

// Seeds picked for what their first steps hold. With seed 1 the steps are
// 1793583163 (% 6 = 1), 777719042 (% 6 = 2), 874593348 (& 7 = 4: a pair).
const DrawCase DRAW_CASES[] = {
    {"pair", 1, {1, 2, -1}, 3},
    {"pair of one colour is kept", 11, {0, 0, -1}, 3},
    {"triple with two equal colours", 2, {2, 5, 2}, 4},
    {"triple of three colours", 43, {5, 2, 0}, 4},
    {"one-colour triple thrown away, then a pair", 859, {4, 5, -1}, 4 + 3},
    {"one-colour triple thrown away, then a triple", 4994, {4, 5, 1}, 4 + 4},
    {"two one-colour triples thrown away, then a pair", 62555, {4, 1, -1}, 4 + 4 + 3},
};

TEST(DrawNextPiece, GivesThePieceAndUsesExactlyItsSteps) {
  for (const DrawCase& c : DRAW_CASES) {
    RandSeedFrom(c.seed);
    const RandState start = Rand;
    // The fields start at -5, a value no draw gives, so any field the draw leaves unwritten fails
    // the checks below.
    NextPiece next{-5, -5, -5};
    DrawNextPiece(next);
    EXPECT_EQ(next.nextArm, c.piece.nextArm) << c.what;
    EXPECT_EQ(next.nextPivot, c.piece.nextPivot) << c.what;
    EXPECT_EQ(next.nextTail, c.piece.nextTail) << c.what;

    const RandState after = Rand;
    // Replaying exactly c.steps steps from the saved start must reach the state the draw left.
    // Each one-colour triple thrown away costs its 4 steps before the next piece, so seed 62555
    // uses 4 + 4 + 3 = 11.
    Rand = start;
    for (int32_t i = 0; i < c.steps; ++i) RandNext();
    EXPECT_EQ(after.x, Rand.x) << c.what;
    EXPECT_EQ(after.y, Rand.y) << c.what;
    EXPECT_EQ(after.z, Rand.z) << c.what;
    EXPECT_EQ(after.w, Rand.w) << c.what;
  }
}

TEST(DrawNextPiece, SameStateGivesSamePieceAndSameState) {
  RandSeedFrom(20240601);
  // For 1000 successive states, restoring Rand and drawing again must repeat both the piece and
  // the generator words checked, so a replayed run draws the same pieces.
  for (int32_t i = 0; i < 1000; ++i) {
    const RandState start = Rand;
    NextPiece first{}, second{};
    DrawNextPiece(first);
    const RandState after = Rand;
    Rand = start;
    DrawNextPiece(second);
    ASSERT_EQ(first.nextArm, second.nextArm);
    ASSERT_EQ(first.nextPivot, second.nextPivot);
    ASSERT_EQ(first.nextTail, second.nextTail);
    ASSERT_EQ(Rand.w, after.w);
    ASSERT_EQ(Rand.x, after.x);
  }
}

TEST(DrawNextPiece, ColoursStayInRangeAndNoTripleIsOneColour) {
  RandSeedFrom(-7);
  int32_t triples = 0;
  // Arm and pivot must lie in 0..5 and the tail in -1..5. With 100000 draws, the bounds below come
  // to more than 10000 and fewer than 14285 triples, around the 12500 that one in eight gives.
  const int32_t draws = 100000;
  for (int32_t i = 0; i < draws; ++i) {
    NextPiece next{};
    DrawNextPiece(next);
    ASSERT_GE(next.nextArm, 0);
    ASSERT_LE(next.nextArm, 5);
    ASSERT_GE(next.nextPivot, 0);
    ASSERT_LE(next.nextPivot, 5);
    ASSERT_GE(next.nextTail, -1);
    ASSERT_LE(next.nextTail, 5);
    if (next.nextTail >= 0) {
      ++triples;
      ASSERT_FALSE(next.nextArm == next.nextPivot && next.nextPivot == next.nextTail);
    }
  }
  // About one draw in eight is a triple, a little less after the redraws.
  EXPECT_GT(triples, draws / 10);
  EXPECT_LT(triples, draws / 7);
}

}  // namespace
