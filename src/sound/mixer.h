// SPDX-License-Identifier: MIT
// The mixer: plays sounds over each other into one mono 16-bit stream at
// 48 kHz. Plain code with no device behind it, so the live game (pulled by the
// platform's audio thread), the replay tool's --audio file and the browser
// build all hear exactly the same samples for the same calls.
//
// A burst of cues never clips: voices are summed in floating point and a peak
// limiter holds the sum below -1 dBFS, taking the gain down at once on a peak
// and giving it back over about 60 ms. Volume changes glide over at most 10 ms so
// a key press makes no click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int MIXER_VOICES = 16;  // sounds at once; a new one replaces the oldest
constexpr float MIXER_CEILING = 0.8912509f;  // -1 dBFS

struct MixerVoice {
  const std::vector<int16_t>* sound = nullptr;  // nullptr: idle
  size_t position = 0;
  uint64_t started = 0;  // order of starts, for replacing the oldest
  uint64_t startAt = 0;  // the mix's sample it begins at (see Mixer::rendered)
};

struct Mixer {
  MixerVoice voices[MIXER_VOICES];
  uint64_t starts = 0;
  float volume = 1.0f;        // where the gain glides to
  float gain = 1.0f;          // the volume as applied now
  float limiterGain = 1.0f;
  uint64_t rendered = 0;      // samples rendered so far: the mix's clock
};

// Starts sound (kept alive by the caller while it plays) at sample `at` of
// the mix, or at the next sample when that one has been rendered already.
// A sound waiting for its sample holds a voice and keeps the mixer busy.
void MixerPlay(Mixer& mixer, const std::vector<int16_t>& sound, uint64_t at = 0);
// Master gain 0..1.
void MixerSetVolume(Mixer& mixer, float volume);
// Stops every voice at once (the sounds are about to go away).
void MixerStopAll(Mixer& mixer);
// True while any voice still has samples to play.
bool MixerBusy(const Mixer& mixer);
// Moves the mix's clock on by count samples without a sound: every voice is
// where rendering them would have left it (sounds that end in between are
// gone, waiting ones keep their sample), and the gains are settled.
void MixerSkip(Mixer& mixer, uint64_t count);
// The next count samples of the mix. false when they are silence that left
// the mixer as it was: nothing plays and no gain is still moving, so the
// device may as well sleep.
bool MixerRender(Mixer& mixer, int16_t* out, int count);
