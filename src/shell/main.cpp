// SPDX-License-Identifier: MIT
// The game, or with --watch a saved run of it played again in the window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/controls_file.h"
#include "formats/quote.h"
#include "formats/run_script.h"
#include "links/run_link.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "shell/frame_layers.h"
#include "records/record_store.h"
#include "shell/link_commands.h"
#include "shell/session.h"
#include "sound/sound_layer.h"
#include "userdata/file_writer.h"
#include "userdata/user_files.h"

namespace {

constexpr const char* USAGE =
    "usage: zumbo [--watch FILE|LINK | --watch-best | --link FILE [--page URL] | --submit FILE --server URL]";
// As the replay tool: a run longer than this is no run the game wrote.
constexpr size_t RUN_MAX_BYTES = size_t{16} << 20;

struct Watched {
  Script script;
  int64_t frames = 0;  // frames the run holds; the last one ends the watching
};

int32_t WatchedPad(void* user, int64_t frame) { return static_cast<Watched*>(user)->script.At(frame).pad; }

bool WatchedEndGame(void* user, int64_t frame) { return static_cast<Watched*>(user)->script.At(frame).endGame; }

int Fail(const std::string& message) {
  std::fprintf(stderr, "zumbo: %s\n", message.c_str());
  return 2;
}

// The game itself, with its layers, until it ends; the player's files are
// all written before the program ends.
int Play() {
  const int code = RunGame();
  FinishFileWrites();
  return code;
}

// Plays a saved run's text in the window; shown names it in messages.
int WatchText(std::string& text, const std::string& shown) {
  static Watched watched;
  int32_t seed = 0;
  if (!ScriptSeedLine(text, seed)) return Fail(shown + ": not a saved run (no \"# seed S\" first line)");
  std::string error;
  if (!ParseScript(text, watched.script, error)) return Fail(shown + ": " + error);
  if (!watched.script.Frames(watched.frames)) return Fail(shown + ": its frames add up past the largest frame number");
  if (watched.frames == 0) return Fail(shown + ": a saved run with no frames, nothing to watch");
  // The run's best game is the one watched (the best game of the records, in
  // its run); a run that notes no game is watched whole.
  int64_t gameFrom = -1, bestScore = -1;
  for (const GameNote& game : ScriptGameNotes(text)) {
    if (game.score > bestScore && game.firstFrame < watched.frames) {
      bestScore = game.score;
      gameFrom = game.firstFrame;
    }
  }
  text = std::string();  // the packed entries are all the watching needs

  // Set field by field like every user of the scripted platform: a designated
  // initialiser would have GCC warn of every field it leaves at its default.
  // The run's own close is not the watching's: the overlay ends it with its
  // end screen, on the watched game's last frame or the run's.
  ScriptedRun run;
  run.seed = seed;
  run.padWord = WatchedPad;
  run.endGameAt = WatchedEndGame;
  run.user = &watched;
  PlatUseWatch(run);
  PlatShowFramesFrom(std::max<int64_t>(gameFrom, 0));
  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  overlay.keepFiles = false;  // a watched game is no new record
  overlay.controlsPath = ControlsPath(overlay.dataDir);
  overlay.recordRun = false;
  overlay.watching = true;
  overlay.watchGameFrom = gameFrom;
  overlay.watchFrames = watched.frames;
  ClearFrameLayers();
  AddOverlayLayers(overlay);
  AddLiveSoundLayer();
  return Play();
}

int Watch(const std::string& path) {
  // The path as the replay tool shows one: no byte of it can mislead the terminal.
  const std::string shown = QuoteForMessage(path, 200);
  std::string text, reason;
  if (IsRunLink(path)) {
    if (!RunFromLink(path, RUN_MAX_BYTES, text, reason)) return Fail("cannot watch the link: " + reason);
    return WatchText(text, "the link's run");
  }
  switch (ReadSmallFile(path, RUN_MAX_BYTES, text, reason)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return Fail("cannot watch " + shown + ": no such file");
    case ReadStatus::TooLarge:
    case ReadStatus::Failed: return Fail("cannot watch " + shown + ": " + reason);
  }
  return WatchText(text, shown);
}

// The game, until the player leaves it; W on the title watches the best game
// in the same window's place and comes back to a new run of the game.
int PlayAndWatch() {
  for (;;) {
    OverlayOptions overlay;
    overlay.dataDir = UserDataDir();
    overlay.welcome = true;
    overlay.controlsPath = ControlsPath(overlay.dataDir);
    overlay.soundLevel = LiveSoundLevel;
    ClearFrameLayers();
    AddOverlayLayers(overlay);
    AddLiveSoundLayer();
    const int code = Play();
    if (code != 0 || !OverlayWatchAsked()) return code;
    const std::string best = BestRunPath(UserDataDir());
    if (best.empty()) return code;
    const int watchedCode = Watch(best);
    if (watchedCode != 0) return watchedCode;
    PlatUseLive();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (RunLinkCommand(argc, argv, code)) return code;
  if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) {
    if (argv[2][0] == '\0') return Fail(std::string("--watch needs a file name (") + USAGE + ")");
    return Watch(argv[2]);
  }
  if (argc == 2 && std::strcmp(argv[1], "--watch-best") == 0) {
    const std::string path = BestRunPath(UserDataDir());
    if (path.empty()) return Fail("no best game's run is kept yet: play a game first");
    return Watch(path);
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s\n", USAGE);
    return 0;
  }
  if (argc > 1) return Fail(std::string("unknown arguments (") + USAGE + ")");

  return PlayAndWatch();
}
