// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board_picture.h"
#include "match_reference.h"
#include "rules/matching.h"
#include "random_board.h"

namespace {

// One picture before and after FindMatches, with the count it must return. Digits are blocks of
// that colour, letters are the same colours marked ('a' for 0, 'b' for 1), and dots are empty
// cells.
struct MatchCase {
  const char* what;
  std::vector<std::string> before, after;
  // Only blocks that the call newly marks are counted. In "marked blocks are partners but not
  // counted", "..a00" becomes "..aaa" and the count is 2, because the marked a still serves as a
  // partner in the line of three.
  int32_t count;
};

// Worked case: "a chain of four more" holds 4+1+4+3 = 12 zeros, all joined through lines, so all
// 12 are marked. "diagonal touch stays" shows that spreading reaches only the four side
// neighbours, never a diagonal one.
const MatchCase MATCH_CASES[] = {
    {"empty well", {}, {}, 0},
    {"no line anywhere", {"0.1.2....", "01.12..3.", "20210.33."}, {"0.1.2....", "01.12..3.", "20210.33."}, 0},
    {"three across", {"..000...."}, {"..aaa...."}, 3},
    {"three down", {"..1......", "..1......", "..1......"}, {"..b......", "..b......", "..b......"}, 3},
    {"three on the falling diagonal", {"2........", ".2.......", "..2......"}, {"c........", ".c.......", "..c......"}, 3},
    {"three on the rising diagonal", {"......3..", ".....3...", "....3...."}, {"......d..", ".....d...", "....d...."}, 3},
    {"five in a row", {"..44444.."}, {"..eeeee.."}, 5},
    {"nine across, wall to wall", {"555555555"}, {"fffffffff"}, 9},
    {"two with a gap", {"..0.0...."}, {"..0.0...."}, 0},
    {"L shape", {"..0......", "..00....."}, {"..0......", "..00....."}, 0},
    {"crossing lines share the middle", {"...1.....", "..111....", "...1....."}, {"...b.....", "..bbb....", "...b....."}, 5},
    {"diagonals crossing", {"2.2......", ".2.......", "2.2......"}, {"c.c......", ".c.......", "c.c......"}, 5},
    {"a fourth block above", {"...0.....", "..000...."}, {"...a.....", "..aaa...."}, 4},
    {"a fourth below", {"..000....", "..0......"}, {"..aaa....", "..a......"}, 4},
    {"a fourth beside a column", {"1........", "11.......", "1........"}, {"b........", "bb.......", "b........"}, 4},
    {"a chain of four more", {".0000....", ".0.......", ".0.000...", ".000....."}, {".aaaa....", ".a.......", ".a.aaa...", ".aaa....."}, 12},
    {"diagonal touch stays", {".....0...", "..000...."}, {".....0...", "..aaa...."}, 3},
    {"diagonal touch of a diagonal line stays", {"0.0......", ".0.......", "..0......"}, {"a.0......", ".a.......", "..a......"}, 3},
    {"another colour touching stays", {"..1......", "..000....", "..1......"}, {"..1......", "..aaa....", "..1......"}, 3},
    {"two colours, two lines", {"111......", "000......"}, {"bbb......", "aaa......"}, 6},
    {"against the walls and floor", {"0.......1", "0.......1", "0.......1"}, {"a.......b", "a.......b", "a.......b"}, 6},
    {"runs of two against the wall and floor", {"........0", ".......00"}, {"........0", ".......00"}, 0},
    {"mixed colours in a line", {"..010....", "..101...."}, {"..010....", "..101...."}, 0},
    {"a block marked before spreads but is not counted", {"..a0....."}, {"..aa....."}, 1},
    {"marked blocks are partners but not counted", {"..a00...."}, {"..aaa...."}, 2},
};

TEST(FindMatches, MarksLinesAndTheirSameColouredNeighbours) {
  // Each case runs twice from the same picture. The fast FindMatches and the rescan reference must
  // both give the table's count, and the two resulting boards must agree.
  for (const MatchCase& c : MATCH_CASES) {
    Board board = BoardFromPicture(c.before);
    EXPECT_EQ(FindMatches(board), c.count) << c.what;
    EXPECT_EQ(BoardPicture(board), Picture(c.after)) << c.what;
    // The reference reads the rule literally; the table must hold for it too.
    Board reference = BoardFromPicture(c.before);
    EXPECT_EQ(FindMatchesByRescan(reference), c.count) << c.what;
    EXPECT_TRUE(SameCells(board, reference)) << c.what;
  }
}

// Picture rows cover the bottom of the well only; these need the top.
TEST(FindMatches, HiddenRowsMatchLikeAnyOther) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> blocks;  // (column, row), colour 3
    int32_t count;
  };
  const Case cases[] = {
      {"three across in row 0", {{1, 0}, {2, 0}, {3, 0}}, 3},
      {"three down from row 0", {{9, 0}, {9, 1}, {9, 2}}, 3},
      {"down across the edge of the well", {{5, 2}, {5, 3}, {5, 4}}, 3},
      {"rising diagonal up to row 0", {{7, 2}, {8, 1}, {9, 0}}, 3},
      {"corner pair in the top rows", {{1, 0}, {2, 1}}, 0},
      {"two down from row 0", {{4, 0}, {4, 1}}, 0},
  };
  for (const Case& c : cases) {
    Board board = BoardFromPicture({});
    // Blocks are written straight into the cells with colour 3, because pictures cannot reach
    // these rows.
    for (auto [column, row] : c.blocks) board.cells[column][row] = {3, -1, 0};
    EXPECT_EQ(FindMatches(board), c.count) << c.what;
    // In the cases that match, every listed block belongs to the line, so each block is marked
    // exactly when the count is positive; the pair cases leave every block unmarked.
    for (auto [column, row] : c.blocks) EXPECT_EQ(board.cells[column][row].marked, c.count > 0 ? 1 : 0) << c.what;
  }
}

