// SPDX-License-Identifier: MIT
#include "controls/controls.h"

#include <charconv>
#include <sstream>

#include "rules/input_bits.h"

namespace {

// Key usage numbers (platform.h) of the keys the defaults use.
enum : int {
  // Letters run from 4 (A) to 29 (Z), which KeyName and RESERVED_KEYS both count on, and the four
  // arrows are the consecutive numbers 79..82, which ActionKeys tests as a range.
  KEY_A = 4, KEY_C = 6, KEY_X = 27, KEY_Z = 29,
  KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_UP = 82,
  KEY_KP2 = 90, KEY_KP4 = 92, KEY_KP6 = 94, KEY_KP8 = 96,
};

struct NamedKey {
  int usage;
  const char* name;
};
// Every key a player may name. Letters and digits are added by KeyName.
constexpr NamedKey NAMED_KEYS[] = {
    {40, "Enter"},    {41, "Esc"},      {42, "Backspace"}, {43, "Tab"},     {44, "Space"},
    {45, "Minus"},    {46, "Equals"},   {47, "["},         {48, "]"},       {49, "\\"},
    {51, ";"},        {52, "'"},        {53, "`"},         {54, ","},       {55, "."},
    {56, "/"},        {57, "CapsLock"}, {72, "Pause"},     {73, "Insert"},  {74, "Home"},
    {75, "PageUp"},   {76, "Delete"},   {77, "End"},       {78, "PageDown"}, {79, "Right"},
    {80, "Left"},     {81, "Down"},     {82, "Up"},        {84, "KP/"},     {85, "KP*"},
    {86, "KP-"},      {87, "KP+"},      {88, "KPEnter"},   {98, "KP0"},     {99, "KP."},
    {224, "LCtrl"},   {225, "LShift"},  {226, "LAlt"},     {228, "RCtrl"},  {229, "RShift"},
    {230, "RAlt"},
};

// Esc Enter Space Minus Equals Pause KP- KP+ KPEnter F1 F11, and the letters
// P Q M Y N W H K.
constexpr int RESERVED_KEYS[] = {41, 40, 44, 45, 46, 72, 86, 87, 88, 58, 68,
                                 4 + 'P' - 'A', 4 + 'Q' - 'A', 4 + 'M' - 'A', 4 + 'Y' - 'A',
                                 4 + 'N' - 'A', 4 + 'W' - 'A', 4 + 'H' - 'A', 4 + 'K' - 'A'};

// Rows follow ControlAction's order. A direction gives the same bit from either place, while each
// turn's second place gives its own button bit: PAD_BUTTON3 for clockwise, PAD_BUTTON4 for
// counter.
constexpr int SLOT_BITS[CONTROL_ACTIONS][CONTROL_SLOTS] = {
    {PAD_LEFT, PAD_LEFT},       {PAD_RIGHT, PAD_RIGHT},     {PAD_DOWN, PAD_DOWN},
    {PAD_UP, PAD_UP},           {PAD_BUTTON1, PAD_BUTTON3}, {PAD_BUTTON2, PAD_BUTTON4},
};
// The bindings hand the platform these PAD_ values directly, so the pad's bits must be the
// platform's input bits.
static_assert(int{PAD_LEFT} == int{PLAT_INPUT_LEFT} && int{PAD_BUTTON1} == PlatInputButton(1));

// These three tables are indexed by ControlAction and must keep its order; ParseControls finds an
// action by the position of its word here.
constexpr const char* ACTION_WORDS[] = {"left", "right", "down", "up", "clockwise", "counter"};
constexpr const char* ACTION_NAMES[] = {"move left", "move right", "fall faster / down",
                                        "up (menus)", "turn clockwise", "turn counter-clockwise"};
constexpr const char* ACTION_NAMES_JA[] = {"左へ", "右へ", "速く落とす・下", "上（メニュー）", "右回り", "左回り"};
// Indexed by ControlKind, so "keys" is CONTROL_KEY and "buttons" is CONTROL_BUTTON.
constexpr const char* KIND_WORDS[] = {"keys", "buttons"};

// "-" or an input of kind; reason says why not.
bool ParseInput(const std::string& word, int kind, int& input, std::string& reason) {
  // "-" is an empty place, stored as 0.
  if (word == "-") {
    input = 0;
    return true;
  }
  // A key is known only by its exact name. An unknown name gives 0, and a known key the menus
  // answer is refused, so a reserved key never reaches a place.
  if (kind == CONTROL_KEY) {
    input = KeyByName(word);
    if (input == 0) reason = "no key is called \"" + word + "\"";
    else if (KeyReserved(input)) reason = word + " is kept for the menus";
    return input != 0 && !KeyReserved(input);
  }
  int value = 0;
  // The whole word must be decimal digits within 1..CONTROL_BUTTONS: "3x" stops early and fails
  // the end check, "-3" fails the range, and "+3" does not parse.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 1 || value > CONTROL_BUTTONS) {
    reason = "\"" + word + "\" is no button 1..24";
    return false;
  }
  input = value;
  return true;
}

