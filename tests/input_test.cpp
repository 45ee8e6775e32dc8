// SPDX-License-Identifier: MIT
// The pad read against SDL itself: key events pushed into the real queue and
// SDL's virtual joysticks, with the dummy video driver and no window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "controls/controls.h"
#include "platform/platform.h"
#include "platform/sdl/input.h"

namespace {

// Selectors for InputReadPad: 0x0001 takes the pad, 0x1000 the keyboard, and both together merge
// them. KeyboardAndPadMerge shows that the other values it tries, -1 included, read 0.
constexpr int BOTH = 0x1001, PAD_ONLY = 0x0001, KEYS_ONLY = 0x1000;
// The four direction bits, the low nibble of the pad word.
constexpr int DOWN = 0x01, LEFT = 0x02, RIGHT = 0x04, UP = 0x08;
// Button k, counted from 1, sits just above the directions: Button(1) is 1 << 4 = 0x10, and
// Button(24) is 1 << 27, the highest bit a raw pad reaches.
constexpr int Button(int k) { return 1 << (k + 3); }

// The two extremes of "inside the dead zone" and "just beyond it".
constexpr Sint16 INSIDE = 11468, BEYOND = 11469;

// The event goes into SDL's real queue, where InputReadPad sees it without taking it. A failing
// ASSERT here returns from this helper only, and the test goes on.
void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The event has no window id, since the tests run with no window at all.
void PushFocusLost() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// What the window's message processing does with every event it takes.
void ProcessMessages() {
  // Empties the queue, handing each event to the backend in the order it was pushed.
  SDL_Event event;
  while (SDL_PollEvent(&event)) InputHandleEvent(event);
}

// Raw is a stick SDL has no controller mapping for, read by its bare button and axis numbers.
// Controller is one SDL maps, read through that mapping.
enum class Layout { Raw, Controller };

// Every test gets a fresh SDL with virtual pads only. Pads attached during a test are detached and
// closed in TearDown, whether or not the test already detached them.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hint must be set before SDL_Init for the dummy driver to be chosen, so no display is
    // needed.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
        << SDL_GetError();
    // Every expectation below assumes the virtual pads are the only ones SDL knows.
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joypad is attached; it would be the first pad";
    InputOpen();
  }

  void TearDown() override {
    // Detach looks the device up by instance id, so a pad the test already detached is simply not
    // found. Its handle is closed either way.
    for (Pad& pad : pads_) {
      Detach(pad);
      SDL_JoystickClose(pad.handle);
    }
    // The backend is closed while SDL is still up, and only then is SDL shut down.
    InputClose();
    SDL_Quit();
    SetControls(DefaultControls());  // the controls outlive the pad read; the next test starts from the defaults
  }

  // Builds the key and button binding tables from the controls and hands both to the backend in
  // one call.
  static void SetControls(const Controls& controls) {
    InputSetControls(ControlKeyBindings(controls), ControlButtonBindings(controls));
  }

  struct Pad {
    // The instance id stays fixed while device indexes shift as pads come and go, so Detach and
    // TearDown use it to find the pad again.
    SDL_JoystickID id;
    SDL_Joystick* handle;  // our own reference, for setting the virtual state
  };

  // A virtual pad SDL gives a controller mapping to (its buttons in SDL's
  // controller order unless buttonMask says otherwise), or a bare joystick.
  Pad& Attach(Layout layout, int buttons = 24, Uint32 buttonMask = 0, Uint32 axisMask = 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // The type alone decides whether SDL gives the pad a controller mapping. The check after
    // attaching makes sure SDL agreed, so a controller test cannot quietly read a bare stick.
    desc.type = layout == Layout::Controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    // Every pad has two axes and one hat. The axes are the stick the directions come from, and the
    // hat lets one test show that a hat gives no bits.
    desc.naxes = 2;
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = 1;
    // With zero masks SDL lays the inputs out in its own controller order. A test that passes
    // masks says which controller inputs the raw numbers stand for.
    desc.button_mask = buttonMask;
    desc.axis_mask = axisMask;
    desc.name = layout == Layout::Controller ? "test controller" : "test stick";
    // Returns the new device index, or a negative value on failure.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(SDL_IsGameController(index) == SDL_TRUE, layout == Layout::Controller);
    // Our own handle, used only to set the virtual buttons, axes and hat.
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    EXPECT_NE(handle, nullptr) << SDL_GetError();
    // The instance id is read from the open handle, since the device index may change before
    // teardown.
    pads_.push_back({SDL_JoystickInstanceID(handle), handle});
    return pads_.back();
  }

  // The pad leaves SDL's list at once. UnpluggedPadLeavesNothingAndTheNextTakesOver checks the
  // reads both before and after the removal event is processed.
  static void Detach(const Pad& pad) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) SDL_JoystickDetachVirtual(i);
  }

  std::deque<Pad> pads_;  // a deque: Attach hands out references that must stay put
};

