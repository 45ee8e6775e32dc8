// SPDX-License-Identifier: MIT
#include "soak/invariants.h"

namespace {

// Builds the " at (column, row)" suffix used in every cell error.
std::string At(int column, int row) { return " at (" + std::to_string(column) + ", " + std::to_string(row) + ")"; }

// A block is a colour in the range 0 to BOARD_COLORS - 1.
bool IsBlock(int32_t color) { return color >= 0 && color < BOARD_COLORS; }

}  // namespace

// Checks run in a fixed order and stop at the first problem found. Cells are visited column by
// column, so the reported cell is the first bad one in that order.
std::string CheckPuzzleFrame(const PuzzleScene& scene, const Board& board) {
  for (int c = 0; c < BOARD_COLUMNS; ++c) {
    for (int r = 0; r < BOARD_ROWS; ++r) {
      const Cell& cell = board.cells[c][r];
      // Every cell outside the playfield must stay CELL_WALL.
      if (!InPlayfield(c, r)) {
        if (cell.color != CELL_WALL) return "wall or floor broken" + At(c, r);
        continue;
      }
      if (cell.color != CELL_EMPTY && !IsBlock(cell.color)) return "bad colour " + std::to_string(cell.color) + At(c, r);
      if (scene.phase != PHASE_FALL && IsBlock(cell.color) && cell.fallY != -1) return "fallY outside settling" + At(c, r);
      if (scene.phase != PHASE_MATCH && IsBlock(cell.color) && cell.marked) return "a marked block outside the match" + At(c, r);
    }
  }
  const bool pieceActive = scene.phase == PHASE_CONTROL && scene.phaseTimer == 1;
  if (pieceActive) {
    // The stack has settled: no block hangs over a gap.
    for (int c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
      bool gapBelow = false;
      // The scan runs from BOARD_LAST_ROW toward row 0. Once any non-block is seen, every block
      // found later fails, so a column of block, empty, block fails at the last block.
      for (int r = BOARD_LAST_ROW; r >= 0; --r) {
        const bool block = IsBlock(board.cells[c][r].color);
        if (block && gapBelow) return "a block over a gap while a piece falls" + At(c, r);
        gapBelow = gapBelow || !block;
      }
    }
    const ActivePiece& p = scene.piece;
    if (p.column < BOARD_FIRST_COLUMN || p.column > BOARD_LAST_COLUMN) return "the piece left the well";
    BlockCell cells[3];
    // PieceCells fills at most the three entries of cells and returns how many it wrote.
    const int n = PieceCells(p.kind, p.orientation, p.column, p.row, cells);
    for (int i = 0; i < n; ++i) {
      if (!InPlayfield(cells[i].column, cells[i].row)) return "a piece block outside the well" + At(cells[i].column, cells[i].row);
      if (board.cells[cells[i].column][cells[i].row].color != CELL_EMPTY) {
        return "the piece overlaps a block" + At(cells[i].column, cells[i].row);
      }
    }
    if (p.subRow < 0 || p.subRow >= PIECE_SUBROWS) return "subRow out of range";
  }
  if (scene.score < 0) return "negative score";
  if (scene.chain < 0 || scene.maxChain < 0) return "negative chain";
  // An empty string means every check passed.
  return {};
}
