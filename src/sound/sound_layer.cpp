// SPDX-License-Identifier: MIT
#include "sound/sound_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/platform.h"
#include "shell/frame_layers.h"
#include "shell/scene_view.h"
#include "sound/mixer.h"
#include "sound/sound_bank.h"
#include "sound/sound_settings.h"

namespace {

// How far ahead of the mix a frame's cues may be put before the schedule is
// taken to have lost the device's clock: half a second, more than a device
// takes to wake. And while the device plays, how much further ahead than
// they first were once it played: in sound that never pauses (watching
// fast) the frames' clock and the device's, which drift apart, are held
// together within 50 ms.
constexpr uint64_t CUE_AHEAD_MAX = 24000;
constexpr uint64_t CUE_DRIFT_MAX = 2400;
constexpr uint64_t NO_LEAD = ~uint64_t{0};

// A sound layer's one record: what it was added with, and the run's state,
// which its StartRun resets. The mixer is shared with the audio thread:
// touched only between PlatLockAudio and PlatUnlockAudio.
struct SoundState {
  SoundSource source = SoundSource::Files;
  SoundRecording* recording = nullptr;

  bool making = false;  // sounds still to be made, one a frame
  CueWatch watch;
  std::vector<Cue> cues;
  SoundBank bank;
  Mixer mixer;
  SoundSettings settings;
  std::string settingsPath;
  int fastForward = 1;  // the factor the volume was set for
  // The mix's sample this frame's cues start at (live): each frame is
  // SOUND_FRAME_SAMPLES / fast-forward samples after the one before.
  uint64_t cueAt = 0;
  uint64_t renderedAtCues = 0;  // the mix's clock when cues were last played
  uint64_t lead = NO_LEAD;      // how far ahead of the playing device they were first
};

// The live layer's and the recording layer's records.
SoundState live;
SoundState recorded;

void ResetForRun(SoundState& state) {
  SoundState fresh;
  fresh.source = state.source;
  fresh.recording = state.recording;
  state = std::move(fresh);
}

void LoadBank(SoundState& state) {
  std::string problems;
  state.bank = LoadSoundBank(problems);
  if (!problems.empty()) std::fprintf(stderr, "zumbo: some sounds are missing (%s)\n", problems.c_str());
}

void Play(SoundState& state, const Cue& cue, uint64_t at = 0) {
  MixerPlay(state.mixer, state.bank.sounds[SoundIndexOf(cue)], at);
}

bool Fill(void* user, int16_t* samples, int count) {
  return MixerRender(static_cast<SoundState*>(user)->mixer, samples, count);
}

void ApplySettings(SoundState& state) {
  const float gain = SoundVolumeGain(state.settings.volume) * SoundFastForwardGain(state.fastForward);
  MixerSetVolume(state.mixer, state.settings.on ? gain : 0.0f);
  if (!state.settings.on) MixerStopAll(state.mixer);
}

void LiveStartRun(void* user) {
  SoundState& state = *static_cast<SoundState*>(user);
  ResetForRun(state);
  state.settingsPath = SoundSettingsPath();
  state.settings = LoadSoundSettings(state.settingsPath);
  if (state.source == SoundSource::Files) LoadBank(state);
  state.making = state.source == SoundSource::Made;
  ApplySettings(state);
  // The first volume is where the gain starts, not something to glide to.
  state.mixer.gain = state.mixer.volume;
  // Switched off, the game starts no device at all.
  if (state.settings.on) PlatOpenAudio(Fill, &state);
}

void LiveBeforeFlip(void* user) {
  SoundState& state = *static_cast<SoundState*>(user);
  if (state.making) {
    PlatLockAudio();
    state.making = MakeNextSound(state.bank);
    PlatUnlockAudio();
  }
  state.cues.clear();
  WatchFrame(state.watch, CurrentScene.title, CurrentScene.puzzle, state.cues);
  const int fastForward = PlatFastForward();
  const uint64_t spacing = SOUND_FRAME_SAMPLES / fastForward;
  uint64_t at = state.cueAt;
  state.cueAt += spacing;
  if (fastForward != state.fastForward) {
    state.fastForward = fastForward;
    PlatLockAudio();
    ApplySettings(state);
    PlatUnlockAudio();
  }
  // Frames run unseen (before a watched game) are not heard either.
  if (state.cues.empty() || !state.settings.on || !PlatAudioOpen() || PlatFrameUnseen()) return;
  PlatLockAudio();
  // Cues start as far apart in the mix as their frames are in the run, as
  // the replay tool renders them: those raised while the device sleeps or
  // wakes would otherwise all start together on its first sample, louder.
  // After a silence, or once the device has drifted from the frames, the
  // schedule starts again at the mix's next sample.
  Mixer& mixer = state.mixer;
  // A device that stalled with sounds in it (a slow first connection to a
  // busy sound server can take a second) is behind the frames: it loses
  // what it could not play, rather than playing it late under what follows.
  if (MixerBusy(mixer) && at > mixer.rendered + CUE_AHEAD_MAX) {
    MixerSkip(mixer, at - mixer.rendered);
    // The lead is measured again once the device has played from here.
    state.renderedAtCues = mixer.rendered;
    state.lead = NO_LEAD;
  }
  const bool playing = mixer.rendered != state.renderedAtCues;
  if (playing && state.lead == NO_LEAD && at >= mixer.rendered) state.lead = at - mixer.rendered;
  if (!MixerBusy(mixer) || at < mixer.rendered || at > mixer.rendered + CUE_AHEAD_MAX ||
      (playing && state.lead != NO_LEAD && at > mixer.rendered + state.lead + CUE_DRIFT_MAX)) {
    at = mixer.rendered;
    state.cueAt = at + spacing;
    state.lead = NO_LEAD;
  }
  state.renderedAtCues = mixer.rendered;
  for (const Cue& cue : state.cues) Play(state, cue, at);
  PlatUnlockAudio();
  PlatWakeAudio();
}

// The player's M, - and +: in play, and under the pause screen as well.
void LiveKeys(void* user, uint32_t keys) {
  SoundState& state = *static_cast<SoundState*>(user);
  if ((keys & (PLAT_KEY_SOUND | PLAT_KEY_VOLUME_DOWN | PLAT_KEY_VOLUME_UP)) == 0) return;
  SoundSettings& settings = state.settings;
  if (keys & PLAT_KEY_SOUND) settings.on = !settings.on;
  // A volume key also switches sound on: the player wants to hear the change.
  if (keys & PLAT_KEY_VOLUME_DOWN) {
    settings.volume = std::max(0, settings.volume - 1);
    settings.on = true;
  }
  if (keys & PLAT_KEY_VOLUME_UP) {
    settings.volume = std::min(SOUND_VOLUME_STEPS, settings.volume + 1);
    settings.on = true;
  }
  const bool click = settings.on && (keys & (PLAT_KEY_VOLUME_DOWN | PLAT_KEY_VOLUME_UP));
  PlatLockAudio();
  ApplySettings(state);
  if (click) Play(state, Cue{CUE_CURSOR});
  PlatUnlockAudio();
  // Off stops every sound, and the silent device soon sleeps by itself; on
  // starts sound again (also after a device that went away).
  if (settings.on && !PlatAudioOpen()) PlatOpenAudio(Fill, &state);
  if (click) PlatWakeAudio();
  SaveSoundSettings(state.settingsPath, settings);
}

void LiveAfterMessages(void* user) { LiveKeys(user, LayerKeys()); }

void RecordStartRun(void* user) {
  SoundState& state = *static_cast<SoundState*>(user);
  ResetForRun(state);
  if (state.recording->render) LoadBank(state);
  MixerSetVolume(state.mixer, SoundVolumeGain(SOUND_VOLUME_DEFAULT));
  state.mixer.gain = state.mixer.volume;
}

void RecordBeforeFlip(void* user) {
  SoundState& state = *static_cast<SoundState*>(user);
  SoundRecording& recording = *state.recording;
  recording.frameCues.clear();
  WatchFrame(state.watch, CurrentScene.title, CurrentScene.puzzle, recording.frameCues);
  if (!recording.render) return;
  for (const Cue& cue : recording.frameCues) Play(state, cue);
  const size_t at = recording.audio.size();
  recording.audio.resize(at + SOUND_FRAME_SAMPLES);
  MixerRender(state.mixer, recording.audio.data() + at, SOUND_FRAME_SAMPLES);
}

}  // namespace

