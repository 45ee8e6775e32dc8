// SPDX-License-Identifier: MIT
// Pad read: the keyboard by physical scancodes merged with the first joypad.
//
// Implements
//   - Selectors 0x1001 (first joypad + keyboard), 0x0001 (joypad only),
//     0x1000 (keyboard only); any other selector reads 0.
//   - Keyboard by scancode, so the keys sit in the same place on every layout
//     and the keypad works with Num Lock either way: Down/KP 2 0x01,
//     Left/KP 4 0x02, Right/KP 6 0x04, Up/KP 8 0x08, Z 0x10, X 0x20, C 0x40,
//     A 0x80.
//   - Our own table of held keys, fed by an SDL event watch. A watch sees
//     every event as it enters the queue, in queue order, so a read that pumps
//     sees keys pressed or released since the last message processing, the
//     message processing still gets every event untouched, and a focus loss
//     falls exactly between the key events before and after it. Events pushed
//     by hand (SDL_PushEvent) go through the watch like real ones.
//   - The player's controls (PlatSetControls): the keys listed replace the
//     table above; a button listed gives its bits in place of its own (a
//     game controller's d-pad, which gives nothing by itself, too). SDL's
//     scancodes are the USB usage numbers the platform names keys by.
//   - The keys and first-pad buttons pressed, before any binding, in order
//     (the last RAW_PRESSES), for the screen that asks for one
//     (PlatTakeRawPress).
//   - Keys beside the pad word (PlatReadExtraKeys): Escape, P, Pause, Q, M,
//     minus, equals and the keypad's minus and plus, Space, Y, N, W, H, K, F1,
//     Enter and the keypad's Enter, and the first pad's
//     Start and Back, collected by the same watch as presses.
//   - Key repeats are ignored: a key is held from its first down to its up.
//   - Focus loss releases every key: a key let go while the window was away
//     must not stay held when it returns (a key still down then comes back
//     with SDL's fresh key-down on focus gain).
//   - The first joypad is the lowest-index one attached, re-chosen on every
//     device added/removed event and, in case the message processing has not
//     seen one yet, checked at each read. A removed pad contributes nothing.
//     Its layout is settled when it is opened; a mapping SDL learns later
//     applies from the next time it becomes the first pad.
//   - A pad SDL knows the layout of is read through its game-controller
//     mapping: left stick as the stick, SDL's buttons in their order as
//     buttons 1.. (A, B, X, Y = 1..4). The d-pad is left out: on most pads it
//     is the hat, and the hat sets nothing. Start and Back are left out too:
//     they are keys beside the pad word. Any other pad is read raw: axes 0
//     and 1 as the stick, button index i as button i + 1.
//   - Stick: a direction is set only when the axis is strictly beyond 35 % of
//     its travel from the centre on that side (see PAD_AXIS_BEYOND).
//   - Button k (1..24) sets 1 << (k + 3); buttons past 24 and hats set nothing.
//
// Does not implement
//   - More than one joypad, triggers, the right stick, rumble.
//   - Text input or key repeat of any kind.
//   - Thread safety: keys, focus and reads all belong to the main thread.

#include "platform/sdl/input.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_state.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <utility>

