// SPDX-License-Identifier: MIT
#include "board_picture.h"

#include <gtest/gtest.h>

Board BoardFromPicture(const std::vector<std::string>& rows) {
  // The reset comes first so that the walls and every row the picture does not cover are in place.
  Board board{};
  ResetBoard(board);
  PutPictureRows(board, rows);
  return board;
}

void PutPictureRows(Board& board, const std::vector<std::string>& rows) {
  if (rows.size() > BOARD_LAST_ROW + 1) {
    ADD_FAILURE() << "a picture has at most 19 rows, not " << rows.size();
    return;
  }
  // The last string lands on row 18, so three rows give first = 16.
  const int32_t first = BOARD_LAST_ROW + 1 - static_cast<int32_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& text = rows[i];
    // Columns 1 to 9 map to characters 0 to 8, so every row must be exactly 9 characters long.
    if (text.size() != BOARD_LAST_COLUMN) {
      ADD_FAILURE() << "picture row \"" << text << "\" is not 9 characters";
      continue;
    }
    for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
      Cell& cell = board.cells[c][first + static_cast<int32_t>(i)];
      const char ch = text[c - BOARD_FIRST_COLUMN];
      // Every written cell, even a '.', gets fallY -1 and marked 0 before its colour is set.
      cell.fallY = -1;
      cell.marked = 0;
      if (ch == '.') {
        cell.color = CELL_EMPTY;
      } else if (ch >= '0' && ch <= '5') {
        cell.color = ch - '0';
      } else if (ch >= 'a' && ch <= 'f') {
        cell.color = ch - 'a';
        cell.marked = 1;
      } else {
        ADD_FAILURE() << "picture row \"" << text << "\" holds '" << ch << "'";
      }
    }
  }
}

std::string BoardPicture(const Board& board) {
  std::string text;
  for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) text += BoardRowText(board, r) + "\n";
  return text;
}

// Passing the rows through a board gives the text BoardRowText prints, so expected and actual
// pictures are compared in the same form.
std::string Picture(const std::vector<std::string>& rows) { return BoardPicture(BoardFromPicture(rows)); }
