// SPDX-License-Identifier: MIT
#include "sound/sound_bank.h"

#include <algorithm>

#include "platform/platform.h"
#include "sound/wav.h"

namespace {
// Bank order up to the clears follows CueKind, so a cue's index is its kind.
constexpr const char* BEFORE_CLEARS[] = {"cursor", "confirm", "fade", "step", "turn", "refused", "land"};
// Indices 0 to 6 equal the kinds CUE_CURSOR to CUE_LAND only while this list has exactly CUE_CLEAR
// names.
static_assert(std::size(BEFORE_CLEARS) == CUE_CLEAR);
}  // namespace

std::vector<std::string> SoundFileNames() {
  std::vector<std::string> names;
  for (const char* name : BEFORE_CLEARS) names.push_back(std::string(name) + ".wav");
  // The eight clears take indices 7 to 14 in link order, and gameover is index 15.
  for (int link = 1; link <= SOUND_CLEAR_LINKS; ++link) names.push_back("clear" + std::to_string(link) + ".wav");
  names.push_back("gameover.wav");
  return names;
}

int SoundIndexOf(const Cue& cue) {
  if (cue.kind < CUE_CLEAR) return cue.kind;
  // Link 2 gives 8, clear2.wav; link 12 clamps to 8 and gives 14; link 0 clamps to 1 and gives 7.
  if (cue.kind == CUE_CLEAR) return CUE_CLEAR + std::clamp(cue.link, 1, SOUND_CLEAR_LINKS) - 1;
  return CUE_CLEAR + SOUND_CLEAR_LINKS;  // game over
}

SoundBank LoadSoundBank(std::string& problems) {
  SoundBank bank;
  problems.clear();
  for (const std::string& name : SoundFileNames()) {
    const std::string path = "resource\\" + name;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> samples;
    std::string reason;
    if (!PlatReadGameFile(path.c_str(), bytes, reason) || !DecodeWav(bytes.data(), bytes.size(), samples, reason)) {
      if (!problems.empty()) problems += "; ";
      problems += name + ": " + reason;
      // The entry is empty whatever the failed step left in the samples.
      samples.clear();
    }
    // One entry per name, even on failure, keeps bank indices in SoundFileNames order.
    bank.sounds.push_back(std::move(samples));
  }
  return bank;
}
