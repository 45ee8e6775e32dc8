// SPDX-License-Identifier: MIT
#include "file_entries.h"

#include <string>
#include <vector>

#include "formats/run_script.h"
#include "fuzz_checks.h"
#include "records/record_table.h"
#include "sound/sound_settings.h"
#include "sound/wav.h"

namespace {

// Longer runs are read but not written again: the point is the format, not
// the time a run of billions of frames would take.
constexpr int64_t REWRITTEN_FRAMES_MAX = 4096;

// The length is passed, so NUL bytes inside the input stay in the text rather than ending it.
std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

int FuzzRecords(const uint8_t* data, size_t size) {
  RecordTable table;
  // A best chain of 7 gives the table content that a refused parse could overwrite, so the
  // formatted text taken next shows any such change.
  table.bestChain = 7;
  const std::string before = FormatRecords(table);
  std::string reason;
  if (!ParseRecords(Text(data, size), table, reason)) {
    CheckMessage(reason);
    if (FormatRecords(table) != before) Broken("a refused file leaves the table alone", reason);
    return 0;
  }
  // After an accepted parse, every figure and the order of the games are checked. Then the table
  // is written and read back.
  if (table.games.size() > static_cast<size_t>(RECORDS_KEPT)) Broken("ten games at most", "");
  for (size_t i = 0; i < table.games.size(); ++i) {
    const GameRecord& game = table.games[i];
    if (game.score < 0 || game.maxChain < 0 || game.date < 0 || game.frames < 0) Broken("no negative figure", "");
    if (game.maxChain > table.bestChain) Broken("no game's chain beyond the best chain", "");
    if (!game.run.empty() && !IsRunName(game.run)) Broken("a run is named as the game names them", game.run);
    if (i > 0) {
      const GameRecord& above = table.games[i - 1];
      // Higher score first; on equal scores, the larger max chain first. For example, two games of
      // score 50 with chains 3 then 4 break the order.
      if (game.score > above.score || (game.score == above.score && game.maxChain > above.maxChain)) {
        Broken("the best game first", std::to_string(i));
      }
    }
  }
  const std::string written = FormatRecords(table);
  RecordTable again;
  if (!ParseRecords(written, again, reason)) Broken("a table read is written readable", reason);
  // The table read from the written text is formatted again and must give the same text, so the
  // written form reads back unchanged.
  if (FormatRecords(again) != written) Broken("a table reads back as it was written", written);
  return 0;
}

int FuzzSavedRun(const uint8_t* data, size_t size) {
  const std::string text = Text(data, size);
  int32_t seed = 0;
  // When there is no seed line, seed stays 0, and the rewritten run below uses that seed.
  if (ScriptSeedLine(text, seed)) {
    int32_t again = 0;
    if (!ScriptSeedLine("# seed " + std::to_string(seed) + "\n", again) || again != seed) {
      Broken("a seed read is written readable", std::to_string(seed));
    }
  }
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    CheckMessage(error);
    return 0;
  }
  int64_t frames = 0;
  // A script whose frame total cannot be had, or that is longer than REWRITTEN_FRAMES_MAX, is only
  // parsed, not rewritten.
  if (!script.Frames(frames) || frames > REWRITTEN_FRAMES_MAX) return 0;

  // The recorder writes the run down again; read back, it plays the same.
  RunScript run(seed);
  // One AddFrame per frame: a run of 4096 frames makes 4096 calls.
  for (int64_t k = 0; k < frames; ++k) {
    const ScriptEntry entry = script.At(k);
    run.AddFrame(entry.pad, entry.close);
  }
  const std::string written = run.Text();
  Script again;
  int32_t seedAgain = 0;
  int64_t framesAgain = -1;
  if (!ParseScript(written, again, error)) Broken("a run written reads", error);
  if (!ScriptSeedLine(written, seedAgain) || seedAgain != seed) Broken("a run written keeps its seed", written);
  if (!again.Frames(framesAgain) || framesAgain != frames) Broken("a run written keeps its frames", written);
  // The loop goes to frames inclusive, so both scripts must also agree on what At gives one frame
  // past the end.
  for (int64_t k = 0; k <= frames; ++k) {
    const ScriptEntry a = script.At(k);
    const ScriptEntry b = again.At(k);
    if (a.pad != b.pad || a.close != b.close) Broken("a run written plays the same", std::to_string(k));
  }
  return 0;
}

int FuzzSoundSetting(const uint8_t* data, size_t size) {
  // Off at volume 3 is the starting point that a refusal must leave untouched.
  SoundSettings settings{false, 3};
  std::string reason;
  if (!ParseSoundSettings(Text(data, size), settings, reason)) {
    CheckMessage(reason);
    if (settings.on || settings.volume != 3) Broken("a refused setting leaves the setting alone", reason);
    return 0;
  }
  // The range is 0 to SOUND_VOLUME_STEPS, both ends included.
  if (settings.volume < 0 || settings.volume > SOUND_VOLUME_STEPS) Broken("a volume in range", std::to_string(settings.volume));
  SoundSettings again;
  if (!ParseSoundSettings(FormatSoundSettings(settings), again, reason) || again.on != settings.on ||
      again.volume != settings.volume) {
    Broken("a setting reads back as it was written", reason);
  }
  return 0;
}

int FuzzWav(const uint8_t* data, size_t size) {
  std::vector<int16_t> samples;
  std::string reason;
  if (!DecodeWav(data, size, samples, reason)) {
    CheckMessage(reason);
    return 0;
  }
  if (samples.size() > SOUND_MAX_SAMPLES) Broken("no sound past the cap", std::to_string(samples.size()));
  // Each 16-bit sample needs two bytes of the file, so a 10-byte file can yield at most 5 samples.
  if (samples.size() * 2 > size) Broken("no more samples than the file holds", std::to_string(samples.size()));
  const std::string written = EncodeWav(samples);
  std::vector<int16_t> again;
  if (!DecodeWav(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, reason) || again != samples) {
    Broken("a sound read is written the same", reason);
  }
  return 0;
}
