// SPDX-License-Identifier: MIT
#include "match_reference.h"

namespace {

// Offsets (dc1, dr1, dc2, dr2) of the two partners, in the order they are tried.
constexpr int32_t LINE_TESTS[12][4] = {
    {-1, 0, -2, 0},  {-1, -1, -2, -2}, {0, -1, 0, -2}, {1, -1, 2, -2},  // far ends looking back
    {1, 0, 2, 0},    {1, 1, 2, 2},     {0, 1, 0, 2},   {-1, 1, -2, 2},  // near ends looking on
    {-1, 0, 1, 0},   {-1, -1, 1, 1},   {0, -1, 0, 1},  {1, -1, -1, 1},  // middles
};
constexpr int32_t NEIGHBOURS[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

bool Inside(int32_t c, int32_t r) { return c >= 0 && c < BOARD_COLUMNS && r >= 0 && r < BOARD_ROWS; }

bool Holds(const Board& board, int32_t c, int32_t r, int32_t k) { return Inside(c, r) && board.cells[c][r].color == k; }

bool IsCandidate(const Cell& cell) { return cell.color >= 0 && cell.marked != 1; }

bool InLine(const Board& board, int32_t c, int32_t r, int32_t k) {
  for (const auto& t : LINE_TESTS) {
    if (Holds(board, c + t[0], r + t[1], k) && Holds(board, c + t[2], r + t[3], k)) return true;
  }
  return false;
}

bool NextToMarked(const Board& board, int32_t c, int32_t r, int32_t k) {
  for (const auto& n : NEIGHBOURS) {
    if (Holds(board, c + n[0], r + n[1], k) && board.cells[c + n[0]][r + n[1]].marked != 0) return true;
  }
  return false;
}

// One scan in grid order; marks the first candidate the rule holds for.
template <typename Rule>
bool MarkFirst(Board& board, Rule rule) {
  for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
    for (int32_t r = 0; r < BOARD_ROWS; ++r) {
      Cell& cell = board.cells[c][r];
      if (IsCandidate(cell) && rule(board, c, r, cell.color)) {
        cell.marked = 1;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int32_t FindMatchesByRescan(Board& board) {
  int32_t count = 0;
  while (MarkFirst(board, InLine)) ++count;
  while (MarkFirst(board, NextToMarked)) ++count;
  return count;
}