float SoundFastForwardGain(int factor) { return factor > 1 ? 1.0f / std::sqrt(static_cast<float>(factor)) : 1.0f; }

void AddLiveSoundLayer(SoundSource source) {
  live.source = source;
  AddFrameLayer(FrameLayer{.startRun = LiveStartRun,
                           .beforeFlip = LiveBeforeFlip,
                           .afterMessages = LiveAfterMessages,
                           .pausedKeys = LiveKeys,
                           .user = &live});
}

void LiveSoundLevel(bool* on, int* volume) {
  *on = live.settings.on;
  *volume = live.settings.volume;
}

void AddSoundRecordingLayer(SoundRecording& recording) {
  recorded.recording = &recording;
  AddFrameLayer(FrameLayer{.startRun = RecordStartRun, .beforeFlip = RecordBeforeFlip, .user = &recorded});
}

void FinishSoundRecording(SoundRecording& recording) {
  if (!recording.render) return;
  // Ten seconds is longer than any sound; it only bounds the loop.
  for (int frame = 0; frame < SOUND_RING_OUT_FRAMES && MixerBusy(recorded.mixer); ++frame) {
    const size_t at = recording.audio.size();
    recording.audio.resize(at + SOUND_FRAME_SAMPLES);
    MixerRender(recorded.mixer, recording.audio.data() + at, SOUND_FRAME_SAMPLES);
  }
}
