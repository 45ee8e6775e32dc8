/*
 * RunScript collects each frame's pad word or window close as run-length entries and writes them
 * as text under a seed comment line. ScriptSeedLine reads that seed back from the first line of
 * such a text. Frames counts every frame added, however many were folded into one entry.
 */
#include "records/run_script.h"

#include <cinttypes>
#include <cstdio>

void RunScript::AddFrame(int32_t pad, bool close) {
  // A close frame's pad word is 0 by the format's definition.
  const uint32_t word = close ? 0u : static_cast<uint32_t>(pad);
  ++frames_;
  // Only consecutive equal pad words are folded into one entry. Each close stays its own entry and
  // is never counted up.
  if (!entries_.empty() && !close && !entries_.back().close && entries_.back().pad == word) {
    ++entries_.back().count;
    return;
  }
  entries_.push_back(Entry{word, close, 1});
}

std::string RunScript::Text() const {
  std::string text = "# seed " + std::to_string(seed_) + "\n";
  char line[48];
  for (const Entry& entry : entries_) {
    if (entry.close) {
      text += "close\n";
    } else if (entry.count == 1) {
      // Pad words are written in lowercase hexadecimal with no prefix.
      std::snprintf(line, sizeof line, "%x\n", entry.pad);
      text += line;
    } else {
      std::snprintf(line, sizeof line, "%x*%" PRId64 "\n", entry.pad, entry.count);
      text += line;
    }
  }
  return text;
}

// Leading blanks and a trailing CR are tolerated, and "#seed 42" reads as 42. "seed" must be
// followed by a blank, so "# seed42" is rejected.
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
  if (start == i || start == std::string::npos) return false;
  size_t stop = line.find_last_not_of(" \t") + 1;
  const std::string number = line.substr(start, stop - start);
  size_t digits = number[0] == '-' ? 1 : 0;
  // At most ten digits keeps the sum inside int64_t, and the range check below then rejects values
  // past 32 bits.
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
