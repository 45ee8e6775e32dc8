// SPDX-License-Identifier: MIT
#include "formats/run_script.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "formats/quote.h"

namespace {

// Strips only spaces and tabs from both ends; callers remove a line's CR before this, and an
// all-blank line comes back empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool ParseEntry(std::string_view text, ScriptEntry& entry, std::string& why) {
  if (text == "close") {
    entry = ScriptEntry{0, 1, true};
    return true;
  }
  if (text == "endgame") {
    entry = ScriptEntry{0, 1, false, true};
    return true;
  }
  std::string_view hex = text, count;
  // Only the first '*' splits the entry, so in "1*2*3" the count is "2*3", which the decimal check
  // below refuses.
  const size_t star = text.find('*');
  if (star != std::string_view::npos) {
    hex = text.substr(0, star);
    count = text.substr(star + 1);
  }
  // Eight hex digits fit 32 bits exactly, so the conversion below cannot overflow; "*5" lands here
  // with an empty pad word.
  if (hex.empty() || hex.size() > 8) {
    why = "expected a pad word of 1 to 8 hexadecimal digits, 'HEX*COUNT', 'close' or 'endgame'";
    return false;
  }
  for (const char c : hex) {
    if (!IsHexDigit(c)) {
      why = "not a hexadecimal pad word";
      return false;
    }
  }
  uint32_t word = 0;
  // Its result is not checked because every character passed the hex test above; "ffffffff" comes
  // out as -1 in the signed field, and Script::Add writes it back as the same four bytes.
  std::from_chars(hex.data(), hex.data() + hex.size(), word, 16);
  entry = ScriptEntry{static_cast<int32_t>(word), 1, false};
  if (star != std::string_view::npos) {
    int64_t n = 0;
    const auto result = std::from_chars(count.data(), count.data() + count.size(), n, 10);
    // from_chars takes no '+' and reports an out-of-range count as an error; the ptr test refuses
    // trailing text such as "3x", and n < 1 refuses "0" and "-3".
    if (count.empty() || result.ec != std::errc() || result.ptr != count.data() + count.size() || n < 1) {
      why = "the count after '*' must be a decimal number of 1 or more";
      return false;
    }
    entry.count = n;
  }
  return true;
}

}  // namespace

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  script = Script{};
  size_t start = 0;
  // The `<=` reads an empty text, or a last line with no newline, once; the break at the end of
  // the body stops the loop after that line.
  for (int line = 1; start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view raw(text.data() + start, end - start);
    // Drops the CR of a CRLF ending; the error below quotes this raw line, so its leading spaces
    // show but the CR does not.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view entryText = Trim(raw);
    if (!entryText.empty() && entryText.front() != '#') {
      ScriptEntry entry;
      std::string why;
      if (!ParseEntry(entryText, entry, why)) {
        error = "line " + std::to_string(line) + " " + QuoteForMessage(raw) + ": " + why;
        return false;
      }
      script.Add(entry);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

// An entry's head byte: bit 7 a close, bits 3-6 the count's bytes, bits 0-2
// the pad word's bytes (0 to 4), or END_GAME_HEAD for an end-game entry,
// whose pad word is 0 and needs none.
constexpr int END_GAME_HEAD = 7;

void Script::Add(const ScriptEntry& entry) {
  // An end-game entry's pad is written as 0 whatever entry.pad holds, and the count is stored less
  // one, so a one-frame entry needs no count bytes. Example: pad 0x1234 for 5 frames gives head
  // 0x0A (one count byte, two pad bytes), then 34 12 04.
  const auto pad = static_cast<uint32_t>(entry.endGame ? 0 : entry.pad);
  const auto more = static_cast<uint64_t>(entry.count - 1);  // a count is 1 or more
  // padBytes stays within 0 to 4, so it never equals END_GAME_HEAD; countBytes reaches at most 8,
  // which bits 3-6 can hold.
  int padBytes = 0;
  while (padBytes < 4 && (pad >> (8 * padBytes)) != 0) ++padBytes;
  int countBytes = 0;
  while (countBytes < 8 && (more >> (8 * countBytes)) != 0) ++countBytes;
  bytes_.push_back(
      static_cast<uint8_t>((entry.close ? 0x80 : 0) | countBytes << 3 | (entry.endGame ? END_GAME_HEAD : padBytes)));
  for (int i = 0; i < padBytes; ++i) bytes_.push_back(static_cast<uint8_t>(pad >> (8 * i)));
  for (int i = 0; i < countBytes; ++i) bytes_.push_back(static_cast<uint8_t>(more >> (8 * i)));
  // Written as a subtraction so that the test itself cannot overflow; once endless_ is set,
  // frames_ stops growing.
  if (endless_ || entry.count > INT64_MAX - frames_) {
    endless_ = true;
  } else {
    frames_ += entry.count;
  }
}

bool Script::Next(size_t& at, ScriptEntry& entry) const {
  if (at >= bytes_.size()) return false;
  const uint8_t head = bytes_[at++];
  // An end-game head is followed by no pad bytes, so the pad loop is skipped and pad stays 0; its
  // count bytes follow as for any entry.
  const bool endGame = (head & 7) == END_GAME_HEAD;
  uint32_t pad = 0;
  for (int i = 0; !endGame && i < (head & 7); ++i) pad |= uint32_t{bytes_[at++]} << (8 * i);
  uint64_t more = 0;
  for (int i = 0; i < (head >> 3 & 15); ++i) more |= uint64_t{bytes_[at++]} << (8 * i);
  entry = ScriptEntry{static_cast<int32_t>(pad), static_cast<int64_t>(more) + 1, (head & 0x80) != 0, endGame};
  return true;
}

bool Script::Frames(int64_t& frames) const {
  if (endless_) return false;
  frames = frames_;
  return true;
}

ScriptEntry Script::At(int64_t frame) {
  // A frame before the cursor's entry restarts the walk from the first entry; frames asked for in
  // order only walk forward.
  if (frame < cursorStart_) {
    cursor_ = 0;
    cursorStart_ = 0;
  }
  ScriptEntry entry;
  size_t next = cursor_;
  // Example: counts 3 then 2, frame 4: 4 - 0 is not below 3, so cursorStart_ becomes 3; then 4 - 3
  // = 1 is below 2 and the second entry is returned.
  while (Next(next, entry)) {
    // frame - cursorStart_, never cursorStart_ + count: the counts of a script
    // may add up past the largest frame number.
    if (frame - cursorStart_ < entry.count) return entry;
    cursorStart_ += entry.count;
    cursor_ = next;
  }
  return ScriptEntry{};
}

void RunScript::AddFrame(int32_t pad, bool close, bool endGame) {
  // A close's or an end of game's pad word is 0 by the format's definition;
  // a close wins when both arrive in one frame.
  endGame = endGame && !close;
  const int32_t word = close || endGame ? 0 : pad;
  ++frames_;
  // Only an ordinary frame equal to the growing entry extends it, so closes and ends of game keep
  // count 1. Example: pads 5, 5, 5 leave last_ as 5 for 3 frames; a following 6 moves it into
  // done_ and starts 6 for 1.
  if (hasLast_ && !close && !endGame && !last_.close && !last_.endGame && last_.pad == word) {
    ++last_.count;
    return;
  }
  if (hasLast_) done_.Add(last_);
  last_ = ScriptEntry{word, 1, close, endGame};
  hasLast_ = true;
}

std::string RunScript::Text() const {
  std::string text = "# seed " + std::to_string(seed_) + "\n";
  char line[64];
  for (const GameNote& game : games_) {
    std::snprintf(line, sizeof line, "# game %" PRId64 " %" PRId64 "\n", game.firstFrame, game.score);
    text += line;
  }
  const auto put = [&](const ScriptEntry& entry) {
    const auto word = static_cast<uint32_t>(entry.pad);
    if (entry.close) {
      text += "close\n";
    } else if (entry.endGame) {
      text += "endgame\n";
    } else if (entry.count == 1) {
      // Lower-case hex without leading zeros, which ParseEntry reads back; a negative pad prints
      // as its 32-bit pattern, -1 as ffffffff.
      std::snprintf(line, sizeof line, "%x\n", word);
      text += line;
    } else {
      std::snprintf(line, sizeof line, "%x*%" PRId64 "\n", word, entry.count);
      text += line;
    }
  };
  size_t at = 0;
  ScriptEntry entry;
  while (done_.Next(at, entry)) put(entry);
  if (hasLast_) put(last_);
  return text;
}

bool ScriptSeedLine(const std::string& text, int32_t& seed) {
  const size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 4, "seed") != 0) return false;
  i += 4;
  const size_t start = line.find_first_not_of(" \t", i);
  // "seed" must be followed by at least one space or tab and then a number, which refuses "#
  // seedling" and a bare "# seed".
  if (start == i || start == std::string::npos) return false;
  size_t stop = line.find_last_not_of(" \t") + 1;
  const std::string number = line.substr(start, stop - start);
  size_t digits = number[0] == '-' ? 1 : 0;
  // At most ten digits after an optional '-' keep value within int64_t until the range test;
  // "-2147483648" passes it, "4294967296" fails it.
  if (digits == number.size() || number.size() - digits > 10) return false;
  int64_t value = 0;
  for (size_t k = digits; k < number.size(); ++k) {
    if (number[k] < '0' || number[k] > '9') return false;
    value = value * 10 + (number[k] - '0');
  }
  if (digits) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  seed = static_cast<int32_t>(value);
  return true;
}

std::vector<GameNote> ScriptGameNotes(const std::string& text) {
  std::vector<GameNote> games;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // The notes follow the seed line; the first entry ends them.
    std::string_view raw(text.data() + start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    if (!line.empty() && line.front() != '#') break;
    long long first = 0, score = 0;
    char tail = 0;
    // A result of exactly two means nothing followed the score, since %c would have matched it;
    // the seed line and other comments match fewer and are skipped.
    if (std::sscanf(std::string(line).c_str(), "# game %lld %lld %c", &first, &score, &tail) == 2 && first >= 0)
      games.push_back(GameNote{first, score});
    start = end + 1;
  }
  return games;
}
