// SPDX-License-Identifier: MIT
// The player's controls: the file's text form, read strictly; moving a key or
// button from one action to another; the bindings the platform gets from
// them; the file kept in the player's folder.
#include "controls/controls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "controls/controls_file.h"
#include "rules/input_bits.h"
#include "temp_dir.h"
#include "userdata/file_writer.h"

namespace {

// These are key numbers in the form KeyName and KeyByName use.
constexpr int KEY_A = 4, KEY_C = 6, KEY_J = 13, KEY_X = 27, KEY_Z = 29, KEY_LEFT = 80;

// What the file holds for the defaults, written out: the format a player may
// edit by hand.
const char* const DEFAULT_TEXT =
    "left keys Left KP4\n"
    "right keys Right KP6\n"
    "down keys Down KP2\n"
    "up keys Up KP8\n"
    "clockwise keys Z C\n"
    "counter keys X A\n"
    "left buttons - -\n"
    "right buttons - -\n"
    "down buttons - -\n"
    "up buttons - -\n"
    "clockwise buttons 1 3\n"
    "counter buttons 2 4\n";

// Replaces the first match of line with by; a line that is not found fails the test.
std::string Replace(std::string text, const std::string& line, const std::string& by) {
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  return text.replace(at, line.size(), by);
}

TEST(Controls, TheTextFormReadsBackAndIsWhatAPlayerCanEdit) {
  EXPECT_EQ(FormatControls(DefaultControls()), DEFAULT_TEXT);
  Controls read;
  std::string reason;
  ASSERT_TRUE(ParseControls(DEFAULT_TEXT, read, reason)) << reason;
  EXPECT_EQ(read, DefaultControls());

  Controls mine = DefaultControls();
  // A key, a button and a cleared slot (0) make this text differ from the defaults.
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_J);
  BindControl(mine, CONTROL_BUTTON, CONTROL_LEFT, 1, 14);
  BindControl(mine, CONTROL_KEY, CONTROL_UP, 1, 0);
  // Each of these keys must survive a round trip through format and parse when bound to down's
  // second key slot.
  for (int usage : {47, 49, 51, 53, 56, 85, 99, 224, 230}) {  // punctuation, keypad, modifiers
    Controls odd = mine;
    BindControl(odd, CONTROL_KEY, CONTROL_DOWN, 1, usage);
    ASSERT_TRUE(ParseControls(FormatControls(odd), read, reason)) << KeyName(usage) << ": " << reason;
    EXPECT_EQ(read, odd) << KeyName(usage);
  }
  // Blank lines, CRLF ends and any order of lines are fine.
  std::string text = "\r\n";
  // The counter keys line is removed, every newline becomes CRLF after a leading blank line, and
  // the removed line is put back at the end.
  for (char c : Replace(FormatControls(mine), "counter keys X A\n", "")) {
    if (c == '\n') text += '\r';
    text += c;
  }
  text += "counter keys X A\r\n";
  ASSERT_TRUE(ParseControls(text, read, reason)) << reason;
  EXPECT_EQ(read, mine);
}

TEST(Controls, AFileThatIsNotRightIsRefusedWithItsLineAndTheControlsUntouched) {
  struct Case {
    std::string text;
    const char* reason;
  };
  const std::string good = DEFAULT_TEXT;
  const Case cases[] = {
      {Replace(good, "clockwise keys Z C", "clockwise keys Z Q"), "line 5: Q is kept for the menus"},
      {Replace(good, "clockwise keys Z C", "clockwise keys Enter C"), "line 5: Enter is kept"},
      {Replace(good, "clockwise keys Z C", "clockwise keys Zed C"), "line 5: no key is called \"Zed\""},
      {Replace(good, "clockwise keys Z C", "clockwise keys Z z"), "line 5: no key"},  // names are exact
      {Replace(good, "clockwise keys Z C", "clockwise keys X C"), "line 6: X does two things"},
      {Replace(good, "clockwise keys Z C", "clockwise keys Z Z"), "line 5: Z does two things"},
      {Replace(good, "up buttons - -", "up buttons 2 -"), "line 12: 2 does two things"},
      {Replace(good, "left buttons - -", "left buttons 25 -"), "line 7: \"25\" is no button 1..24"},
      {Replace(good, "left buttons - -", "left buttons 0 -"), "is no button"},
      {Replace(good, "left buttons - -", "left buttons +1 -"), "is no button"},
      {Replace(good, "left buttons - -", "left buttons 99999999999 -"), "is no button"},
      {Replace(good, "left buttons - -", "left buttons -"), "line 7: is not"},
      {Replace(good, "left buttons - -", "left buttons - - -"), "line 7: is not"},
      {Replace(good, "left buttons - -", "left keys - -"), "line 7: \"left keys\" again"},
      {Replace(good, "left buttons - -", "jump buttons - -"), "line 7: is not"},
      {Replace(good, "left buttons - -", "left pedals - -"), "line 7: is not"},
      {Replace(good, "left buttons - -\n", ""), "no line for \"left buttons\""},
      {"", "no line for \"left keys\""},
  };
  for (const Case& c : cases) {
    Controls untouched;
    // Binding J gives the controls a known state, and after a refused parse they must still equal
    // it.
    BindControl(untouched, CONTROL_KEY, CONTROL_LEFT, 0, KEY_J);
    const Controls before = untouched;
    std::string reason;
    EXPECT_FALSE(ParseControls(c.text, untouched, reason)) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << "said: " << reason << "\nwanted: " << c.reason;
    EXPECT_EQ(untouched, before);
  }
}

