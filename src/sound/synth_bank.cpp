// SPDX-License-Identifier: MIT
#include "sound/sound_bank.h"
#include "sound/synth.h"

// Makes at most one sound per call, into the first empty slot. It returns true while slots after
// it remain; with 11 names, filling slot 10 returns false.
bool MakeNextSound(SoundBank& bank) {
  const std::vector<std::string> names = SoundFileNames();
  if (bank.sounds.size() < names.size()) bank.sounds.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!bank.sounds[i].empty()) continue;
    bank.sounds[i] = MakeSound(names[i]);
    return i + 1 < names.size();
  }
  return false;
}
