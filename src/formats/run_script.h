// SPDX-License-Identifier: MIT
// The run script: one pad word per frame, runs of equal words as HEX*COUNT,
// "close" for a frame whose message processing reports the window closed,
// "endgame" for one whose message processing reports that the player ended
// the game in play (from the pause screen), and "#" comments; a saved run names its seed on the first line ("# seed S").
// The replay tool, the game's --watch and the saved runs all read and write
// this one format, here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --- Reading ---

struct ScriptEntry {
  int32_t pad = 0;
  int64_t count = 1;   // frames this entry lasts
  bool close = false;  // the frame's message processing reports the window closed
  bool endGame = false;  // ... reports that the player ended the game in play
};

// The entries of a run, packed: a script of 16 MiB may hold eight million of
// them, so each takes a byte saying how long its pad word and count are, then
// just those bytes (a frame of pad 0 is one byte).
class Script {
 public:
  // Appends an entry of one frame or more.
  void Add(const ScriptEntry& entry);
  // Walks the entries in order: `at` starts at 0; false past the last.
  bool Next(size_t& at, ScriptEntry& entry) const;
  bool Empty() const { return bytes_.empty(); }
  // The frames of all the entries together; false when they add up past the
  // largest frame number (no run lasts that long).
  bool Frames(int64_t& frames) const;
  // Frame k's entry, walking forward from the last lookup (frames are asked
  // for in order); frames past the end have pad 0 and an open window.
  ScriptEntry At(int64_t frame);

 private:
  std::vector<uint8_t> bytes_;
  int64_t frames_ = 0;
  bool endless_ = false;  // the counts add up past INT64_MAX
  size_t cursor_ = 0;     // where the entry of the last lookup starts in bytes_
  int64_t cursorStart_ = 0;
};

// Parses the script text. false with error "line N: ..." on the first bad line.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// The seed a script names on its first line ("# seed S", S a signed 32-bit
// decimal); false when the first line says no such thing.
bool ScriptSeedLine(const std::string& text, int32_t& seed);

// A game of a saved run, as its "# game FIRST SCORE" comment line names it:
// the frame the game's scene began on, and the score it ended with.
struct GameNote {
  int64_t firstFrame = 0;
  int64_t score = 0;
};

// The games a saved run notes, in the order they were played (none for runs
// written before games were noted, or for any other script).
std::vector<GameNote> ScriptGameNotes(const std::string& text);

// --- Writing ---

// A live run written down as it is played, so the replay tool (or the game's
// --watch) plays it again to the frame.
class RunScript {
 public:
  RunScript() : seed_(0) {}
  explicit RunScript(int32_t seed) : seed_(seed) {}
  // Frame k's entry; frames are added in order.
  void AddFrame(int32_t pad, bool close, bool endGame = false);
  int64_t Frames() const { return frames_; }
  int32_t Seed() const { return seed_; }
  // A game of the run has ended: it began on firstFrame and scored score.
  void NoteGame(int64_t firstFrame, int64_t score) { games_.push_back(GameNote{firstFrame, score}); }
  // "# seed S", a "# game FIRST SCORE" line for each game ended so far, then
  // runs of equal entries as HEX*COUNT, "close" for a close, "endgame" for a
  // game ended from the pause screen.
  std::string Text() const;

 private:
  int32_t seed_;
  int64_t frames_ = 0;
  Script done_;        // every entry but the last
  ScriptEntry last_;   // still growing while the frames repeat it
  bool hasLast_ = false;
  std::vector<GameNote> games_;
};
