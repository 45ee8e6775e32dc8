// SPDX-License-Identifier: MIT
#include "overlay/controls_screen.h"

#include <vector>

#include "overlay/overlay_draw.h"
#include "platform/platform.h"
#include "rules/input_bits.h"
#include "shell/frame_layers.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t SOFT = 0xC0C8D8;  // the Japanese lines, beside the English
constexpr uint32_t HEADING = 0xFFE040;
constexpr uint32_t PANEL = 0x101828;
constexpr uint32_t CURSOR = 0x384870;
constexpr uint32_t EMPTY = 0x687088;
// Shown again at least this often (ms) while open, for a window system that
// lost what it showed.
constexpr int WAKE_MS = 250;

constexpr int ROW_Y = 92, ROW_HEIGHT = 42;
constexpr int COLUMN_X = 304, COLUMN_WIDTH = 120;

// Usage numbers of the keys the screen itself reads.
enum : int {
  KEY_K = 14, KEY_P = 19, KEY_Q = 20, KEY_ENTER = 40, KEY_ESC = 41, KEY_BACKSPACE = 42, KEY_SPACE = 44,
  KEY_PAUSE = 72, KEY_DELETE = 76, KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_UP = 82, KEY_KP_ENTER = 88,
};

constexpr int CHOOSE_BITS = PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4;

int ArrowBits(int key) {
  switch (key) {
    case KEY_RIGHT: return PAD_RIGHT;
    case KEY_LEFT: return PAD_LEFT;
    case KEY_DOWN: return PAD_DOWN;
    case KEY_UP: return PAD_UP;
  }
  return 0;
}

bool LeaveKey(int key) { return key == KEY_ESC || key == KEY_K || key == KEY_Q || key == KEY_P || key == KEY_PAUSE; }
bool ChooseKey(int key) { return key == KEY_ENTER || key == KEY_KP_ENTER || key == KEY_SPACE; }

std::string InputLabel(int kind, int input) {
  return kind == CONTROL_BUTTON ? "button " + std::to_string(input) : KeyLabel(input);
}

// The chosen place takes input (0: none), and the note says what moved.
void Bind(ControlsScreen& screen, int input) {
  const int kind = screen.column / CONTROL_SLOTS, slot = screen.column % CONTROL_SLOTS;
  const int old = screen.controls.input[kind][screen.row][slot];
  const BindMove move = BindControl(screen.controls, kind, screen.row, slot, input);
  const std::string action = ControlActionName(screen.row);
  if (input == 0) {
    screen.note = "cleared: " + action + " has one " + (kind == CONTROL_KEY ? "key" : "button") + " less";
    return;
  }
  screen.note = InputLabel(kind, input) + ": " + action;
  if (move.action < 0 && old && old != input) screen.note += " in place of " + InputLabel(kind, old);
  if (move.action < 0 || move.action == screen.row) return;
  screen.note += std::string(" (taken from ") + ControlActionName(move.action);
  screen.note += move.taken ? ", which gets " + InputLabel(kind, move.taken) + ")" : ", which has it no more)";
}

// The chosen place waits: an input of its kind fills it; Esc (or Start) leaves it as it was.
void Waiting(ControlsScreen& screen, const ControlsInput& input) {
  const bool wantsKey = screen.column / CONTROL_SLOTS == CONTROL_KEY;
  if (input.key == KEY_ESC || input.padBack) {
    screen.waiting = false;
    screen.note = "unchanged";
    return;
  }
  if (wantsKey && input.key) {
    const std::string name = KeyName(input.key);
    if (name.empty()) {
      screen.note = "that key cannot be used: choose another";
    } else if (KeyReserved(input.key)) {
      screen.note = name + " is kept for the menus: choose another";
    } else {
      screen.waiting = false;
      Bind(screen, input.key);
    }
  } else if (!wantsKey && input.button) {
    screen.waiting = false;
    Bind(screen, input.button);
  } else if (wantsKey && input.button) {
    screen.note = "a key, please: this column is the keyboard's";
  } else if (!wantsKey && input.key) {
    screen.note = "a joypad button, please (Esc: leave it)";
  }
}

void Cell(int row, int column, const ControlsScreen& screen) {
  const int x = COLUMN_X + column * COLUMN_WIDTH, y = ROW_Y + row * ROW_HEIGHT;
  const bool chosen = screen.row == row && screen.column == column;
  if (chosen) PlatFillRect(x - 6, y - 6, x + COLUMN_WIDTH - 10, y + 30, CURSOR);
  if (chosen && screen.waiting) {
    PlatDrawText(x, y + 2, column / CONTROL_SLOTS == CONTROL_KEY ? "press a key" : "press a button", HEADING, 0);
    return;
  }
  const int kind = column / CONTROL_SLOTS;
  const int input = screen.controls.input[kind][row][column % CONTROL_SLOTS];
  if (input)
    PlatDrawText(x, y + 2, InputLabel(kind, input).c_str(), WHITE, 0);
  else
    PlatDrawText(x, y + 2, "-", EMPTY, 0);
}

}  // namespace