namespace {

constexpr int SELECT_PAD_1 = 0x0001;
constexpr int SELECT_KEYBOARD = 0x1000;
static_assert((SELECT_PAD_1 | SELECT_KEYBOARD) == PLAT_READ_PAD_AND_KEYBOARD);

constexpr int PAD_BUTTONS = 24;

// SDL axes run -32768..32767. "Beyond 35 % of the travel" on the positive side
// is v > 0.35 * 32767 = 11468.45, on the negative side -v > 0.35 * 32768 =
// 11468.8; in whole units both come to |v| >= 11469.
constexpr int PAD_AXIS_BEYOND = 11469;
static_assert(PAD_AXIS_BEYOND * 100 > 35 * 32767 && (PAD_AXIS_BEYOND - 1) * 100 <= 35 * 32767);
static_assert(PAD_AXIS_BEYOND * 100 > 35 * 32768 && (PAD_AXIS_BEYOND - 1) * 100 <= 35 * 32768);

struct KeyBit {
  SDL_Scancode scancode;
  int bit;
};
constexpr KeyBit KEY_BITS[] = {
    {SDL_SCANCODE_DOWN, PLAT_INPUT_DOWN},   {SDL_SCANCODE_KP_2, PLAT_INPUT_DOWN},
    {SDL_SCANCODE_LEFT, PLAT_INPUT_LEFT},   {SDL_SCANCODE_KP_4, PLAT_INPUT_LEFT},
    {SDL_SCANCODE_RIGHT, PLAT_INPUT_RIGHT}, {SDL_SCANCODE_KP_6, PLAT_INPUT_RIGHT},
    {SDL_SCANCODE_UP, PLAT_INPUT_UP},       {SDL_SCANCODE_KP_8, PLAT_INPUT_UP},
    {SDL_SCANCODE_Z, PlatInputButton(1)},  {SDL_SCANCODE_X, PlatInputButton(2)},
    {SDL_SCANCODE_C, PlatInputButton(3)},  {SDL_SCANCODE_A, PlatInputButton(4)},
};

static_assert(SDL_CONTROLLER_BUTTON_MAX <= PAD_BUTTONS);

// Keys beside the pad word: none of them is in KEY_BITS, and a controller's
// Start and Back are left out of its buttons, so they never reach the game.
constexpr KeyBit EXTRA_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, PLAT_KEY_PAUSE},      {SDL_SCANCODE_P, PLAT_KEY_PAUSE},
    {SDL_SCANCODE_PAUSE, PLAT_KEY_PAUSE},       {SDL_SCANCODE_Q, PLAT_KEY_QUIT},
    {SDL_SCANCODE_M, PLAT_KEY_SOUND},           {SDL_SCANCODE_MINUS, PLAT_KEY_VOLUME_DOWN},
    {SDL_SCANCODE_KP_MINUS, PLAT_KEY_VOLUME_DOWN}, {SDL_SCANCODE_EQUALS, PLAT_KEY_VOLUME_UP},
    {SDL_SCANCODE_KP_PLUS, PLAT_KEY_VOLUME_UP}, {SDL_SCANCODE_SPACE, PLAT_KEY_SPACE},
    {SDL_SCANCODE_Y, PLAT_KEY_YES},             {SDL_SCANCODE_RETURN, PLAT_KEY_YES},
    {SDL_SCANCODE_KP_ENTER, PLAT_KEY_YES},      {SDL_SCANCODE_N, PLAT_KEY_NO},
    {SDL_SCANCODE_W, PLAT_KEY_WATCH},           {SDL_SCANCODE_H, PLAT_KEY_HELP},
    {SDL_SCANCODE_F1, PLAT_KEY_HELP},           {SDL_SCANCODE_K, PLAT_KEY_CONTROLS},
};

bool IsExtraButton(int button) {
  return button == SDL_CONTROLLER_BUTTON_START || button == SDL_CONTROLLER_BUTTON_BACK;
}

// Everything the pad read keeps between calls.
struct InputState {
  bool held[SDL_NUM_SCANCODES] = {};
  // The pad in use: a controller (with its joystick) or a bare joystick.
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  // Instance id of the device chosen as first pad, -1 for none; kept even when
  // opening it failed, so a broken device is not retried at every read.
  SDL_JoystickID padId = -1;
  uint32_t extraKeys = 0;  // PLAT_KEY_* pressed since the last take
  std::deque<std::pair<int, int>> rawPresses;  // (key, button) pressed since taken, oldest first