// Each key in the table, and a few near it, is pressed, read through all three selectors, carried
// across message processing and released.
TEST_F(InputTest, EachKeyOfTheTableSetsItsBit) {
  struct Case {
    SDL_Scancode key;
    int bit;
  };
  // Arrows and keypad 2, 4, 6 and 8 give the directions; Z, X, C and A give buttons 1 to 4.
  const Case cases[] = {
      {SDL_SCANCODE_DOWN, DOWN},   {SDL_SCANCODE_KP_2, DOWN},  {SDL_SCANCODE_LEFT, LEFT},
      {SDL_SCANCODE_KP_4, LEFT},   {SDL_SCANCODE_RIGHT, RIGHT}, {SDL_SCANCODE_KP_6, RIGHT},
      {SDL_SCANCODE_UP, UP},       {SDL_SCANCODE_KP_8, UP},    {SDL_SCANCODE_Z, Button(1)},
      {SDL_SCANCODE_X, Button(2)}, {SDL_SCANCODE_C, Button(3)}, {SDL_SCANCODE_A, Button(4)},
      // Keys outside the table, some close to it.
      {SDL_SCANCODE_KP_5, 0},      {SDL_SCANCODE_2, 0},        {SDL_SCANCODE_S, 0},
      {SDL_SCANCODE_SPACE, 0},     {SDL_SCANCODE_RETURN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    PushKey(c.key, true);
    // The read comes before any message processing, so the press is seen while it is still in the
    // queue.
    EXPECT_EQ(InputReadPad(BOTH), c.bit);
    EXPECT_EQ(InputReadPad(KEYS_ONLY), c.bit);
    // Keys never show through the pad selector.
    EXPECT_EQ(InputReadPad(PAD_ONLY), 0);
    ProcessMessages();
    EXPECT_EQ(InputReadPad(BOTH), c.bit) << "held across the message processing";
    PushKey(c.key, false);
    // The key-up leaves nothing held, so each case starts from an empty pad word.
    EXPECT_EQ(InputReadPad(BOTH), 0);
  }
}

// Down and keypad 2 share one bit, which clears only when the last of them is let go.
TEST_F(InputTest, BitStaysWhileEitherKeyOfItIsHeld) {
  PushKey(SDL_SCANCODE_DOWN, true);
  PushKey(SDL_SCANCODE_KP_2, true);
  PushKey(SDL_SCANCODE_UP, true);
  EXPECT_EQ(InputReadPad(BOTH), DOWN | UP);
  PushKey(SDL_SCANCODE_DOWN, false);
  EXPECT_EQ(InputReadPad(BOTH), DOWN | UP);
  PushKey(SDL_SCANCODE_KP_2, false);
  EXPECT_EQ(InputReadPad(BOTH), UP);
}

// Both events are queued before the read, which gives the state after all of them, so a tap
// between two reads leaves no bit.
TEST_F(InputTest, KeyPressedAndReleasedBetweenReadsIsNotSeen) {
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_Z, false);
  EXPECT_EQ(InputReadPad(BOTH), 0);
}

TEST_F(InputTest, ReadLeavesEveryEventForTheMessageProcessing) {
  PushKey(SDL_SCANCODE_Z, true);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The read looks at the queued events without removing them.
  EXPECT_EQ(InputReadPad(BOTH), Button(1));
  std::vector<Uint32> seen;
  SDL_Event event;
  while (SDL_PollEvent(&event)) seen.push_back(event.type);
  // Polling afterwards finds both events, the key first, exactly as pushed.
  EXPECT_EQ(seen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_QUIT}));
}

