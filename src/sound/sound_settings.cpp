// SPDX-License-Identifier: MIT
#include "sound/sound_settings.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "userdata/file_writer.h"
#include "userdata/player_file.h"
#include "userdata/user_files.h"

namespace {

// "volume N", N from 0 to SOUND_VOLUME_STEPS. A number past what an int
// holds is refused, never wrapped round to some volume.
bool VolumeLine(const std::string& line, int& volume) {
  constexpr std::string_view word = "volume";
  // The word must be followed by at least one blank, so "volume" alone and "volume7" are refused
  // here rather than being read as a number.
  if (line.compare(0, word.size(), word) != 0) return false;
  const char* first = line.data() + word.size();
  const char* const last = line.data() + line.size();
  if (first == last || (*first != ' ' && *first != '\t')) return false;
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  int value = -1;
  // from_chars takes a leading '-' but not '+' or blanks, and reports an out-of-range number as an
  // error. Trailing blanks leave end short of last and are refused. For example, "volume  7" gives
  // 7, while "volume 11" and "volume -1" are refused.
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < 0 || value > SOUND_VOLUME_STEPS) return false;
  volume = value;
  return true;
}

}  // namespace

// Volume 7 gives 0.7 × 0.7 = 0.49, volume 5 gives 0.25, and volume 10 gives 1.
float SoundVolumeGain(int volume) {
  const float v = static_cast<float>(volume) / SOUND_VOLUME_STEPS;
  return v * v;
}

std::string FormatSoundSettings(const SoundSettings& settings) {
  return std::string("sound ") + (settings.on ? "on" : "off") + "\nvolume " + std::to_string(settings.volume) +
         "\n";
}

bool ParseSoundSettings(const std::string& text, SoundSettings& settings, std::string& reason) {
  // Parsed into a fresh copy, so a failure leaves the caller's settings as they were. A success
  // sets every field, with defaults for any line that is absent: an empty text gives on and
  // SOUND_VOLUME_DEFAULT, not the earlier values.
  SoundSettings read;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counts blank lines too, so the reason names the line as an editor shows it.
    ++number;
    // Strips a CR so that files with CRLF line ends parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line == "sound on" || line == "sound off") {
      read.on = line == "sound on";
      continue;
    }
    if (VolumeLine(line, read.volume)) continue;
    reason = "line " + std::to_string(number) + " is neither \"sound on|off\" nor \"volume 0..10\"";
    return false;
  }
  settings = read;
  return true;
}

std::string SoundSettingsPath() {
  const std::string dir = UserDataDir();
  return dir.empty() ? std::string() : dir + "/sound";
}

SoundSettings LoadSoundSettings(const std::string& path) {
  SoundSettings settings;
  if (path.empty()) return settings;
  std::string text, reason;
  // A failed read puts its own reason in `reason`. A failed parse leaves `settings` at the
  // defaults.
  const ReadStatus status = ReadSmallFile(path, 4096, text, reason);
  if (status == ReadStatus::Missing) return settings;
  if (status != ReadStatus::Ok || !ParseSoundSettings(text, settings, reason)) {
    std::fprintf(stderr, "zumbo: %s: %s; sound at its defaults\n", path.c_str(), reason.c_str());
  }
  return settings;
}

bool WriteSoundSettings(const std::string& path, const SoundSettings& settings, std::string& reason) {
  return KeepPlayerFile(path, FormatSoundSettings(settings), reason);
}

void SaveSoundSettings(const std::string& path, const SoundSettings& settings) {
  // Each trouble is told once a run, however often the keys are pressed.
  static bool toldNoFolder = false;
  // toldNoFolder is read only here, on the calling thread, so a missing folder is reported once
  // per run.
  if (path.empty()) {
    if (!toldNoFolder) {
      std::fprintf(stderr, "zumbo: no user data folder (neither XDG_DATA_HOME nor HOME); sound setting not kept\n");
    }
    toldNoFolder = true;
    return;
  }
  PostFileWrite(
      [path, settings] {
        static bool toldFailure = false;  // the writer thread's
        std::string reason;
        // A success returns without setting toldFailure; once one failure has been told, later
        // failures return silently.
        if (WriteSoundSettings(path, settings, reason) || toldFailure) return;
        toldFailure = true;
        std::fprintf(stderr, "zumbo: cannot keep the sound setting in %s: %s\n", path.c_str(), reason.c_str());
      },
      "sound " + path);
}