  // The player's controls: the keys in force (KEY_BITS until set) and the
  // buttons that give bits other than their own.
  bool keysSet = false;
  std::vector<PlatBinding> keys;
  bool buttonListed[PAD_BUTTONS + 1] = {};
  int buttonBits[PAD_BUTTONS + 1] = {};
};
InputState input;

// A screen that asks for a key takes them a few at a time; one nobody asks
// for would otherwise pile up all run long.
constexpr size_t RAW_PRESSES = 32;

void RawPress(int key, int button) {
  if (input.rawPresses.size() == RAW_PRESSES) input.rawPresses.pop_front();
  input.rawPresses.emplace_back(key, button);
}

int SDLCALL WatchKeys(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Anyone may push a key event; a scancode out of range is not a key.
      const unsigned scancode = static_cast<unsigned>(event->key.keysym.scancode);
      if (scancode >= SDL_NUM_SCANCODES) break;
      if (event->type == SDL_KEYUP) {
        input.held[scancode] = false;
      } else if (!event->key.repeat) {
        input.held[scancode] = true;
        RawPress(static_cast<int>(scancode), 0);
        // Alt+Enter switches full screen: it answers nothing.
        const bool altEnter = (event->key.keysym.mod & KMOD_ALT) &&
                              (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
        for (const KeyBit& key : EXTRA_KEYS)
          if (key.scancode == static_cast<SDL_Scancode>(scancode) && !altEnter) input.extraKeys |= key.bit;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      // Only the first pad's; another pad is not the player's.
      if (event->cbutton.which == input.padId) {
        if (event->cbutton.button == SDL_CONTROLLER_BUTTON_START) input.extraKeys |= PLAT_KEY_PAUSE;
        if (event->cbutton.button == SDL_CONTROLLER_BUTTON_BACK) input.extraKeys |= PLAT_KEY_QUIT;
        if (!IsExtraButton(event->cbutton.button) && event->cbutton.button < PAD_BUTTONS)
          RawPress(0, event->cbutton.button + 1);
      }
      break;
    case SDL_JOYBUTTONDOWN:
      // A controller's buttons are taken by their layout, above.
      if (event->jbutton.which == input.padId && !input.controller && event->jbutton.button < PAD_BUTTONS)
        RawPress(0, event->jbutton.button + 1);
      break;
    case SDL_WINDOWEVENT:
      if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        std::memset(input.held, 0, sizeof input.held);
      break;
  }
  return 1;  // a watch's result is ignored; the event stays in the queue
}

void ClosePad() {
  if (input.controller)
    SDL_GameControllerClose(input.controller);
  else if (input.joystick)
    SDL_JoystickClose(input.joystick);
  input.controller = nullptr;
  input.joystick = nullptr;
  input.padId = -1;
}

// Makes the lowest-index attached device the pad in use. Instance ids are
// never reused while SDL runs, so an unchanged id means an unchanged pad.
void SelectFirstPad() {
  if (SDL_NumJoysticks() <= 0) {
    ClosePad();
    return;
  }
  const SDL_JoystickID first = SDL_JoystickGetDeviceInstanceID(0);
  if (first == input.padId) return;

  ClosePad();
  if (SDL_IsGameController(0)) {
    input.controller = SDL_GameControllerOpen(0);
    if (input.controller) input.joystick = SDL_GameControllerGetJoystick(input.controller);
  }
  if (!input.joystick) input.joystick = SDL_JoystickOpen(0);
  input.padId = first;
}

int StickBits(int x, int y) {
  int bits = 0;
  if (x <= -PAD_AXIS_BEYOND) bits |= PLAT_INPUT_LEFT;
  if (x >= PAD_AXIS_BEYOND) bits |= PLAT_INPUT_RIGHT;
  if (y <= -PAD_AXIS_BEYOND) bits |= PLAT_INPUT_UP;
  if (y >= PAD_AXIS_BEYOND) bits |= PLAT_INPUT_DOWN;
  return bits;
}

bool IsDpad(int button) {
  return button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// Button k's bits: the player's, else what it gives by itself.
int ButtonBits(int k, int own) { return input.buttonListed[k] ? input.buttonBits[k] : own; }

int PadBits() {
  if (!input.joystick || !SDL_JoystickGetAttached(input.joystick)) return 0;
  int bits = 0;
  if (SDL_GameController* pad = input.controller) {
    bits |= StickBits(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                      SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (!IsExtraButton(b) && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)))
        bits |= ButtonBits(b + 1, IsDpad(b) ? 0 : PlatInputButton(b + 1));
    return bits;
  }
  SDL_Joystick* pad = input.joystick;
  const int axes = SDL_JoystickNumAxes(pad);
  bits |= StickBits(axes > 0 ? SDL_JoystickGetAxis(pad, 0) : 0,
                    axes > 1 ? SDL_JoystickGetAxis(pad, 1) : 0);
  const int buttons = std::min(SDL_JoystickNumButtons(pad), PAD_BUTTONS);
  for (int i = 0; i < buttons; ++i)
    if (SDL_JoystickGetButton(pad, i)) bits |= ButtonBits(i + 1, PlatInputButton(i + 1));
  return bits;
}

int KeyboardBits() {
  int bits = 0;
  if (input.keysSet) {
    for (const PlatBinding& key : input.keys) bits |= input.held[key.input] ? key.bits : 0;
    return bits;
  }
  for (const KeyBit& key : KEY_BITS)
    if (input.held[key.scancode]) bits |= key.bit;
  return bits;
}

}  // namespace