TEST_F(InputTest, FocusLossReleasesKeysHeldBeforeItOnly) {
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_LEFT, true);
  EXPECT_EQ(InputReadPad(BOTH), Button(1) | LEFT);
  // Away: both keys let go without the window hearing of it. Back: X goes
  // down before the focus loss has reached the message processing.
  PushFocusLost();
  PushKey(SDL_SCANCODE_X, true);
  // The focus loss still waiting in the queue already releases Z and Left, but not X, which was
  // pressed after it.
  EXPECT_EQ(InputReadPad(BOTH), Button(2));
  ProcessMessages();
  // Handing the focus loss to the backend later must not release X a second time.
  EXPECT_EQ(InputReadPad(BOTH), Button(2));
  // A stray repeat does not bring a released key back; a fresh press does.
  PushFocusLost();
  PushKey(SDL_SCANCODE_X, true, /*repeat=*/true);
  // After the second loss X is released, and its repeat event does not count as a press.
  EXPECT_EQ(InputReadPad(BOTH), 0);
  PushKey(SDL_SCANCODE_X, true);
  EXPECT_EQ(InputReadPad(BOTH), Button(2));
}

TEST_F(InputTest, StickIsBeyondTheDeadZoneStrictlyOnEveryEdge) {
  struct Case {
    int axis;
    Sint16 value;
    int bits;
  };
  // Axis 0 is horizontal, positive to the right; axis 1 is vertical, positive downward. INSIDE and
  // BEYOND differ by one, so the edge of the dead zone lies between them on each side.
  const Case cases[] = {
      {0, 0, 0},           {0, INSIDE, 0},    {0, BEYOND, RIGHT}, {0, SDL_JOYSTICK_AXIS_MAX, RIGHT},
      {0, -INSIDE, 0},     {0, -BEYOND, LEFT}, {0, SDL_JOYSTICK_AXIS_MIN, LEFT},
      {1, INSIDE, 0},      {1, BEYOND, DOWN}, {1, SDL_JOYSTICK_AXIS_MAX, DOWN},
      {1, -INSIDE, 0},     {1, -BEYOND, UP},  {1, SDL_JOYSTICK_AXIS_MIN, UP},
  };
  // The same cases run through a bare stick and through a controller, whose two axes, with no axis
  // mask, are its left stick.
  for (Layout layout : {Layout::Raw, Layout::Controller}) {
    SCOPED_TRACE(layout == Layout::Raw ? "raw" : "controller");
    Pad& pad = Attach(layout);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "axis " << c.axis << " at " << c.value);
      SDL_JoystickSetVirtualAxis(pad.handle, c.axis, c.value);
      EXPECT_EQ(InputReadPad(BOTH), c.bits);
      EXPECT_EQ(InputReadPad(PAD_ONLY), c.bits);
      EXPECT_EQ(InputReadPad(KEYS_ONLY), 0);
      // The axis is centred again so the next case starts from rest.
      SDL_JoystickSetVirtualAxis(pad.handle, c.axis, 0);
    }
    // Both axes at once: a diagonal.
    SDL_JoystickSetVirtualAxis(pad.handle, 0, -BEYOND);
    SDL_JoystickSetVirtualAxis(pad.handle, 1, BEYOND);
    EXPECT_EQ(InputReadPad(BOTH), LEFT | DOWN);
    SDL_JoystickSetVirtualAxis(pad.handle, 0, 0);
    SDL_JoystickSetVirtualAxis(pad.handle, 1, 0);
    // The pad is detached and its removal processed before the next layout attaches, so only one
    // pad exists at a time.
    Detach(pad);
    ProcessMessages();
  }
}