// Writes each place the way ParseInput reads it back.
std::string InputWord(int kind, int input) {
  if (input == 0) return "-";
  return kind == CONTROL_KEY ? KeyName(input) : std::to_string(input);
}

}  // namespace

// Compares every place of both kinds, one by one.
bool operator==(const Controls& a, const Controls& b) {
  for (int k = 0; k < CONTROL_KINDS; ++k)
    for (int a_ = 0; a_ < CONTROL_ACTIONS; ++a_)
      for (int s = 0; s < CONTROL_SLOTS; ++s)
        if (a.input[k][a_][s] != b.input[k][a_][s]) return false;
  return true;
}

Controls DefaultControls() {
  Controls c;
  // One row per action in ControlAction's order: each direction gets its arrow key and its keypad
  // key, and each turn gets two letters.
  const int keys[CONTROL_ACTIONS][CONTROL_SLOTS] = {{KEY_LEFT, KEY_KP4}, {KEY_RIGHT, KEY_KP6}, {KEY_DOWN, KEY_KP2},
                                                    {KEY_UP, KEY_KP8},   {KEY_Z, KEY_C},       {KEY_X, KEY_A}};
  for (int a = 0; a < CONTROL_ACTIONS; ++a)
    for (int s = 0; s < CONTROL_SLOTS; ++s) c.input[CONTROL_KEY][a][s] = keys[a][s];
  // Only the turns get buttons; the directions' button places stay 0 from the zeroed Controls.
  c.input[CONTROL_BUTTON][CONTROL_CLOCKWISE][0] = 1;
  c.input[CONTROL_BUTTON][CONTROL_CLOCKWISE][1] = 3;
  c.input[CONTROL_BUTTON][CONTROL_COUNTER][0] = 2;
  c.input[CONTROL_BUTTON][CONTROL_COUNTER][1] = 4;
  return c;
}

// action must be below CONTROL_ACTIONS and slot below CONTROL_SLOTS; the tables are indexed
// without a check.
int ControlBits(int action, int slot) { return SLOT_BITS[action][slot]; }
const char* ControlActionName(int action) { return ACTION_NAMES[action]; }
const char* ControlActionNameJapanese(int action) { return ACTION_NAMES_JA[action]; }
const char* ControlActionWord(int action) { return ACTION_WORDS[action]; }

// Letters come from 4..29, and digits from 30..39 with 39 as '0'. Usages 58..69 give F1..F12, and
// 89..97 give KP1..KP9 (94 gives "KP6"); every other usage comes from the table.
std::string KeyName(int usage) {
  if (usage >= 4 && usage <= 29) return std::string(1, static_cast<char>('A' + usage - 4));
  if (usage >= 30 && usage <= 39) return std::string(1, usage == 39 ? '0' : static_cast<char>('1' + usage - 30));
  if (usage >= 58 && usage <= 69) return std::string("F").append(std::to_string(usage - 57));
  if (usage >= 89 && usage <= 97) return std::string("KP").append(std::to_string(usage - 88));
  for (const NamedKey& key : NAMED_KEYS)
    if (key.usage == usage) return key.name;
  // No name: such a key cannot be typed in the file or found by KeyByName.
  return "";
}

// Only the screens show arrows; the file keeps the names from KeyName.
std::string KeyLabel(int usage) {
  switch (usage) {
    case KEY_RIGHT: return "→";
    case KEY_LEFT: return "←";
    case KEY_DOWN: return "↓";
    case KEY_UP: return "↑";
  }
  return KeyName(usage);
}

std::string ActionKeys(const Controls& controls, int action) {
  const int* keys = controls.input[CONTROL_KEY][action];
  const auto arrow = [](int key) { return key >= KEY_RIGHT && key <= KEY_UP; };
  const auto keypadArrow = [](int key) { return key == KEY_KP2 || key == KEY_KP4 || key == KEY_KP6 || key == KEY_KP8; };
  std::string text;
  for (int s = 0; s < CONTROL_SLOTS; ++s) {
    // The keypad's arrows go without saying beside the arrow keys.
    if (keys[s] == 0 || (keypadArrow(keys[s]) && arrow(keys[1 - s]))) continue;
    if (!text.empty()) text += '/';
    text += KeyLabel(keys[s]);
  }
  return text.empty() ? "-" : text;
}

// Tries every usage 1..255 through KeyName, so the accepted names are exactly the ones KeyName
// writes, case and all ("z" finds nothing). The empty check keeps unnamed keys from matching.
int KeyByName(const std::string& name) {
  if (name.empty()) return 0;
  for (int usage = 1; usage < 256; ++usage)
    if (KeyName(usage) == name) return usage;
  return 0;
}

bool KeyReserved(int usage) {
  for (int key : RESERVED_KEYS)
    if (key == usage) return true;
  return false;
}

