// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "board_picture.h"
#include "rules/board.h"

namespace {

TEST(ResetBoard, EmptiesAFullWellAndWallsItIn) {
  Board board;
  for (auto& column : board.cells) {
    // Colour 3, fallY 96 and marked 1 are put in every cell, so ResetBoard must overwrite all of
    // them, walls included.
    for (Cell& cell : column) cell = {3, 96, 1};  // whatever the last game left
  }
  ResetBoard(board);
  int32_t empty = 0, walls = 0;
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
    for (int32_t r = 0; r < BOARD_ROWS; ++r) {
      const Cell& cell = board.cells[c][r];
      if (InPlayfield(c, r)) {
        EXPECT_EQ(cell.color, CELL_EMPTY) << c << "," << r;
        EXPECT_EQ(cell.fallY, -1) << c << "," << r;
        ++empty;
      } else {
        EXPECT_EQ(cell.color, CELL_WALL) << c << "," << r;
        ++walls;
      }
    }
  }
  // 171 is the playfield of 9 columns and 19 rows; the other 49 cells are walls.
  EXPECT_EQ(empty, 171);
  EXPECT_EQ(walls, 49);
  EXPECT_EQ(board.cells[SPAWN_COLUMN][SPAWN_ROW].color, CELL_EMPTY);
}

TEST(ClearMarkedCells, EmptiesMarkedCellsOnlyAndKeepsTheirFields) {
  Board board = BoardFromPicture({
      "a........",
      "01b......",
      "ccc2....f",
  });
  // The marked cell at column 3, row 17 gets fallY 64, to show that clearing changes only its
  // colour.
  board.cells[3][17].fallY = 64;
  ClearMarkedCells(board);
  EXPECT_EQ(BoardPicture(board), Picture({
                                     ".........",
                                     "01.......",
                                     "...2.....",
                                 }));
  EXPECT_EQ(board.cells[3][17].marked, 1);
  EXPECT_EQ(board.cells[3][17].fallY, 64);
  EXPECT_EQ(board.cells[0][18].color, CELL_WALL);
}

TEST(BoardRowText, WritesEmptyBlocksAndMarkedBlocks) {
  // 'a' and 'f' come back as letters, because a marked block prints as 'a' plus its colour.
  Board board = BoardFromPicture({".0123a5f."});
  EXPECT_EQ(BoardRowText(board, 18), ".0123a5f.");
  board.cells[6][18].marked = 0;  // the 'a'
  board.cells[5][18].marked = 1;
  // Column 5's colour 3, now marked, prints as 'd', and column 6's 'a', now unmarked, prints as 0.
  EXPECT_EQ(BoardRowText(board, 18), ".012d05f.");
  EXPECT_EQ(BoardRowText(board, 0), ".........");
  // Rows outside 0 to 18 print '?' in every column.
  EXPECT_EQ(BoardRowText(board, 19), "?????????");  // the floor
  EXPECT_EQ(BoardRowText(board, -1), "?????????");
}

}  // namespace
