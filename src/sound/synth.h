// SPDX-License-Identifier: MIT
// The game's sounds, synthesised: every cue built from a few sine partials
// under simple envelopes, then cleaned and levelled the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Loudness as the ear takes a short cue: the strongest 20 ms of it, as RMS
// relative to full scale.
double ShortLoudness(const std::vector<double>& signal);

// The finished cue for a bank file name ("step.wav", "clear3.wav", ...):
// DC removed, soft edges, levelled, 16-bit. Empty for an unknown name.
std::vector<int16_t> MakeSound(const std::string& fileName);
