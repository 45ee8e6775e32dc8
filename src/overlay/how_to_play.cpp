// SPDX-License-Identifier: MIT
#include "overlay/how_to_play.h"

#include <cstdio>
#include <string>

#include "overlay/overlay_draw.h"
#include "platform/platform.h"
#include "shell/frame_layers.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t SOFT = 0xC0C8D8;     // the Japanese lines, beside the English
constexpr uint32_t HEADING = 0xFFE040;
constexpr uint32_t PANEL = 0x101828;
constexpr uint32_t CELL = 0x28324C;     // an empty cell of the small wells
// Block tiles are drawn 1:1, so a small well's cell is 32 px square and a 4-cell well is 128 px
// wide.
constexpr int BLOCK = 32;               // the game's block, drawn at its own size
// blocks holds this many handles; a colour index is taken modulo this count before it picks one.
constexpr int BLOCK_TILES = 8;
// Shown again at least this often (ms) while open, for a window system that
// lost what it showed.
constexpr int WAKE_MS = 250;

// A small well: rows top to bottom, one letter a cell: r g b y p c a block of
// that colour (red green blue yellow purple cyan), upper case one that stays,
// lower case one that vanishes (framed in white), '.' an empty cell.
void SmallWell(int x, int y, const char* const* rows, int rowCount, const int32_t* blocks) {
  // A letter's place in this string is its tile index: r is blocks[0], g blocks[1], up to c at
  // blocks[5].
  static const char COLOURS[] = "rgbypc";
  for (int r = 0; r < rowCount; ++r) {
    // Each row is a NUL-terminated string, so rows may differ in width; the empty cell is filled
    // before any block is drawn on it.
    for (int c = 0; rows[r][c]; ++c) {
      const int cx = x + c * BLOCK, cy = y + r * BLOCK;
      PlatFillRect(cx, cy, cx + BLOCK, cy + BLOCK, CELL);
      const char cell = rows[r][c];
      if (cell == '.') continue;
      const bool vanishes = cell >= 'a' && cell <= 'z';
      // Upper case is folded by offset, e.g. 'R' becomes 'r', so both cases look up the same tile.
      const char lower = vanishes ? cell : static_cast<char>(cell - 'A' + 'a');
      int colour = 0;
      while (COLOURS[colour] && COLOURS[colour] != lower) ++colour;
      // A letter not in COLOURS stops the search at the terminator, index 6, which still picks one
      // of the eight tiles.
      PlatDrawPicture(cx, cy, blocks[colour % BLOCK_TILES], 1);
      // A vanishing block gets a 2 px white frame drawn over its tile on all four sides.
      if (vanishes) {
        PlatFillRect(cx, cy, cx + BLOCK, cy + 2, WHITE);
        PlatFillRect(cx, cy + BLOCK - 2, cx + BLOCK, cy + BLOCK, WHITE);
        PlatFillRect(cx, cy, cx + 2, cy + BLOCK, WHITE);
        PlatFillRect(cx + BLOCK - 2, cy, cx + BLOCK, cy + BLOCK, WHITE);
      }
    }
  }
}

// The Japanese line sits 18 px under the English one; a null pointer draws the English alone.
void Line(int y, const char* english, const char* japanese) {
  PlatDrawText(40, y, english, WHITE, 0);
  if (japanese) PlatDrawText(40, y + 18, japanese, SOFT, 0);
}

void Caption(int x, int y, const char* text) { PlatDrawText(x, y, text, SOFT, 0); }

void GoalPage(const int32_t* blocks) {
  Line(52, "Pieces of two or three blocks fall into the well: move and turn them.",
       "２～３個のブロックのピースが落ちてきます。動かして回そう。");
  Line(88, "A piece locks after resting a moment on the stack.", "積まれたピースは少しすると固定されます。");
  Line(132, "Three or more of one colour in a line vanish: across, down or diagonally.",
       "同じ色が横・縦・斜めに３つ以上並ぶと消えます。");
  // In each example the lower-case cells are the line of three that vanishes, e.g. "rrr." in
  // ACROSS.
  static const char* const ACROSS[] = {"....", "....", "rrr.", "GB.Y"};
  static const char* const DOWN[] = {"..b.", "..b.", "..bG", "YRbR"};
  static const char* const FALLING[] = {"...y", "..yR", ".yBG", "GRBR"};
  static const char* const RISING[] = {"g...", "Rg..", "BRg.", "YBRg"};
  const char* const* wells[] = {ACROSS, DOWN, FALLING, RISING};
  const char* captions[] = {"across 横", "down 縦", "diagonal 斜め", "diagonal 斜め"};
  for (int i = 0; i < 4; ++i) {
    // Wells are 184 px apart, so each 128 px well leaves a 56 px gap; captions at y 302 sit just
    // under the wells, which end at 170 + 4 × 32 = 298.
    SmallWell(40 + i * 184, 170, wells[i], 4, blocks);
    Caption(40 + i * 184, 302, captions[i]);
  }
  Line(340, "Every block of that colour joined to the line vanishes with it.",
       "並んだブロックにつながる同じ色のブロックも一緒に消えます。");
  // AFTER is BEFORE with the four red cells emptied and the purple pair dropped one row into the
  // cell the red line left.
  static const char* const BEFORE[] = {".....", "..p..", ".rpB.", "rrrGB"};
  static const char* const AFTER[] = {".....", ".....", "..pB.", "..pGB"};
  SmallWell(40, 396, BEFORE, 4, blocks);
  PlatDrawText(222, 452, "→", WHITE, 0);
  SmallWell(256, 396, AFTER, 4, blocks);
  Caption(440, 420, "the red line and the red block");
  Caption(440, 438, "joined to it vanish; the blocks");
  Caption(440, 456, "above them fall.");
  Caption(440, 474, "赤の列とつながる赤が消え、");
  Caption(440, 492, "上のブロックが落ちます。");
}

