// SPDX-License-Identifier: MIT
#include "replay_entries.h"

#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "formats/run_script.h"
#include "replay/options.h"

int FuzzReplayScript(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    CheckMessage(error);
    // rfind at position 0 is a prefix test: the message must begin with "line ".
    if (error.rfind("line ", 0) != 0) Broken("a script error names its line", error);
    return 0;
  }
  int64_t start = 0;
  size_t at = 0;
  ScriptEntry entry;
  bool summed = true;  // the counts so far add up within 64 bits
  for (int i = 0; script.Next(at, entry); ++i) {
    if (entry.count < 1) Broken("every entry lasts a frame or more", std::to_string(entry.count));
    // Lookups stop after the first 64 entries and once the sum has overflowed, because start is
    // then no longer a frame index.
    if (i < 64 && summed) {
      const ScriptEntry got = script.At(start);
      if (got.pad != entry.pad || got.close != entry.close) Broken("an entry's first frame is that entry", "");
    }
    // Overflow is tested before adding. For example, with start at INT64_MAX - 5 and a count of 6,
    // summed turns false and start stays where it was.
    if (summed && entry.count > INT64_MAX - start) {
      summed = false;
    } else if (summed) {
      start += entry.count;
    }
  }
  int64_t frames = -1;
  // Frames must succeed exactly when the counts fit in 64 bits, and then give their sum.
  if (script.Frames(frames) != summed || (summed && frames != start)) Broken("the frames are the counts' sum", "");
  if (script.Empty() != (at == 0)) Broken("a script is empty when it has no entries", "");
  // The results are discarded: these calls only have to return without fault when jumping to the
  // last frame, back to the first, and forward again.
  script.At(INT64_MAX);
  script.At(0);
  script.At(INT64_MAX);
  return 0;
}

int FuzzReplayOptions(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"zumbo-replay"};
  std::string current;
  // Each NUL ends one argument, so "a\0\0b" gives "a", "", "b". A trailing NUL adds no empty
  // argument after it.
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  // The pointers point into args, which must stay unchanged until the parse is done.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ReplayOptions options;
  std::string error;
  if (!ParseReplayOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
    CheckMessage(error);
    return 0;
  }
  if (options.frames != -1 && options.frames < 1) Broken("frames are -1 or 1 or more", std::to_string(options.frames));
  // Shot frames and their folder must come together or not at all.
  if (options.shotDir.empty() != options.shots.empty()) Broken("shots come with their folder", options.shotDir);
  for (const int64_t frame : options.shots) {
    if (frame < 0) Broken("shot frames are 0 or more", std::to_string(frame));
  }
  return 0;
}