TEST(Controls, AKeyTakenFromAnotherActionSwapsWithTheOneItReplaces) {
  struct Case {
    const char* what;
    int kind, action, slot, input;
    // Where input was before (-1: nowhere), and what that place holds now.
    int fromAction, fromSlot, taken;
  };
  const Case cases[] = {
      {"a free key replaces Z", CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_J, -1, 0, 0},
      {"X, counter-clockwise's, goes clockwise; Z goes the other way", CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_X,
       CONTROL_COUNTER, 0, KEY_Z},
      {"C and Z change places within clockwise", CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_C, CONTROL_CLOCKWISE, 1,
       KEY_Z},
      {"a button to an empty place leaves its old place empty", CONTROL_BUTTON, CONTROL_LEFT, 0, 3,
       CONTROL_CLOCKWISE, 1, 0},
      {"clearing a place", CONTROL_KEY, CONTROL_COUNTER, 1, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Controls controls = DefaultControls();
    const int old = controls.input[c.kind][c.action][c.slot];
    // BindControl reports where the input was before: action -1 if it was bound nowhere, or else
    // that action and slot, plus taken, the input the target held, which moves there.
    const BindMove move = BindControl(controls, c.kind, c.action, c.slot, c.input);
    EXPECT_EQ(controls.input[c.kind][c.action][c.slot], c.input);
    EXPECT_EQ(move.action, c.fromAction);
    if (c.fromAction >= 0) {
      EXPECT_EQ(move.slot, c.fromSlot);
      EXPECT_EQ(move.taken, old);
      EXPECT_EQ(controls.input[c.kind][c.fromAction][c.fromSlot], c.taken);
    }
    // Whatever moved, no input does two things, and the other kind is as it was.
    std::map<int, int> uses;
    for (const auto& action : controls.input[c.kind])
      for (int input : action) uses[input] += input != 0;
    for (const auto& [input, count] : uses) EXPECT_LE(count, 1) << "input " << input;
    // Kinds are 0 and 1, so this is the kind that was not rebound.
    const int other = 1 - c.kind;
    for (int a = 0; a < CONTROL_ACTIONS; ++a)
      for (int s = 0; s < CONTROL_SLOTS; ++s)
        EXPECT_EQ(controls.input[other][a][s], DefaultControls().input[other][a][s]);
  }
}

// The bits a key or button gives, from the platform's lists (0 when unlisted).
int BitsOf(const std::vector<PlatBinding>& list, int input) {
  int bits = 0;
  // Every entry for the input is ORed in, so an input that is not listed gives 0.
  for (const PlatBinding& b : list) bits |= b.input == input ? b.bits : 0;
  return bits;
}
bool Listed(const std::vector<PlatBinding>& list, int input) {
  for (const PlatBinding& b : list)
    if (b.input == input) return true;
  return false;
}

TEST(Controls, BindingsGiveEachPlaceItsOwnBitsAndUnheldTurnButtonsNothing) {
  const Controls defaults = DefaultControls();
  const std::vector<PlatBinding> keys = ControlKeyBindings(defaults);
  // Six actions with two keys each give 12 entries for the defaults.
  EXPECT_EQ(keys.size(), 12u);
  EXPECT_EQ(BitsOf(keys, KEY_Z), PAD_BUTTON1);
  EXPECT_EQ(BitsOf(keys, KEY_C), PAD_BUTTON3);
  EXPECT_EQ(BitsOf(keys, KEY_X), PAD_BUTTON2);
  EXPECT_EQ(BitsOf(keys, KEY_A), PAD_BUTTON4);
  EXPECT_EQ(BitsOf(keys, KEY_LEFT), PAD_LEFT);
  EXPECT_EQ(BitsOf(keys, 92), PAD_LEFT);  // the keypad's 4
  const std::vector<PlatBinding> buttons = ControlButtonBindings(defaults);
  ASSERT_EQ(buttons.size(), 4u) << "buttons past 4 keep their own bits";
  // Buttons 1 to 4 hold the turns by default, and each gives its own platform bits.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(BitsOf(buttons, k), PlatInputButton(k)) << "button " << k;

  Controls mine = defaults;
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_J);
  BindControl(mine, CONTROL_BUTTON, CONTROL_CLOCKWISE, 0, 6);
  BindControl(mine, CONTROL_BUTTON, CONTROL_DOWN, 0, 13);
  const std::vector<PlatBinding> myKeys = ControlKeyBindings(mine);
  EXPECT_EQ(BitsOf(myKeys, KEY_J), PAD_BUTTON1);
  // An unbound key is dropped from the list, while button 1, no longer bound, stays listed with no
  // bits, and button 5, never bound, is absent.
  EXPECT_FALSE(Listed(myKeys, KEY_Z)) << "Z does nothing now";
  const std::vector<PlatBinding> myButtons = ControlButtonBindings(mine);
  EXPECT_TRUE(Listed(myButtons, 1));
  EXPECT_EQ(BitsOf(myButtons, 1), 0) << "button 1 no longer turns";
  EXPECT_EQ(BitsOf(myButtons, 6), PAD_BUTTON1);
  EXPECT_EQ(BitsOf(myButtons, 13), PAD_DOWN);
  EXPECT_EQ(BitsOf(myButtons, 3), PAD_BUTTON3);
  EXPECT_FALSE(Listed(myButtons, 5));
}