void ChainPage(const int32_t* blocks) {
  Line(52, "When blocks fall into a new line, it vanishes too: a chain (連鎖).",
       "落ちたブロックがまた並ぶと、それも消えます。これが連鎖です。");
  // FIRST's three reds vanish at link 1 (3 × 100), the green on top falls beside the other two to
  // make SECOND's line at link 2 (3 × 200): 300 + 600 = 900.
  static const char* const FIRST[] = {"G...", "r...", "r...", "rGG."};
  static const char* const SECOND[] = {"....", "....", "....", "ggg."};
  static const char* const LAST[] = {"....", "....", "....", "...."};
  SmallWell(40, 100, FIRST, 4, blocks);
  PlatDrawText(184, 156, "→", WHITE, 0);
  SmallWell(212, 100, SECOND, 4, blocks);
  PlatDrawText(356, 156, "→", WHITE, 0);
  SmallWell(384, 100, LAST, 4, blocks);
  Caption(40, 232, "1st: 3 × 100");
  Caption(212, 232, "2nd: 3 × 200");
  Caption(384, 232, "900 points");
  Line(268, "Each block that vanishes scores 100 × its link in the chain: 100, 200, 300 ...",
       "消えたブロック１個につき 100 × 連鎖の段 の得点。");
  Line(322, "The game is over when a new piece has no room to appear at the top.",
       "新しいピースの出る場所（上の真ん中）がふさがるとゲームオーバー。");
  PlatDrawText(40, 382, "The panel beside the well  画面右の表示", HEADING, 0);
  PlatDrawText(56, 410, "最大連鎖数   the best chain of this game   このゲームの最大の連鎖", WHITE, 0);
  PlatDrawText(56, 432, "得点         the score                     得点", WHITE, 0);
  PlatDrawText(56, 454, "連鎖数       the chain now running         いまの連鎖", WHITE, 0);
  PlatDrawText(56, 476, "NEXT         the piece that comes next     次のピース", WHITE, 0);
  PlatDrawText(40, 510, "Every colour has its own symbol: the colours need not be told apart.", SOFT, 0);
}

void KeysPage(const int32_t* blocks, const HintKeys& keys) {
  // Left and right share one label separated by a space; down gets "(held)" because it works while
  // held.
  const std::string move = keys.left + " " + keys.right, down = keys.down + " (held)";
  // These pointers point into move, down and keys, which all outlive the loop that draws them.
  const char* const rows[][3] = {
      {move.c_str(), "move the piece", "左右に動かす"},
      {down.c_str(), "fall faster", "速く落とす"},
      {keys.clockwise.c_str(), "turn clockwise", "右回りに回す"},
      {keys.counter.c_str(), "turn counter-clockwise", "左回りに回す"},
      {"Esc or P", "pause; Q there ends the game", "ポーズ（Qでゲーム終了）"},
      {"M   - +", "sound on/off, volume", "音のオン・オフ、音量"},
      {"H   W", "this help, watch the best game", "遊び方、ベストゲームの再生"},
      {"K", "your own keys and buttons (title)", "キー・ボタンの設定（タイトル）"},
  };
  // Rows are 26 px apart from y 52, so the eight rows leave y at 260 and the joypad line at 264,
  // above the turn pictures at 300.
  int y = 52;
  for (const auto& row : rows) {
    PlatDrawText(40, y, row[0], HEADING, 0);
    PlatDrawText(144, y, row[1], WHITE, 0);
    PlatDrawText(400, y, row[2], SOFT, 0);
    y += 26;
  }
  const std::string pad = "A joypad: the stick moves, buttons " + keys.clockwiseButtons + " turn clockwise, " +
                          keys.counterButtons + " the other way.";
  PlatDrawText(40, y + 4, pad.c_str(), SOFT, 0);
  // One piece turned a quarter each time, about its lower block.
  static const char* const UP[] = {".p.", ".B.", "..."};
  // The B cell stays at the centre and p circles it: UP, RIGHT, DOWN_ are quarter turns clockwise,
  // and LEFT_ is UP turned counter-clockwise.
  static const char* const RIGHT[] = {"...", ".Bp", "..."};
  static const char* const DOWN_[] = {"...", ".B.", ".p."};
  static const char* const LEFT_[] = {"...", "pB.", "..."};
  const int top = 300;
  Caption(40, top, (keys.clockwise + ": clockwise  右回り").c_str());
  SmallWell(40, top + 24, UP, 3, blocks);
  PlatDrawText(148, top + 64, "→", WHITE, 0);
  SmallWell(172, top + 24, RIGHT, 3, blocks);
  PlatDrawText(280, top + 64, "→", WHITE, 0);
  SmallWell(304, top + 24, DOWN_, 3, blocks);
  Caption(440, top, (keys.counter + ": counter-clockwise  左回り").c_str());
  SmallWell(440, top + 24, UP, 3, blocks);
  PlatDrawText(548, top + 64, "→", WHITE, 0);
  SmallWell(572, top + 24, LEFT_, 3, blocks);
}

}  // namespace

