// SPDX-License-Identifier: MIT
#include "userdata/leftover_names.h"

#include <cstring>

namespace {

bool IsTempLetters(const std::string& letters, bool strict) {
  if (letters.size() != 6) return false;
  bool mixed = !strict;
  for (char c : letters) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool other = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!lower && !other) return false;
    mixed = mixed || other;
  }
  return mixed;
}

}  // namespace

bool IsLeftoverName(const std::string& name) {
  const size_t partial = name.rfind(PARTIAL_SUFFIX);
  if (partial != std::string::npos && partial > 0) {
    return IsTempLetters(name.substr(partial + std::strlen(PARTIAL_SUFFIX)), false);
  }
  // Earlier versions wrote NAME.XXXXXX. Those of the game's own files are
  // taken only when the letters are no lower-case word, so that a player's
  // own "records.txt.backup" stays.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string base = name.substr(0, dot);
  const bool ours = base == "records.txt" || base == "sound" ||
                    (base.compare(0, 4, "run-") == 0 && base.size() > 8 &&
                     base.compare(base.size() - 4, 4, ".txt") == 0);
  return ours && IsTempLetters(name.substr(dot + 1), true);
}

