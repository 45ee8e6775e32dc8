// SPDX-License-Identifier: MIT
// The game's sounds, one file per cue in resource/, and which one a cue plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/cues.h"

// Clears past this link of a chain ring with the highest one.
constexpr int SOUND_CLEAR_LINKS = 8;

// The file names in resource/, in bank order: cursor.wav ... clear1.wav ..
// clear8.wav, gameover.wav.
std::vector<std::string> SoundFileNames();

struct SoundBank {
  std::vector<std::vector<int16_t>> sounds;  // by SoundFileNames() order; empty when missing
};

// Loads every sound through the platform's file lookup. A file that cannot be
// read or decoded stays empty (that cue is silent); the reasons are joined
// into `problems`, empty when all loaded.
SoundBank LoadSoundBank(std::string& problems);

// The same bank made by the generator's synthesis instead of read from the
// files (the page ships none), one sound a call so the work can be spread
// over frames: makes the first sound still missing. false once every sound is
// made.
bool MakeNextSound(SoundBank& bank);

// The bank index a cue plays.
int SoundIndexOf(const Cue& cue);