TEST(Controls, EveryNamedKeyIsFoundByItsNameAndTheMenusKeysAreKept) {
  int named = 0;
  for (int usage = 1; usage < 256; ++usage) {
    const std::string name = KeyName(usage);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(KeyByName(name), usage) << name;
    // A space, tab or '-' in a name would clash with the file's fields and with '-' for an empty
    // slot; "KP-" is the one name allowed its '-'.
    EXPECT_EQ(name.find_first_of(" \t-"), name == "Minus" || name == "KP-" ? name.find('-') : std::string::npos)
        << "a name the file cannot hold: " << name;
  }
  EXPECT_GT(named, 90);
  // The parser refuses reserved keys, as it refuses Q and Enter in the cases above.
  for (const char* name : {"Esc", "Enter", "KPEnter", "Space", "Minus", "Equals", "KP-", "KP+", "Pause", "F1",
                           "F11", "P", "Q", "M", "Y", "N", "W", "H", "K"})
    EXPECT_TRUE(KeyReserved(KeyByName(name))) << name;
  for (const char* name : {"Z", "X", "C", "A", "J", "Left", "KP4", "LShift", "F2", "Tab"})
    EXPECT_FALSE(KeyReserved(KeyByName(name))) << name;
  EXPECT_EQ(ActionKeys(DefaultControls(), CONTROL_LEFT), "←");
  EXPECT_EQ(ActionKeys(DefaultControls(), CONTROL_CLOCKWISE), "Z/C");
}

// What the body wrote on stderr.
std::string Told(const std::function<void()>& body) {
  // stderr is flushed first so that output buffered earlier does not end up in the capture.
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  // The stderr descriptor is pointed at a temporary file, and saved keeps the old one so it can be
  // restored.
  dup2(fileno(file), STDERR_FILENO);
  body();
  // stderr is flushed again before restoring, so the body's output reaches the temporary file.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The file is rewound so that what was written is read back from the start.
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(ControlsFile, KeptInThePlayersFolderAndABadOneGivesTheDefaultsWithAWord) {
  TempDir home("zumbo-controls");
  const std::string dir = (home.path / "zumbo").string();
  const std::string path = ControlsPath(dir);
  EXPECT_EQ(path, dir + "/controls");
  // No folder gives no path.
  EXPECT_EQ(ControlsPath(""), "");
  Controls read;
  EXPECT_EQ(Told([&] { read = LoadControls(path); }), "") << "no file yet: the defaults, silently";
  EXPECT_EQ(read, DefaultControls());

  Controls mine = DefaultControls();
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, KEY_J);
  SaveControls(path, DefaultControls());
  SaveControls(path, mine);  // in place of the one before, if it still waits
  // Waits for the pending writes so that the load below sees the saved file.
  FinishFileWrites();
  EXPECT_EQ(LoadControls(path), mine);

  std::ofstream(path) << Replace(FormatControls(mine), "counter keys X A", "counter keys X Space");
  const std::string told = Told([&] { read = LoadControls(path); });
  EXPECT_EQ(read, DefaultControls());
  EXPECT_EQ(told, "zumbo: " + path + ": line 6: Space is kept for the menus; controls at their defaults\n");
}

}  // namespace
