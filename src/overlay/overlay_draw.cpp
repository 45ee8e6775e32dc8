// SPDX-License-Identifier: MIT
#include "overlay/overlay_draw.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t HINT_GREY = 0x808080;   // quiet on the white title
constexpr uint32_t RECORD_INK = 0x404040;
constexpr uint32_t RECORD_GOLD = 0xB07800;  // the best game's line
constexpr uint32_t NOTICE_YELLOW = 0xFFE040;
constexpr int LINE = 16;
// The table's lines sit a little closer, so that its headings and four games
// fit between the Exit picture and the window's bottom edge with room to spare.
constexpr int TABLE_LINE = 15;
constexpr int TITLE_RECORDS_SHOWN = 4;
// Below the Exit picture even while it rocks (its corners reach y 512).
constexpr int TITLE_RECORDS_Y = 514;
// The table's lines: rank, score, best chain, date, length; 40 characters,
// centred.
constexpr const char* TABLE_HEADINGS = "%3s %9s  %5s  %10s  %6s";
constexpr const char* TABLE_ROW = "%2d. %9s  %5d  %10s  %6s";
constexpr int TABLE_X = 400 - 40 * 8 / 2;

// Draws with full-strength alpha blending and no clip, then restores what the
// game had in force.
class OwnDrawState {
 public:
  OwnDrawState() : saved_(PlatGetDrawState()) {
    PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
    PlatSetClip(0, 0, 800, 600);
  }
  ~OwnDrawState() { PlatSetDrawState(saved_); }

 private:
  PlatDrawState saved_;
};

void Centred(int y, const char* text, uint32_t colour) {
  PlatDrawText(400 - TextWidth(text) / 2, y, text, colour, 0);
}

// Scores as the panel beside the well writes them: plain digits.
void Digits(int64_t value, char* out, size_t size) { std::snprintf(out, size, "%" PRId64, value); }

}  // namespace

int TextWidth(const char* utf8) {
  int width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if (*p < 0x80)
      width += 8;
    else if ((*p & 0xC0) != 0x80)
      width += 16;  // the first byte of a character beyond ASCII
  }
  return width;
}

void DrawTitleHints(bool bestRunKept, const HintKeys& keys) {
  OwnDrawState own;
  if (keys.touch) {
    // The page's buttons: ? at the top right, ‖ at the top left; no W there.
    Centred(8, "Tap an entry to choose   ?: how to play   ‖: pause in play", HINT_GREY);
    return;
  }
  const std::string line = "↑↓: choose   " + keys.start + ": start   H: how to play   " +
                           (keys.controlsScreen ? "K: controls   " : "") + "Esc/P: pause in play";
  Centred(8, line.c_str(), HINT_GREY);
  if (bestRunKept) Centred(26, "W: watch the best game", HINT_GREY);
}

void DrawTitleRecords(const RecordTable& table) {
  OwnDrawState own;
  char line[96];
  PlatDrawText(48, TITLE_RECORDS_Y, "記録 RECORDS", RECORD_INK, 0);
  std::snprintf(line, sizeof line, "best chain %d", table.bestChain);
  PlatDrawText(48, TITLE_RECORDS_Y + TABLE_LINE, line, RECORD_INK, 0);
  std::snprintf(line, sizeof line, TABLE_HEADINGS, "No.", "score", "chain", "date", "length");
  PlatDrawText(TABLE_X, TITLE_RECORDS_Y, line, HINT_GREY, 0);
  if (table.games.empty()) {
    PlatDrawText(TABLE_X, TITLE_RECORDS_Y + TABLE_LINE, "no games yet", HINT_GREY, 0);
    return;
  }
  for (int i = 0; i < TITLE_RECORDS_SHOWN && i < static_cast<int>(table.games.size()); ++i) {
    const GameRecord& game = table.games[i];
    char score[32], date[16] = "", length[16];
    Digits(game.score, score, sizeof score);
    const time_t when = static_cast<time_t>(game.date);
    struct tm local {};
    if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    const int seconds = game.frames / 60;
    std::snprintf(length, sizeof length, "%d:%02d", seconds / 60, seconds % 60);
    std::snprintf(line, sizeof line, TABLE_ROW, i + 1, score, game.maxChain, date, length);
    PlatDrawText(TABLE_X, TITLE_RECORDS_Y + TABLE_LINE * (i + 1), line, i == 0 ? RECORD_GOLD : RECORD_INK, 0);
  }
}