void InputOpen() {
  std::memset(input.held, 0, sizeof input.held);
  // Removing first keeps a second open from watching twice; SDL_Quit drops
  // watches by itself, so a flag of ours could go stale across a re-init.
  SDL_DelEventWatch(WatchKeys, nullptr);
  SDL_AddEventWatch(WatchKeys, nullptr);
  SelectFirstPad();
}

void InputClose() {
  SDL_DelEventWatch(WatchKeys, nullptr);
  std::memset(input.held, 0, sizeof input.held);
  input.extraKeys = 0;
  input.rawPresses.clear();
  ClosePad();
}

void InputSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons) {
  input.keysSet = true;
  input.keys.clear();
  for (const PlatBinding& key : keys)
    if (key.input > 0 && key.input < SDL_NUM_SCANCODES) input.keys.push_back(key);
  std::fill(std::begin(input.buttonListed), std::end(input.buttonListed), false);
  for (const PlatBinding& button : buttons) {
    if (button.input < 1 || button.input > PAD_BUTTONS) continue;
    input.buttonListed[button.input] = true;
    input.buttonBits[button.input] = button.bits;
  }
}

void InputTakeRawPress(int* key, int* button) {
  *key = *button = 0;
  if (input.rawPresses.empty()) return;
  *key = input.rawPresses.front().first;
  *button = input.rawPresses.front().second;
  input.rawPresses.pop_front();
}

uint32_t InputTakeExtraKeys() {
  const uint32_t keys = input.extraKeys;
  input.extraKeys = 0;
  return keys;
}

void InputHandleEvent(const SDL_Event& event) {
  // Keys and focus were taken by the watch when they entered the queue.
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      SelectFirstPad();
      break;
  }
}

bool InputPadOpen() { return input.joystick != nullptr; }

int InputReadPad(int selector) {
  if (selector != (SELECT_PAD_1 | SELECT_KEYBOARD) && selector != SELECT_PAD_1 &&
      selector != SELECT_KEYBOARD)
    return 0;
  // Brings in key events and the pad's current state (SDL updates joysticks
  // while pumping).
  PumpWindowSystem();
  int bits = 0;
  if (selector & SELECT_KEYBOARD) bits |= KeyboardBits();
  if (selector & SELECT_PAD_1) {
    SelectFirstPad();
    bits |= PadBits();
  }
  return bits;
}