// Example: with the defaults, binding Z to left's first place finds Z in clockwise's first place.
// That place takes the Left arrow, and the move returned is {CONTROL_CLOCKWISE, 0, KEY_LEFT}.
// Input 0 only clears the place and returns action -1.
BindMove BindControl(Controls& controls, int kind, int action, int slot, int input) {
  auto& places = controls.input[kind];
  BindMove move;
  const int old = places[action][slot];
  if (input != 0) {
    for (int a = 0; a < CONTROL_ACTIONS; ++a)
      for (int s = 0; s < CONTROL_SLOTS; ++s)
        if (places[a][s] == input && !(a == action && s == slot)) {
          // old may be 0, which leaves the other place empty.
          places[a][s] = old;
          move = BindMove{a, s, old};
        }
  }
  places[action][slot] = input;
  return move;
}

// Empty places are skipped; bindings come out in action order, then slot order.
std::vector<PlatBinding> ControlKeyBindings(const Controls& controls) {
  std::vector<PlatBinding> keys;
  for (int a = 0; a < CONTROL_ACTIONS; ++a)
    for (int s = 0; s < CONTROL_SLOTS; ++s)
      if (const int key = controls.input[CONTROL_KEY][a][s]) keys.push_back({key, ControlBits(a, s)});
  return keys;
}

std::vector<PlatBinding> ControlButtonBindings(const Controls& controls) {
  // Sized one past CONTROL_BUTTONS so a button number indexes directly; index 0 stays unused.
  int bits[CONTROL_BUTTONS + 1] = {};
  bool held[CONTROL_BUTTONS + 1] = {};
  for (int a = 0; a < CONTROL_ACTIONS; ++a)
    for (int s = 0; s < CONTROL_SLOTS; ++s) {
      const int button = controls.input[CONTROL_BUTTON][a][s];
      // Skips empty places (0).
      if (button < 1 || button > CONTROL_BUTTONS) continue;
      // A button held by two places gets both places' bits.
      bits[button] |= ControlBits(a, s);
      held[button] = true;
    }
  std::vector<PlatBinding> buttons;
  // Buttons 1..4 give the game's turns by themselves: one no place holds
  // must give nothing.
  for (int button = 1; button <= CONTROL_BUTTONS; ++button)
    if (button <= 4 || held[button]) buttons.push_back({button, bits[button]});
  return buttons;
}

void ApplyControls(const Controls& controls) {
  PlatSetControls(ControlKeyBindings(controls), ControlButtonBindings(controls));
}

// All six key lines come first, then the six button lines, e.g. "left keys Left KP4" and
// "clockwise buttons 1 3" for the defaults.
std::string FormatControls(const Controls& controls) {
  std::string text;
  for (int k = 0; k < CONTROL_KINDS; ++k)
    for (int a = 0; a < CONTROL_ACTIONS; ++a) {
      text += std::string(ACTION_WORDS[a]) + " " + KIND_WORDS[k];
      for (int s = 0; s < CONTROL_SLOTS; ++s) text.append(" ").append(InputWord(k, controls.input[k][a][s]));
      text += "\n";
    }
  return text;
}

bool ParseControls(const std::string& text, Controls& controls, std::string& reason) {
  // Reads into a fresh copy and assigns it only after every check passes, so the caller's controls
  // are untouched on any failure.
  Controls read;
  bool seen[CONTROL_KINDS][CONTROL_ACTIONS] = {};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string at = "line " + std::to_string(number) + ": ";
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    // Blank lines are skipped but still counted, so reasons give the file's own line numbers.
    if (word.empty()) continue;
    int action = 0, kind = 0;
    while (action < CONTROL_ACTIONS && word[0] != ACTION_WORDS[action]) ++action;
    while (kind < CONTROL_KINDS && (word.size() < 2 || word[1] != KIND_WORDS[kind])) ++kind;
    // A valid line has exactly four words: action, kind and one input per place.
    if (word.size() != 2 + CONTROL_SLOTS || action == CONTROL_ACTIONS || kind == CONTROL_KINDS) {
      reason = at + "is not \"<action> keys|buttons <first> <second>\"";
      return false;
    }
    if (seen[kind][action]) {
      reason = at + "\"" + word[0] + " " + word[1] + "\" again";
      return false;
    }
    seen[kind][action] = true;
    for (int s = 0; s < CONTROL_SLOTS; ++s) {
      int& input = read.input[kind][action][s];
      std::string why;
      if (!ParseInput(word[2 + s], kind, input, why)) {
        reason = at + why;
        return false;
      }
      if (input == 0) continue;
      for (int a = 0; a < CONTROL_ACTIONS; ++a)
        for (int t = 0; t < CONTROL_SLOTS; ++t)
          if ((a != action || t < s) && seen[kind][a] && read.input[kind][a][t] == input) {
            reason = at + word[2 + s] + " does two things";
            return false;
          }
    }
  }
  // Every one of the twelve lines must be present.
  for (int k = 0; k < CONTROL_KINDS; ++k)
    for (int a = 0; a < CONTROL_ACTIONS; ++a)
      if (!seen[k][a]) {
        reason = std::string("no line for \"") + ACTION_WORDS[a] + " " + KIND_WORDS[k] + "\"";
        return false;
      }
  controls = read;
  return true;
}