void DrawIdleHint(const HintKeys& keys) {
  OwnDrawState own;
  // On the bare background between the panel (down to y 180) and the logo
  // (from y 430), right of the well (which ends at x 428).
  const int x = 448, y = 280;
  if (keys.touch) {
    PlatDrawText(x, y, "◀ ▶: move   ▼: faster", WHITE, 0);
    PlatDrawText(x, y + LINE, "Z: turn clockwise", WHITE, 0);
    PlatDrawText(x, y + 2 * LINE, "X: turn counter-clockwise", WHITE, 0);
    PlatDrawText(x, y + 3 * LINE, "‖: pause", WHITE, 0);
    return;
  }
  // Two arrows read as one word; two letters need a space between them.
  const bool arrows = keys.left == "←" && keys.right == "→";
  const std::string move = keys.left + (arrows ? "" : " ") + keys.right + ": move   " + keys.down + ": faster";
  PlatDrawText(x, y, move.c_str(), WHITE, 0);
  PlatDrawText(x, y + LINE, (keys.clockwise + ": turn clockwise").c_str(), WHITE, 0);
  PlatDrawText(x, y + 2 * LINE, (keys.counter + ": turn counter-clockwise").c_str(), WHITE, 0);
  PlatDrawText(x, y + 3 * LINE, "Esc/P: pause", WHITE, 0);
}

void DrawNewRecordNotice(int rank, int64_t score) {
  OwnDrawState own;
  char line[64], digits[32];
  Digits(score, digits, sizeof digits);
  const int x = 448, y = 224;
  // Only the best game of all is a new record; the others have a place.
  if (rank == 0) {
    PlatDrawText(x, y, "NEW RECORD! 新記録", NOTICE_YELLOW, 0);
  } else {
    std::snprintf(line, sizeof line, "No. %d in your records", rank + 1);
    PlatDrawText(x, y, line, NOTICE_YELLOW, 0);
  }
  std::snprintf(line, sizeof line, "得点%9s", digits);
  PlatDrawText(x, y + LINE + 4, line, NOTICE_YELLOW, 0);
}

// "1:23", game time from frames at 60 a second.
std::string GameTime(int32_t frames) {
  char text[32];
  const int seconds = frames / 60;
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

void DrawWatchBanner(const WatchView& view) {
  OwnDrawState own;
  char line[160], score[32] = "";
  if (view.score >= 0) Digits(view.score, score, sizeof score);
  const std::string progress = view.score >= 0 ? GameTime(view.gameFrames) + "  " + score : std::string("title");
  if (view.held)
    std::snprintf(line, sizeof line, "REPLAY 再生  %s  HELD  Space: play  →: step  Q: quit", progress.c_str());
  else
    std::snprintf(line, sizeof line, "REPLAY 再生  %s  x%d  ←→: speed  Space: hold  Q: quit", progress.c_str(),
                  view.speed);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 160);
  PlatFillRect(0, 576, 800, 600, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  Centred(580, line, WHITE);
}

void DrawWatchEnd(const WatchView& view) {
  OwnDrawState own;
  char line[96], score[32] = "0";
  if (view.score >= 0) Digits(view.score, score, sizeof score);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 160);
  PlatFillRect(0, 0, 800, 600, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 224);
  PlatFillRect(200, 232, 600, 368, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  Centred(252, "END OF REPLAY  再生終了", WHITE);
  std::snprintf(line, sizeof line, "score %s   max chain %d   %s", score, view.maxChain, GameTime(view.gameFrames).c_str());
  Centred(292, line, NOTICE_YELLOW);
  Centred(332, "press any key", 0xC0C0C0);
}

void DrawVolumeBar(bool on, int volume) {
  OwnDrawState own;
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 176);
  PlatFillRect(12, 566, 208, 594, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  PlatDrawText(18, 572, on ? "VOL" : "OFF", WHITE, 0);
  for (int i = 0; i < 10; ++i) {
    const int x = 56 + i * 14;
    PlatFillRect(x, 573, x + 12, 587, on && i < volume ? WHITE : 0x505050);
  }
}

void DrawPauseScreen(bool asking, bool touch) {
  OwnDrawState own;
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 160);
  PlatFillRect(0, 0, 800, 600, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 224);
  PlatFillRect(200, 248, 600, 344, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  if (asking) {
    Centred(268, "End this game?  ゲームを終了?", NOTICE_YELLOW);
    Centred(308, touch ? "Z: yes ・ X: no" : "Y/Enter/Z: yes ・ N/Esc/X: no", 0xC0C0C0);
    return;
  }
  Centred(268, "PAUSE  ポーズ", WHITE);
  // The page's End game button asks and answers yes, as Q then Y would.
  Centred(308, touch ? "‖: resume ・ End game: to the title" : "Esc/P: resume ・ Q: end game", 0xC0C0C0);
}
