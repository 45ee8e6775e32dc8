// SPDX-License-Identifier: MIT
// Everything around the game that a player sees or keeps: the pause, hints,
// records on the title and the "new record" notice, the records file and the
// saved runs. Frame layers only: they read the game's state and never write
// it, never step its generator.
#pragma once

#include <string>

struct OverlayOptions {
  std::string dataDir;      // the player's folder (UserDataDir()); "" keeps nothing
  bool keepFiles = true;    // false: records are read only, and no game is added (a run played again)
  bool pause = true;        // the pause keys and screen
  bool recordRun = true;    // the run is written down and saved beside the records
  bool welcome = false;     // How to play opens by itself on a player's first start
  // The sound setting, for the volume bar the sound keys show; null: no bar.
  void (*soundLevel)(bool* on, int* volume) = nullptr;
  // The player's controls file (ControlsPath): read and put in force when the
  // run starts, and K on the title opens the Controls screen, which keeps its
  // changes there. Empty: the platform's keys as they are, and no screen.
  std::string controlsPath;
  bool watching = false;    // a saved run plays: the viewer's speeds, hold and step, its end screen
  // Watching: the frame the watched game begins on (earlier frames run
  // unseen; the watching ends with that game), or -1 to watch the whole run.
  int64_t watchGameFrom = -1;
  // Watching: the frames of the run; its last one ends the watching with the
  // end screen (0: the run closes by itself, with no hold and no end screen).
  int64_t watchFrames = 0;
  // The page on a touch screen: true while its on-screen buttons show, and
  // the hints then name those buttons, not keys; null: keys.
  bool (*touchScreen)() = nullptr;
};

// Registers the layers; call once before RunGame.
void AddOverlayLayers(const OverlayOptions& options);
// After RunGame: the player ended the run on the title asking to watch the
// best game (W).
bool OverlayWatchAsked();
