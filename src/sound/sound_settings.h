// SPDX-License-Identifier: MIT
// The player's sound setting, kept between runs in the user data folder
// ($XDG_DATA_HOME/zumbo/sound): on or off, and the volume in steps.
#pragma once

#include <string>

constexpr int SOUND_VOLUME_STEPS = 10;    // 0 silent .. 10 full
constexpr int SOUND_VOLUME_DEFAULT = 7;

struct SoundSettings {
  bool on = true;
  int volume = SOUND_VOLUME_DEFAULT;
};

// The mixer gain of a volume step: squared, so equal steps sound about equal.
float SoundVolumeGain(int volume);

// Text form: "sound on|off\nvolume N\n". Parse fails (with a reason) on any
// other line or value, leaving settings untouched.
std::string FormatSoundSettings(const SoundSettings& settings);
bool ParseSoundSettings(const std::string& text, SoundSettings& settings, std::string& reason);

// The file's path, or empty when the user data folder has no place.
std::string SoundSettingsPath();
// Loads the setting; a missing file gives the defaults silently, a bad one the
// defaults with one line on stderr.
SoundSettings LoadSoundSettings(const std::string& path);
// Writes it atomically, creating the folder, under the folder's lock.
bool WriteSoundSettings(const std::string& path, const SoundSettings& settings, std::string& reason);
// Posts the write to the writer thread, in place of one still waiting (the
// keys pressed again before it was written); the first trouble of a run is
// told on stderr, the rest not.
void SaveSoundSettings(const std::string& path, const SoundSettings& settings);
