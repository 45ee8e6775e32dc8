// SPDX-License-Identifier: MIT
// Sound around the game: a frame layer that watches the scenes for cues and
// plays them. Two ways to hear it: live through the platform's device, with
// the player's M / - / + keys and setting; or recorded, each frame's cues kept
// for the replay tool and the mix rendered into memory exactly as the live
// mixer renders it, one frame's worth of samples a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/cues.h"

// Samples a frame at 48 kHz and 60 frames a second: frame k's cues start at
// sample k * SOUND_FRAME_SAMPLES of a recording.
constexpr int SOUND_FRAME_SAMPLES = 800;

// Where the live layer's sounds come from: the files in resource/, or made in
// memory by the generator's own synthesis, one sound a frame from the first
// frame on (a cue whose sound is not made yet is silent).
enum class SoundSource { Files, Made };

// The game's sound: registers the live layer (call before RunGame). The
// device is opened as the run starts; no device means silence and one line.
void AddLiveSoundLayer(SoundSource source = SoundSource::Files);
// The live layer's setting now: sound on, and its volume (0 to 10).
void LiveSoundLevel(bool* on, int* volume);

// The live mix's gain at a fast-forward factor (PlatFastForward): factor
// times as many cues a second sum about sqrt(factor) times as loud, which
// would hold the limiter down; so each is played that much softer.
float SoundFastForwardGain(int factor);

struct SoundRecording {
  bool render = false;          // mix the cues into `audio`
  std::vector<Cue> frameCues;   // the cues of the frame now being flipped
  // The mix at the default volume, appended to each frame: the caller takes
  // it away as it goes (a long run's sound need not be held whole).
  std::vector<int16_t> audio;
};

// Registers a layer that fills `recording` frame by frame (it must outlive
// the run).
void AddSoundRecordingLayer(SoundRecording& recording);
// After the run: lets the sounds still playing ring out into `audio`, for at
// most this many frames' worth of samples.
constexpr int SOUND_RING_OUT_FRAMES = 600;
void FinishSoundRecording(SoundRecording& recording);
