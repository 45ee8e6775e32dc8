// The replay script: one pad word per frame, runs of equal words, closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptEntry {
  int32_t pad = 0;
  int64_t count = 1;   // frames this entry lasts
  bool close = false;  // the frame's message processing reports the window closed
};

struct Script {
  std::vector<ScriptEntry> entries;
  // Frame k's entry, walking forward from the last lookup (frames are asked
  // for in order); frames past the end have pad 0 and an open window.
  ScriptEntry At(int64_t frame);

 private:
  size_t cursor_ = 0;
  int64_t cursorStart_ = 0;
};

// Parses the script text. false with error "line N: ..." on the first bad line.
bool ParseScript(const std::string& text, Script& script, std::string& error);
