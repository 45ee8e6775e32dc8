// A live run written down as it is played: the seed word and each frame's pad
// word and window close, in the replay tool's script format with the seed on
// a first comment line, so the replay tool (or the game's --watch) plays it
// again to the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RunScript {
 public:
  RunScript() : seed_(0) {}
  explicit RunScript(int32_t seed) : seed_(seed) {}
  // Frame k's entry; frames are added in order.
  void AddFrame(int32_t pad, bool close);
  int64_t Frames() const { return frames_; }
  int32_t Seed() const { return seed_; }
  // "# seed S", then runs of equal entries as HEX*COUNT, "close" for a close.
  std::string Text() const;

 private:
  struct Entry {
    uint32_t pad;
    bool close;
    int64_t count;
  };
  int32_t seed_;
  int64_t frames_ = 0;
  std::vector<Entry> entries_;
};

// The seed a script names on its first line ("# seed S", S a signed 32-bit
// decimal); false when the first line says no such thing.
bool ScriptSeedLine(const std::string& text, int32_t& seed);
