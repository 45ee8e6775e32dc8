// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board_picture.h"
#include "rules/settling.h"
#include "random_board.h"
#include "settle_reference.h"

namespace {

// The counts of successive calls, up to and including the first 0.
std::vector<int32_t> SettleCounts(Board& board) {
  std::vector<int32_t> counts;
  // The cap of 100 calls stops a board that never settles from looping forever; the list then has
  // 100 entries and matches no expected list.
  for (int32_t i = 0; i < 100; ++i) {
    counts.push_back(DropStep(board));
    if (counts.back() == 0) break;
  }
  return counts;
}

std::vector<int32_t> Repeat(std::vector<int32_t> counts, int32_t value, int32_t times) {
  counts.insert(counts.end(), times, value);
  return counts;
}

TEST(DropStep, ASettledBoardReturns0AndStaysAsItIs) {
  Board board = BoardFromPicture({"0........", "12..3...4", "123453210"});
  const std::string before = BoardPicture(board);
  EXPECT_EQ(DropStep(board), 0);
  EXPECT_EQ(BoardPicture(board), before);
}

TEST(DropStep, OneBlockOverThreeGaps) {
  Board board = BoardFromPicture({"...2.....", ".........", ".........", ".........", "...0....."});
  EXPECT_EQ(DropStep(board), 1);
  EXPECT_EQ(BoardPicture(board), Picture({"...2.....", "...0....."}));
  EXPECT_EQ(board.cells[4][17].fallY, 14 * 32);  // drawn from its old row
  // Each later call lowers the drawn height by 16, half a 32-pixel row. The call that reaches 17 *
  // 32 sets fallY to -1, the resting value, and still counts, so six calls return 1 and the
  // seventh returns 0.
  const int32_t fallY[] = {14 * 32 + 16, 15 * 32, 15 * 32 + 16, 16 * 32, 16 * 32 + 16, -1};
  for (int32_t expected : fallY) {
    EXPECT_EQ(DropStep(board), 1);
    EXPECT_EQ(board.cells[4][17].fallY, expected);
  }
  EXPECT_EQ(DropStep(board), 0);
}

TEST(DropStep, BlocksAtRows5And10And12) {
  Board board = BoardFromPicture({});
  board.cells[3][5] = {0, -1, 0};
  board.cells[3][10] = {1, -1, 0};
  board.cells[3][12] = {2, -1, 0};
  EXPECT_EQ(DropStep(board), 3);
  EXPECT_EQ(BoardPicture(board), Picture({"..0......", "..1......", "..2......"}));
  // Each moved block keeps its old row's height: 5 * 32, 10 * 32 and 12 * 32.
  EXPECT_EQ(board.cells[3][16].fallY, 160);
  EXPECT_EQ(board.cells[3][17].fallY, 320);
  EXPECT_EQ(board.cells[3][18].fallY, 384);
  std::vector<int32_t> rest = SettleCounts(board);
  // Each block needs (distance) / 16 calls: row 18 needs (576 - 384) / 16 = 12, row 17 needs (544
  // - 320) / 16 = 14, and row 16 needs (512 - 160) / 16 = 22. So three blocks move for 12 calls,
  // two for 2 more, and one for 8 more.
  EXPECT_EQ(rest, Repeat(Repeat(Repeat(Repeat({}, 3, 12), 2, 2), 1, 8), 0, 1));
}

TEST(DropStep, ColumnsPackInOrderAndClearMarks) {
  Board board = BoardFromPicture({
      "0.1......",
      "..2..4...",
      "1.......5",
      "..3.....a",
      "2...0....",
  });
  board.cells[1][18].marked = 1;  // a marked block that does not move keeps its mark
  // Eight blocks move: two in cells[1], three in cells[3], one in cells[6] and two in cells[9];
  // blocks already resting on what is below them are not counted.
  EXPECT_EQ(DropStep(board), 8);
  EXPECT_EQ(BoardPicture(board), Picture({
                                     "0.1......",
                                     "1.2.....5",
                                     "c.3.04..0",
                                 }));
  EXPECT_EQ(board.cells[9][18].fallY, 17 * 32);  // the marked block, moved and unmarked
  EXPECT_EQ(board.cells[9][17].fallY, 16 * 32);
  EXPECT_EQ(board.cells[5][18].fallY, -1);
}

TEST(DropStep, BlocksInTheHiddenRowsFallToo) {
  Board board = BoardFromPicture({});
  board.cells[1][0] = {4, -1, 0};
  // Row 0 is above the picture's rows but still falls: in one call it lands on row 18 and draws
  // from height 0.
  EXPECT_EQ(DropStep(board), 1);
  EXPECT_EQ(board.cells[1][0].color, CELL_EMPTY);
  EXPECT_EQ(board.cells[1][18].color, 4);
  EXPECT_EQ(board.cells[1][18].fallY, 0);
  EXPECT_EQ(SettleCounts(board).size(), 37u);  // 18 rows, two calls each, then 0
}

// The two-cursor DropStep against the literal search on random boards,
// stale fields on empty cells and blocks still falling included.
TEST(DropStep, AgreesWithTheSearchOnRandomBoards) {
  // The fixed seed makes any failing board reproducible from its index.
  std::mt19937 rng(0xfa11);
  for (int32_t i = 0; i < 20000; ++i) {
    const Board start = RandomBoard(rng);
    Board fast = start, literal = start;
    for (int32_t call = 0; call < 80; ++call) {
      const int32_t fastCount = DropStep(fast);
      // Both counts are compared before the board is checked, and the starting board is printed so
      // the failing case can be rebuilt.
      ASSERT_EQ(fastCount, DropStepBySearch(literal)) << "board " << i << ", call " << call << "\n" << DescribeCells(start);
      ASSERT_TRUE(SameCells(fast, literal)) << "board " << i << ", call " << call << "\n" << DescribeCells(start);
      if (fastCount == 0) break;
    }
  }
}

}  // namespace