TEST_F(InputTest, RawButtonsCountFromOneAndStopAfterTwentyFour) {
  struct Case {
    int index;  // SDL's 0-based button index
    int bits;
  };
  const Case cases[] = {{0, Button(1)}, {1, Button(2)}, {2, Button(3)},  {3, Button(4)},
                        {4, Button(5)}, {23, 1 << 27},  {24, 0},         {31, 0}};
  // The pad has thirty-two buttons, so indexes past the twenty-fourth exist to be pressed.
  Pad& pad = Attach(Layout::Raw, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button index " << c.index);
    SDL_JoystickSetVirtualButton(pad.handle, c.index, SDL_PRESSED);
    EXPECT_EQ(InputReadPad(BOTH), c.bits);
    SDL_JoystickSetVirtualButton(pad.handle, c.index, SDL_RELEASED);
    EXPECT_EQ(InputReadPad(BOTH), 0);
  }
  // Hat positions, a diagonal included, give no direction on a raw pad; directions come from the
  // axes only.
  for (Uint8 hat : {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFTUP}) {
    SDL_JoystickSetVirtualHat(pad.handle, 0, hat);
    EXPECT_EQ(InputReadPad(BOTH), 0) << "hat " << int(hat);
  }
}

TEST_F(InputTest, ControllerIsReadThroughItsMapping) {
  // SDL maps the pad's raw buttons 0..3 to B, Y, Start and d-pad up, and its
  // two axes to the right stick: read raw, they would be buttons 1..4 and
  // the stick.
  Pad& pad = Attach(Layout::Controller, 4,
                    (1u << SDL_CONTROLLER_BUTTON_B) | (1u << SDL_CONTROLLER_BUTTON_Y) |
                        (1u << SDL_CONTROLLER_BUTTON_START) | (1u << SDL_CONTROLLER_BUTTON_DPAD_UP),
                    (1u << SDL_CONTROLLER_AXIS_RIGHTX) | (1u << SDL_CONTROLLER_AXIS_RIGHTY));
  struct Case {
    int index;
    int bits;
  };
  // Start is the pause key beside the pad word, never a button of the game.
  const Case cases[] = {{0, Button(2)}, {1, Button(4)}, {2, 0}, {3, 0}};
  // Raw button 3 is d-pad up, which gives no bit under the default controls.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "raw button " << c.index);
    SDL_JoystickSetVirtualButton(pad.handle, c.index, SDL_PRESSED);
    EXPECT_EQ(InputReadPad(BOTH), c.bits);
    SDL_JoystickSetVirtualButton(pad.handle, c.index, SDL_RELEASED);
  }
  // Both right-stick axes at full deflection.
  SDL_JoystickSetVirtualAxis(pad.handle, 0, SDL_JOYSTICK_AXIS_MAX);
  SDL_JoystickSetVirtualAxis(pad.handle, 1, SDL_JOYSTICK_AXIS_MIN);
  EXPECT_EQ(InputReadPad(BOTH), 0) << "the right stick is not the stick";
}

TEST_F(InputTest, KeysBesideThePadWordArePressesNeverPadBits) {
  // The key map is written out again here rather than read from the backend's
  // table, so a slip in the table shows as a failing case.
  struct Case {
    SDL_Scancode key;
    uint32_t bit;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, PLAT_KEY_PAUSE},     {SDL_SCANCODE_P, PLAT_KEY_PAUSE},
      {SDL_SCANCODE_PAUSE, PLAT_KEY_PAUSE},      {SDL_SCANCODE_Q, PLAT_KEY_QUIT},
      {SDL_SCANCODE_M, PLAT_KEY_SOUND},          {SDL_SCANCODE_MINUS, PLAT_KEY_VOLUME_DOWN},
      {SDL_SCANCODE_KP_MINUS, PLAT_KEY_VOLUME_DOWN}, {SDL_SCANCODE_EQUALS, PLAT_KEY_VOLUME_UP},
      {SDL_SCANCODE_KP_PLUS, PLAT_KEY_VOLUME_UP}, {SDL_SCANCODE_SPACE, PLAT_KEY_SPACE},
      {SDL_SCANCODE_Z, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    // Throws away any press left over from the case before.
    InputTakeExtraKeys();
    PushKey(c.key, true);
    // The repeat must not be told as a second press.
    PushKey(c.key, true, /*repeat=*/true);
    const int pad = InputReadPad(BOTH);
    // A key bound here leaves the pad word alone. Z, the case with no bit, is a pad button, so its
    // pad word is not checked for 0.
    if (c.bit) {
      EXPECT_EQ(pad, 0);
    }
    EXPECT_EQ(InputTakeExtraKeys(), c.bit);
    EXPECT_EQ(InputTakeExtraKeys(), 0u) << "a press is told once";
    PushKey(c.key, false);
    // The read after the release lets the backend see the key go up before the next case.
    InputReadPad(BOTH);
  }
  // The first pad's Start and Back.
  Pad& pad = Attach(Layout::Controller, SDL_CONTROLLER_BUTTON_MAX);
  InputReadPad(BOTH);
  // Clears any pending presses before the buttons go down.
  InputTakeExtraKeys();
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
  EXPECT_EQ(InputReadPad(BOTH), 0);
  EXPECT_EQ(InputTakeExtraKeys(), PLAT_KEY_PAUSE | PLAT_KEY_QUIT);
}