void DrawHowToPlay(int page, const int32_t* blocks, const HintKeys& keys) {
  // The caller's draw state is saved here and restored at the end, so the blend and clip set below
  // do not leak into the game's drawing.
  const PlatDrawState saved = PlatGetDrawState();
  PlatSetClip(0, 0, 800, 600);
  // Opaque: the title's pictures under the text would make it hard to read.
  PlatSetBlendMode(PLAT_BLEND_NONE, 0);
  PlatFillRect(0, 0, 800, 600, PANEL);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  char heading[96];
  // Pages are shown 1-based: page 0 reads "1 / 3".
  std::snprintf(heading, sizeof heading, "HOW TO PLAY  遊び方   %d / %d", page + 1, HOW_TO_PLAY_PAGES);
  PlatDrawText(40, 16, heading, HEADING, 0);
  // Any page other than 0 or 1, negative ones included, draws the keys page.
  switch (page) {
    case 0: GoalPage(blocks); break;
    case 1: ChainPage(blocks); break;
    default: KeysPage(blocks, keys); break;
  }
  const char* footer = "← →: page ページ   Esc / H / Enter: close 閉じる";
  // Centred on x 400 with TextWidth, which counts 8 px for an ASCII byte and 16 px for each other
  // character.
  PlatDrawText(400 - TextWidth(footer) / 2, 568, footer, SOFT, 0);
  PlatSetDrawState(saved);
}

void ShowHowToPlay(const HintKeys& keys) {
  // Every handle starts at -1, so any that is not loaded has a known value when all eight are
  // released at the end.
  int32_t blocks[BLOCK_TILES];
  for (int32_t& b : blocks) b = -1;
  PlatLoadTiles("resource\\blocks.png", BLOCK_TILES, BLOCK_TILES, 1, BLOCK, BLOCK, blocks);
  // Sound stays paused while the screen is open and is resumed after the loop.
  PlatSetSoundPaused(true);
  // The title's last frame is kept and redrawn under the page on each pass, since no game frame
  // runs meanwhile.
  PlatKeepFrame();
  int page = 0;
  // held starts with the pad's current bits, so a direction already down when the screen opens is
  // not read as a press.
  int held = PlatReadViewerPad();
  for (;;) {
    PlatDrawKeptFrame();
    DrawHowToPlay(page, blocks, keys);
    if (PlatShowAndWait(WAKE_MS) < 0) break;  // closed: the frame end sees it next
    // This local shadows the HintKeys parameter for the rest of the loop body; the draw above
    // still uses the parameter.
    const uint32_t keys = PlatReadExtraKeys();
    RunLayersPausedKeys(keys);
    const int pad = PlatReadViewerPad();
    const int pressed = pad & ~held;
    held = pad;
    // A closing key wins over a page turn read in the same pass.
    if (keys & (PLAT_KEY_PAUSE | PLAT_KEY_HELP | PLAT_KEY_YES | PLAT_KEY_SPACE | PLAT_KEY_QUIT)) break;
    // Pages stop at either end rather than wrapping: right on page 2 and left on page 0 do
    // nothing.
    if ((pressed & PLAT_INPUT_RIGHT) && page + 1 < HOW_TO_PLAY_PAGES) ++page;
    if ((pressed & PLAT_INPUT_LEFT) && page > 0) --page;
  }
  // Drawing the kept frame once more removes the page before the title resumes.
  PlatDrawKeptFrame();
  PlatSetSoundPaused(false);
  int x = 0, y = 0;
  PlatTakeClick(&x, &y);  // a click on the screen is no click on the title's menu
  // All eight handles are released, including any still -1.
  for (int32_t b : blocks) PlatReleasePicture(b);
}
