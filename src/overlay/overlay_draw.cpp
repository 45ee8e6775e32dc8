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
constexpr int TITLE_RECORDS_SHOWN = 5;
// Below the Exit picture even while it rocks (its corners reach y 512).
constexpr int TITLE_RECORDS_Y = 516;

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

// "12,345,600": scores read at a glance.
void Grouped(int64_t value, char* out, size_t size) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%" PRId64, value);
  std::string text;
  const int n = static_cast<int>(std::string(digits).size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  std::snprintf(out, size, "%s", text.c_str());
}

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

void DrawTitleHints(bool bestRunKept) {
  OwnDrawState own;
  Centred(8, "↑↓: choose   Z: start   H: how to play   Esc/P: pause in play", HINT_GREY);
  if (bestRunKept) Centred(26, "W: watch the best game", HINT_GREY);
}

void DrawTitleRecords(const RecordTable& table) {
  OwnDrawState own;
  char line[96];
  PlatDrawText(48, TITLE_RECORDS_Y, "記録 RECORDS", RECORD_INK, 0);
  std::snprintf(line, sizeof line, "best chain %d", table.bestChain);
  PlatDrawText(48, TITLE_RECORDS_Y + LINE, line, RECORD_INK, 0);
  if (table.games.empty()) {
    PlatDrawText(240, TITLE_RECORDS_Y, "no games yet", HINT_GREY, 0);
    return;
  }
  for (int i = 0; i < TITLE_RECORDS_SHOWN && i < static_cast<int>(table.games.size()); ++i) {
    const GameRecord& game = table.games[i];
    char score[32], date[16] = "";
    Grouped(game.score, score, sizeof score);
    const time_t when = static_cast<time_t>(game.date);
    struct tm local {};
    if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    const int seconds = game.frames / 60;
    std::snprintf(line, sizeof line, "%2d. %11s  chain %2d  %s  %3d:%02d", i + 1, score, game.maxChain, date,
                  seconds / 60, seconds % 60);
    PlatDrawText(224, TITLE_RECORDS_Y + LINE * i, line, i == 0 ? RECORD_GOLD : RECORD_INK, 0);
  }
}

void DrawIdleHint() {
  OwnDrawState own;
  // On the bare background between the panel (down to y 180) and the logo
  // (from y 430), right of the well (which ends at x 428).
  const int x = 448, y = 280;
  PlatDrawText(x, y, "←→: move   ↓: faster", WHITE, 0);
  PlatDrawText(x, y + LINE, "Z/C: turn clockwise", WHITE, 0);
  PlatDrawText(x, y + 2 * LINE, "X/A: turn counter-clockwise", WHITE, 0);
  PlatDrawText(x, y + 3 * LINE, "Esc/P: pause", WHITE, 0);
}

void DrawNewRecordNotice(int rank, int64_t score) {
  OwnDrawState own;
  char line[64], grouped[32];
  Grouped(score, grouped, sizeof grouped);
  const int x = 448, y = 224;
  PlatDrawText(x, y, rank == 0 ? "NEW RECORD! 新記録" : "NEW RECORD  記録入り", NOTICE_YELLOW, 0);
  std::snprintf(line, sizeof line, "No. %d  %s", rank + 1, grouped);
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
  if (view.score >= 0) Grouped(view.score, score, sizeof score);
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
  if (view.score >= 0) Grouped(view.score, score, sizeof score);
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

void DrawPauseScreen(bool asking) {
  OwnDrawState own;
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 160);
  PlatFillRect(0, 0, 800, 600, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 224);
  PlatFillRect(200, 248, 600, 344, BLACK);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  if (asking) {
    Centred(268, "End this game?  ゲームを終了?", NOTICE_YELLOW);
    Centred(308, "Y/Enter/Z: yes ・ N/Esc/X: no", 0xC0C0C0);
    return;
  }
  Centred(268, "PAUSE  ポーズ", WHITE);
  Centred(308, "Esc/P: resume ・ Q: end game", 0xC0C0C0);
}
