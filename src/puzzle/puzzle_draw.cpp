// SPDX-License-Identifier: MIT
#include "puzzle/puzzle_draw.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "rules/random.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t POPUP_COLOUR_MASK = 0xFFFFFF;
// Marked blocks show on the frames whose phaseTimer has this bit: 4..7,
// 12..15, ... so they vanish on the frame that finds them.
constexpr int32_t BLINK_BIT = 4;
constexpr int32_t HALF_WIDTH = 8;   // pixels of a half-width character
constexpr int32_t POPUP_TEXT_SIZE = 8;  // room for 7 characters; 5700 is the most a chain reaches

int32_t CellX(int32_t column) { return DRAW_CELL * column + DRAW_CELL_X0; }
int32_t CellY(int32_t row) { return DRAW_CELL * row + DRAW_CELL_Y0; }

int32_t Tile(const PuzzleScene& scene, int32_t color) { return scene.graphics[PUZZLE_SLOT_BLOCKS + color]; }

bool IsBlock(const Cell& cell) { return cell.color >= 0 && cell.color < BOARD_COLORS; }

void DrawGameOverWell(const PuzzleScene& scene, const Board& board) {
  PlatDrawPictureRotated(DRAW_GAME_OVER_X, DRAW_GAME_OVER_Y, 1.0, 0.0, scene.graphics[PUZZLE_SLOT_GAME_OVER], 1);
  const int32_t slide = DRAW_SLIDE_PIXELS * scene.phaseTimer;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      const Cell& cell = board.cells[c][r];
      if (IsBlock(cell) && cell.marked == 0) PlatDrawPicture(CellX(c), CellY(r) + slide, Tile(scene, cell.color), 1);
    }
  }
}

void DrawWellBlocks(const PuzzleScene& scene, const Board& board) {
  const bool blinkShown = (scene.phaseTimer & BLINK_BIT) != 0;
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      const Cell& cell = board.cells[c][r];
      if (!IsBlock(cell)) continue;
      int32_t y = CellY(r);
      if (cell.marked != 0) {
        // Outside the blink a marked cell is one already cleared, or about to be.
        if (scene.phase != PHASE_MATCH || !blinkShown) continue;
      } else if (scene.phase == PHASE_FALL && cell.fallY >= 0) {
        y = cell.fallY + DRAW_CELL_Y0;
      }
      PlatDrawPicture(CellX(c), y, Tile(scene, cell.color), 1);
    }
  }
}

void DrawChainPopups(const PuzzleScene& scene, const Board& board) {
  // The step is taken even when nothing is marked (the frame settling ends):
  // the run's sequence of pieces depends on it.
  const uint32_t colour = static_cast<uint32_t>(RandNext()) & POPUP_COLOUR_MASK;
  char text[POPUP_TEXT_SIZE];
  FormatNumber(text, sizeof text, "%d", scene.chain * PUZZLE_POINTS_PER_BLOCK);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Centres a text of `length` half-width characters on the 32-pixel cell.
  const int32_t offset = HALF_WIDTH / 2 * (DRAW_CELL / HALF_WIDTH - length);
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = BOARD_HIDDEN_ROWS; r <= BOARD_LAST_ROW; ++r) {
      const Cell& cell = board.cells[c][r];
      if (IsBlock(cell) && cell.marked != 0) {
        PlatDrawText(CellX(c) + offset, CellY(r) - scene.phaseTimer, text, colour, BLACK);
      }
    }
  }
}

void DrawActivePiece(const PuzzleScene& scene) {
  static constexpr int32_t DX[4] = {DRAW_CELL, 0, -DRAW_CELL, 0};
  static constexpr int32_t DY[4] = {0, DRAW_CELL, 0, -DRAW_CELL};
  const ActivePiece& piece = scene.piece;
  const int32_t dx = DX[piece.orientation & 3], dy = DY[piece.orientation & 3];
  const int32_t px = CellX(piece.column);
  const int32_t py = CellY(piece.row + PIECE_ROW_OFFSET) + piece.subRow;
  PlatDrawPicture(px + dx, py + dy, Tile(scene, piece.armColor), 1);
  PlatDrawPicture(px, py, Tile(scene, piece.pivotColor), 1);
  if (piece.tailColor >= 0) PlatDrawPicture(px - dx, py - dy, Tile(scene, piece.tailColor), 1);
}

void DrawPreview(const PuzzleScene& scene) {
  // The piece as it will spawn: arm above the pivot, tail below.
  const NextPiece& next = scene.next;
  PlatDrawPicture(DRAW_PREVIEW_X, DRAW_PREVIEW_Y, Tile(scene, next.nextArm), 1);
  PlatDrawPicture(DRAW_PREVIEW_X, DRAW_PREVIEW_Y + DRAW_CELL, Tile(scene, next.nextPivot), 1);
  if (next.nextTail >= 0) PlatDrawPicture(DRAW_PREVIEW_X, DRAW_PREVIEW_Y + 2 * DRAW_CELL, Tile(scene, next.nextTail), 1);
}

void DrawTexts(const PuzzleScene& scene) {
  // Each line is 104 pixels wide while its number fits the field, so the
  // three end one under the other at x 592.
  PlatDrawTextF(DRAW_TEXT_X, DRAW_TEXT_Y, WHITE, "最大連鎖数%3d", scene.maxChain);
  PlatDrawTextF(DRAW_TEXT_X, DRAW_TEXT_Y + 16, WHITE, "得点%9" PRId64, scene.score);
  if (scene.chain != 0) PlatDrawTextF(DRAW_TEXT_X, DRAW_TEXT_Y + 32, WHITE, "連鎖数%7d", scene.chain);
}

}  // namespace

void FormatNumber(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, size, format, args);
  va_end(args);
}

void DrawPuzzleFrame(const PuzzleScene& scene, const Board& board) {
  PlatDrawPicture(0, 0, scene.graphics[PUZZLE_SLOT_BACKGROUND], 0);
  PlatSetClip(DRAW_WELL_LEFT, DRAW_WELL_TOP, DRAW_WELL_RIGHT, DRAW_WELL_BOTTOM);
  if (scene.phase == PHASE_GAME_OVER) {
    // The picture lies under the blocks and shows through as they slide away.
    DrawGameOverWell(scene, board);
  } else {
    DrawWellBlocks(scene, board);
    if (scene.phase == PHASE_MATCH && scene.chain != 0) DrawChainPopups(scene, board);
    if (scene.phase == PHASE_CONTROL && scene.piece.column != 0) DrawActivePiece(scene);
  }
  PlatSetClip(0, 0, 800, 600);
  DrawPreview(scene);
  DrawTexts(scene);
  if (scene.phase == PHASE_GAME_OVER && scene.phaseTimer >= DRAW_FADE_FROM) {
    // 5 at the first fade frame, 255 (all black) at the last of the sequence.
    PlatSetBlendMode(PLAT_BLEND_ALPHA, 5 * scene.phaseTimer - 945);
    PlatFillRect(0, 0, 800, 600, BLACK);
    PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  }
}