// In controller order, A, B, X and Y give buttons 1, 2, 3 and 4.
TEST_F(InputTest, ControllerFaceButtonsAreButtonsOneToFour) {
  Pad& pad = Attach(Layout::Controller, SDL_CONTROLLER_BUTTON_MAX);
  const SDL_GameControllerButton faces[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                            SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
  for (int k = 1; k <= 4; ++k) {
    SDL_JoystickSetVirtualButton(pad.handle, faces[k - 1], SDL_PRESSED);
    EXPECT_EQ(InputReadPad(BOTH), Button(k)) << "button " << k;
    SDL_JoystickSetVirtualButton(pad.handle, faces[k - 1], SDL_RELEASED);
  }
}

TEST_F(InputTest, KeyboardAndPadMerge) {
  Pad& pad = Attach(Layout::Raw);
  PushKey(SDL_SCANCODE_Z, true);
  SDL_JoystickSetVirtualButton(pad.handle, 0, SDL_PRESSED);  // button 1, like Z
  SDL_JoystickSetVirtualButton(pad.handle, 1, SDL_PRESSED);
  // The stick is full left while the keyboard holds Right: opposite directions from two sources
  // are both set, not cancelled.
  SDL_JoystickSetVirtualAxis(pad.handle, 0, SDL_JOYSTICK_AXIS_MIN);
  PushKey(SDL_SCANCODE_RIGHT, true);

  struct Case {
    int selector;
    int bits;
  };
  // The pad selector shows only the pad's part and the keys selector only the keyboard's; both
  // together OR them.
  const Case cases[] = {
      {BOTH, Button(1) | Button(2) | LEFT | RIGHT},
      {PAD_ONLY, Button(1) | Button(2) | LEFT},
      {KEYS_ONLY, Button(1) | RIGHT},
      {0, 0}, {0x0002, 0}, {0x1002, 0}, {0x1003, 0}, {0x1101, 0}, {0x2001, 0}, {-1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(InputReadPad(c.selector), c.bits) << std::hex << "selector " << c.selector;

  PushKey(SDL_SCANCODE_Z, false);
  EXPECT_EQ(InputReadPad(BOTH), Button(1) | Button(2) | LEFT | RIGHT) << "button 1 still holds the bit";
  SDL_JoystickSetVirtualButton(pad.handle, 0, SDL_RELEASED);
  // Only now does the button 1 bit clear.
  EXPECT_EQ(InputReadPad(BOTH), Button(2) | LEFT | RIGHT);
}

TEST_F(InputTest, UnpluggedPadLeavesNothingAndTheNextTakesOver) {
  // Whether the removal has been through the message processing or not.
  for (bool processed : {false, true}) {
    SCOPED_TRACE(processed ? "after message processing" : "before message processing");
    Pad& first = Attach(Layout::Raw);
    Pad& second = Attach(Layout::Controller);
    ProcessMessages();
    SDL_JoystickSetVirtualButton(first.handle, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(first.handle, 1, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualButton(second.handle, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    // The controller, second in line, is not read while the first pad is attached.
    EXPECT_EQ(InputReadPad(BOTH), Button(1) | UP) << "only the first pad counts";

    Detach(first);
    if (processed) ProcessMessages();
    // The second pad takes over at once, and its held B reads as Button(2).
    EXPECT_EQ(InputReadPad(BOTH), Button(2));

    Detach(second);
    if (processed) ProcessMessages();
    EXPECT_EQ(InputReadPad(BOTH), 0);

    // Plugged in while running, with a button already down.
    Pad& third = Attach(Layout::Raw);
    // Raw index 2 goes down before the backend has read this pad at all.
    SDL_JoystickSetVirtualButton(third.handle, 2, SDL_PRESSED);
    if (processed) ProcessMessages();
    EXPECT_EQ(InputReadPad(BOTH), Button(3));
    Detach(third);
    ProcessMessages();
    EXPECT_EQ(InputReadPad(BOTH), 0);
  }
}

}  // namespace

TEST_F(InputTest, TheDefaultControlsGiveWhatThePadGaveBeforeAnyWereSet) {
  // Every key, then every button of a raw pad and of a controller, each the
  // only pad while it is read.
  const auto everything = [&] {
    std::vector<int> read;
    // Scancode 0 is SDL_SCANCODE_UNKNOWN and is skipped.
    for (int k = 1; k < SDL_NUM_SCANCODES; ++k) {
      PushKey(static_cast<SDL_Scancode>(k), true);
      read.push_back(InputReadPad(BOTH));
      PushKey(static_cast<SDL_Scancode>(k), false);
    }
    for (Layout layout : {Layout::Raw, Layout::Controller}) {
      Pad& pad = Attach(layout, layout == Layout::Raw ? 24 : SDL_CONTROLLER_BUTTON_MAX);
      ProcessMessages();
      for (int i = 0; i < SDL_JoystickNumButtons(pad.handle); ++i) {
        SDL_JoystickSetVirtualButton(pad.handle, i, SDL_PRESSED);
        read.push_back(InputReadPad(BOTH));
        SDL_JoystickSetVirtualButton(pad.handle, i, SDL_RELEASED);
        // The read after each release lets the backend see it before the next button goes down.
        InputReadPad(BOTH);
      }
      Detach(pad);
      ProcessMessages();
    }
    return read;
  };
  // The first pass reads with whatever controls the backend holds when the test starts. The second
  // pass comes after the defaults are set, which must change nothing.
  const std::vector<int> before = everything();
  SetControls(DefaultControls());  // as the game sets them
  EXPECT_EQ(everything(), before);
}

TEST_F(InputTest, ThePlayersControlsTurnOtherKeysAndButtonsIntoTheSameBits) {
  Controls mine = DefaultControls();
  // Slot 0 of clockwise goes to J, so Z no longer sets button 1.
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, SDL_SCANCODE_J);
  // Slot 1 of Left goes to the semicolon, taking it from keypad 4, while the arrow keeps its bit.
  BindControl(mine, CONTROL_KEY, CONTROL_LEFT, 1, SDL_SCANCODE_SEMICOLON);
  // Button bindings hold SDL's controller button plus one, since 0 binds nothing.
  BindControl(mine, CONTROL_BUTTON, CONTROL_CLOCKWISE, 0, SDL_CONTROLLER_BUTTON_GUIDE + 1);
  BindControl(mine, CONTROL_BUTTON, CONTROL_DOWN, 0, SDL_CONTROLLER_BUTTON_DPAD_DOWN + 1);
  SetControls(mine);
  struct KeyCase {
    SDL_Scancode key;
    int bits;
  };
  for (const KeyCase& c : {KeyCase{SDL_SCANCODE_J, Button(1)}, KeyCase{SDL_SCANCODE_Z, 0},
                           KeyCase{SDL_SCANCODE_C, Button(3)}, KeyCase{SDL_SCANCODE_SEMICOLON, LEFT},
                           KeyCase{SDL_SCANCODE_KP_4, 0}, KeyCase{SDL_SCANCODE_LEFT, LEFT}}) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    PushKey(c.key, true);
    EXPECT_EQ(InputReadPad(BOTH), c.bits);
    PushKey(c.key, false);
    EXPECT_EQ(InputReadPad(BOTH), 0);
  }
  struct ButtonCase {
    int index;  // SDL's 0-based button
    int bits;
  };
  Pad& controller = Attach(Layout::Controller, SDL_CONTROLLER_BUTTON_MAX);
  ProcessMessages();
  // Guide takes A's place as button 1, d-pad down gives Down and d-pad up stays unbound. Left
  // stick, never rebound, keeps the default Button(index + 1).
  for (const ButtonCase& c : {ButtonCase{SDL_CONTROLLER_BUTTON_A, 0}, ButtonCase{SDL_CONTROLLER_BUTTON_GUIDE, Button(1)},
                              ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_DOWN, DOWN},
                              ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
                              ButtonCase{SDL_CONTROLLER_BUTTON_X, Button(3)},
                              ButtonCase{SDL_CONTROLLER_BUTTON_LEFTSTICK, Button(SDL_CONTROLLER_BUTTON_LEFTSTICK + 1)},
                              ButtonCase{SDL_CONTROLLER_BUTTON_START, 0}}) {
    SCOPED_TRACE(testing::Message() << "controller button " << c.index);
    SDL_JoystickSetVirtualButton(controller.handle, c.index, SDL_PRESSED);
    EXPECT_EQ(InputReadPad(BOTH), c.bits);
    SDL_JoystickSetVirtualButton(controller.handle, c.index, SDL_RELEASED);
    EXPECT_EQ(InputReadPad(BOTH), 0);
  }
  // With every button released, the pad part is empty again.
  EXPECT_EQ(InputReadPad(PAD_ONLY), 0);
}

TEST_F(InputTest, KeysAndButtonsPressedAreToldOnceInOrderBeforeAnyBinding) {
  Controls mine = DefaultControls();
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, 0);  // Z does nothing now; it is still a key
  SetControls(mine);
  int key = -1, button = -1;
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_Z, true, /*repeat=*/true);
  InputReadPad(BOTH);
  // Takes the oldest press: a key as its scancode, or a button counted from 1, with 0 in whichever
  // of the two was not pressed.
  InputTakeRawPress(&key, &button);
  EXPECT_EQ(key, SDL_SCANCODE_Z);
  EXPECT_EQ(button, 0);
  InputTakeRawPress(&key, &button);
  EXPECT_EQ(key, 0) << "a press is told once, and a repeat is no press";
  PushKey(SDL_SCANCODE_Z, false);
  // Keys pressed quickly one after another are told in their order.
  for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_J}) PushKey(k, true);
  InputReadPad(BOTH);
  for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_J, SDL_SCANCODE_UNKNOWN}) {
    InputTakeRawPress(&key, &button);
    EXPECT_EQ(key, k);
  }

  Pad& controller = Attach(Layout::Controller, SDL_CONTROLLER_BUTTON_MAX);
  ProcessMessages();
  InputReadPad(BOTH);
  // Drops anything left over from the keys above.
  InputTakeRawPress(&key, &button);
  // Buttons are told as SDL's controller button plus one, so B is 2. Start and Back, which are
  // taken as pause and quit, are never told.
  for (const auto& [index, told] : {std::pair{SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT + 1},
                                    std::pair{SDL_CONTROLLER_BUTTON_B, 2}, std::pair{SDL_CONTROLLER_BUTTON_START, 0},
                                    std::pair{SDL_CONTROLLER_BUTTON_BACK, 0}}) {
    SCOPED_TRACE(testing::Message() << "controller button " << index);
    SDL_JoystickSetVirtualButton(controller.handle, index, SDL_PRESSED);
    InputReadPad(BOTH);
    InputTakeRawPress(&key, &button);
    EXPECT_EQ(button, told);
    EXPECT_EQ(key, 0);
    SDL_JoystickSetVirtualButton(controller.handle, index, SDL_RELEASED);
    InputReadPad(BOTH);
  }
  Detach(controller);
  ProcessMessages();
  Pad& raw = Attach(Layout::Raw, 24);
  ProcessMessages();
  InputReadPad(BOTH);
  // Raw index 9 is told as button 10.
  SDL_JoystickSetVirtualButton(raw.handle, 9, SDL_PRESSED);
  InputReadPad(BOTH);
  InputTakeRawPress(&key, &button);
  EXPECT_EQ(button, 10);
}