TEST(FindMatches, WallsAndFloorAreNeverMarkedAndASecondCallFindsNothing) {
  // 27 is three full rows of nine. The walls in columns 0 and 10 and the floor in row 19 border
  // these blocks, yet they must stay unmarked.
  Board board = BoardFromPicture({"000000000", "000000000", "000000000"});
  EXPECT_EQ(FindMatches(board), 27);
  for (int32_t r = 0; r < BOARD_ROWS; ++r) {
    EXPECT_EQ(board.cells[0][r].marked, 0);
    EXPECT_EQ(board.cells[10][r].marked, 0);
  }
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) EXPECT_EQ(board.cells[c][19].marked, 0);
  // Every block is now marked, so a second call finds no candidate left: it returns 0 and leaves
  // the picture exactly as it was.
  const std::string after = BoardPicture(board);
  EXPECT_EQ(FindMatches(board), 0);
  EXPECT_EQ(BoardPicture(board), after);
}

// The fast search against the literal rescan on random boards, crowded ones,
// few-coloured ones and ones with marks left on blocks and empty cells.
TEST(FindMatches, AgreesWithTheRescanOnRandomBoards) {
  // A fixed seed makes the 100000 boards the same on every run, so a failing board can be rebuilt.
  // ASSERT stops at the first disagreement and prints that board's starting cells.
  std::mt19937 rng(0x5eed);
  constexpr int32_t BOARDS = 100000;
  int32_t withMatches = 0;
  for (int32_t i = 0; i < BOARDS; ++i) {
    const Board start = RandomBoard(rng);
    // Both searches start from their own copy of the same board, because each one marks the board
    // it is given.
    Board fast = start, literal = start;
    const int32_t fastCount = FindMatches(fast);
    const int32_t literalCount = FindMatchesByRescan(literal);
    ASSERT_EQ(fastCount, literalCount) << "board " << i << "\n" << DescribeCells(start);
    ASSERT_TRUE(SameCells(fast, literal)) << "board " << i << "\n" << DescribeCells(start);
    if (fastCount > 0) ++withMatches;
  }
  // The boards must exercise both outcomes.
  EXPECT_GT(withMatches, BOARDS / 4);
  EXPECT_LT(withMatches, BOARDS);
}

}  // namespace
