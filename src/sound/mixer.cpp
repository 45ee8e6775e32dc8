// SPDX-License-Identifier: MIT
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Per-sample steps at 48 kHz: the limiter's release toward 1 (time constant
// about 60 ms) and the volume's straight glide (the whole range in 10 ms).
constexpr float LIMITER_RELEASE = 1.0f / (0.060f * 48000.0f);
constexpr float VOLUME_GLIDE = 1.0f / (0.010f * 48000.0f);

}  // namespace

void MixerPlay(Mixer& mixer, const std::vector<int16_t>& sound, uint64_t at) {
  if (sound.empty()) return;
  MixerVoice* chosen = &mixer.voices[0];
  for (MixerVoice& voice : mixer.voices) {
    if (!voice.sound) {
      chosen = &voice;
      break;
    }
    if (voice.started < chosen->started) chosen = &voice;
  }
  chosen->sound = &sound;
  chosen->position = 0;
  chosen->started = ++mixer.starts;
  chosen->startAt = at;
}

void MixerSetVolume(Mixer& mixer, float volume) { mixer.volume = std::clamp(volume, 0.0f, 1.0f); }

void MixerStopAll(Mixer& mixer) {
  for (MixerVoice& voice : mixer.voices) voice.sound = nullptr;
}

bool MixerBusy(const Mixer& mixer) {
  return std::any_of(std::begin(mixer.voices), std::end(mixer.voices),
                     [](const MixerVoice& voice) { return voice.sound != nullptr; });
}

void MixerSkip(Mixer& mixer, uint64_t count) {
  const uint64_t end = mixer.rendered + count;
  for (MixerVoice& voice : mixer.voices) {
    if (!voice.sound) continue;
    // A voice given an already rendered sample plays from the next one.
    const uint64_t from = std::max(voice.startAt, mixer.rendered);
    if (from >= end) continue;
    voice.position += end - from;
    if (voice.position >= voice.sound->size()) voice.sound = nullptr;
  }
  mixer.gain = mixer.volume;
  mixer.limiterGain = 1.0f;
  mixer.rendered = end;
}

bool MixerRender(Mixer& mixer, int16_t* out, int count) {
  // Most blocks are silence between cues. The release below stops moving the
  // limiter's gain once its step rounds away (just short of 1 after a peak),
  // so when no voice plays and neither gain moves, every sample of the loop
  // is 0 and changes nothing: the block is the same however it is cut.
  const float released = std::min(1.0f, mixer.limiterGain + (1.0f - mixer.limiterGain) * LIMITER_RELEASE);
  if (!MixerBusy(mixer) && mixer.gain == mixer.volume && released == mixer.limiterGain) {
    std::fill(out, out + count, int16_t{0});
    mixer.rendered += count;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    float sum = 0.0f;
    const uint64_t now = mixer.rendered + i;
    for (MixerVoice& voice : mixer.voices) {
      if (!voice.sound || voice.startAt > now) continue;
      sum += static_cast<float>((*voice.sound)[voice.position]);
      if (++voice.position == voice.sound->size()) voice.sound = nullptr;
    }
    if (mixer.gain != mixer.volume)
      mixer.gain = mixer.gain < mixer.volume ? std::min(mixer.volume, mixer.gain + VOLUME_GLIDE)
                                             : std::max(mixer.volume, mixer.gain - VOLUME_GLIDE);
    float x = sum * (1.0f / 32768.0f) * mixer.gain;

    const float peak = std::fabs(x) * mixer.limiterGain;
    if (peak > MIXER_CEILING) {
      mixer.limiterGain = MIXER_CEILING / std::fabs(x);
    } else {
      mixer.limiterGain = std::min(1.0f, mixer.limiterGain + (1.0f - mixer.limiterGain) * LIMITER_RELEASE);
      // The release may not carry this very sample over the ceiling.
      if (std::fabs(x) * mixer.limiterGain > MIXER_CEILING) mixer.limiterGain = MIXER_CEILING / std::fabs(x);
    }
    x *= mixer.limiterGain;
    const long s = std::lround(x * 32768.0f);
    out[i] = static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
  }
  mixer.rendered += count;
  return true;
}