bool StepControlsScreen(ControlsScreen& screen, const ControlsInput& input) {
  if (screen.waiting) {
    Waiting(screen, input);
    return false;
  }
  if (LeaveKey(input.key) || input.padBack) return true;
  const int move = input.pad | ArrowBits(input.key);
  if (move & PAD_DOWN) screen.row = (screen.row + 1) % CONTROLS_ROWS;
  if (move & PAD_UP) screen.row = (screen.row + CONTROLS_ROWS - 1) % CONTROLS_ROWS;
  if (move & PAD_RIGHT) screen.column = (screen.column + 1) % CONTROLS_COLUMNS;
  if (move & PAD_LEFT) screen.column = (screen.column + CONTROLS_COLUMNS - 1) % CONTROLS_COLUMNS;
  if (move) screen.note.clear();
  const bool choose = ChooseKey(input.key) || (input.pad & CHOOSE_BITS);
  if (screen.row == CONTROL_ACTIONS) {
    if (choose) {
      screen.controls = DefaultControls();
      screen.note = "back to the defaults";
    }
  } else if (choose) {
    screen.waiting = true;
    screen.note = "Esc: leave it as it is";
  } else if (input.key == KEY_BACKSPACE || input.key == KEY_DELETE) {
    Bind(screen, 0);
  }
  return false;
}

void DrawControlsScreen(const ControlsScreen& screen) {
  const PlatDrawState saved = PlatGetDrawState();
  PlatSetClip(0, 0, 800, 600);
  // Opaque, as How to play: the title's pictures would get in the way.
  PlatSetBlendMode(PLAT_BLEND_NONE, 0);
  PlatFillRect(0, 0, 800, 600, PANEL);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  PlatDrawText(40, 16, "CONTROLS  操作", HEADING, 0);
  PlatDrawText(COLUMN_X, 56, "keyboard  キー", SOFT, 0);
  PlatDrawText(COLUMN_X + 2 * COLUMN_WIDTH, 56, "joypad  パッド", SOFT, 0);
  for (int row = 0; row < CONTROL_ACTIONS; ++row) {
    const int y = ROW_Y + row * ROW_HEIGHT;
    PlatDrawText(40, y - 4, ControlActionName(row), WHITE, 0);
    PlatDrawText(40, y + 14, ControlActionNameJapanese(row), SOFT, 0);
    for (int column = 0; column < CONTROLS_COLUMNS; ++column) Cell(row, column, screen);
  }
  const int resetY = ROW_Y + CONTROL_ACTIONS * ROW_HEIGHT;
  if (screen.row == CONTROL_ACTIONS) PlatFillRect(34, resetY - 6, 300, resetY + 30, CURSOR);
  PlatDrawText(40, resetY + 2, "reset to defaults  初期設定", WHITE, 0);
  if (!screen.note.empty()) PlatDrawText(40, 400, screen.note.c_str(), HEADING, 0);
  PlatDrawText(40, 440, "A key or button does one thing: taken from another action, the two swap.", SOFT, 0);
  PlatDrawText(40, 458, "キーとボタンはひとつの動作だけ。ほかの動作から取ると入れ替わります。", SOFT, 0);
  PlatDrawText(40, 482, "The stick always moves. The turn keys also choose on the title.", SOFT, 0);
  PlatDrawText(40, 500, "Esc P Q M - = Space Y N W H K F1 F11 Enter are the menus' own keys.", SOFT, 0);
  const char* keys = "↑↓←→: choose 選ぶ   Enter: change 変える   Backspace: clear   Esc/K: done 戻る";
  PlatDrawText(400 - TextWidth(keys) / 2, 568, keys, SOFT, 0);
  PlatSetDrawState(saved);
}

namespace {

// Every key and button pressed since the last look, in order.
std::vector<ControlsInput> TakePresses() {
  std::vector<ControlsInput> presses;
  for (;;) {
    ControlsInput press;
    PlatTakeRawPress(&press.key, &press.button);
    if (!press.key && !press.button) return presses;
    presses.push_back(press);
  }
}

// One look at the player's input; true: leave.
bool Look(ControlsScreen& screen, int& held) {
  const uint32_t keys = PlatReadExtraKeys();
  const int pad = PlatReadViewerPad(PLAT_READ_PAD_ONLY);
  const int pressed = pad & ~held;
  held = pad;
  const std::vector<ControlsInput> presses = TakePresses();
  bool keyPressed = false;
  for (const ControlsInput& press : presses) keyPressed = keyPressed || press.key;
  // While a place waits, a sound key is a key refused, not a change of sound.
  if (!screen.waiting) RunLayersPausedKeys(keys);
  // The joypad first. Its presses are in its bits already: a button that
  // chose a place is not that place's new button, so its buttons count only
  // for a place that waited before this look. Pause and quit with no key
  // pressed came from its Start and Back.
  const bool waited = screen.waiting;
  ControlsInput joypad;
  joypad.pad = pressed;
  joypad.padBack = !keyPressed && (keys & (PLAT_KEY_PAUSE | PLAT_KEY_QUIT));
  if ((joypad.pad || joypad.padBack) && StepControlsScreen(screen, joypad)) return true;
  for (const ControlsInput& press : presses) {
    if (press.button && !waited) continue;
    if (StepControlsScreen(screen, press)) return true;
  }
  return false;
}

}  // namespace

Controls ShowControls(const Controls& controls) {
  ControlsScreen screen;
  screen.controls = controls;
  PlatSetSoundPaused(true);
  PlatKeepFrame();
  int held = PlatReadViewerPad(PLAT_READ_PAD_ONLY);
  TakePresses();  // the K that opened the screen, and whatever came before it
  for (;;) {
    PlatDrawKeptFrame();
    DrawControlsScreen(screen);
    if (PlatShowAndWait(WAKE_MS) < 0) break;  // closed: the frame end sees it next
    if (Look(screen, held)) break;
  }
  PlatDrawKeptFrame();
  PlatSetSoundPaused(false);
  int x = 0, y = 0;
  PlatTakeClick(&x, &y);  // a click on the screen is no click on the title's menu
  return screen.controls;
}
