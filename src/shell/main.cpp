// The game, or with --watch a saved run of it played again in the window.
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/quote.h"
#include "formats/run_script.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "records/record_store.h"
#include "shell/session.h"
#include "sound/sound_layer.h"
#include "userdata/file_writer.h"
#include "userdata/user_files.h"

namespace {

constexpr const char* USAGE = "usage: zumbo [--watch FILE | --watch-best]";
// As the replay tool: a run longer than this is no run the game wrote.
constexpr size_t RUN_MAX_BYTES = size_t{16} << 20;

struct Watched {
  Script script;
  int64_t frames = 0;  // frames the run holds; the last one ends the watching
};

int32_t WatchedPad(void* user, int64_t frame) { return static_cast<Watched*>(user)->script.At(frame).pad; }

bool WatchedClose(void* user, int64_t frame) {
  Watched& watched = *static_cast<Watched*>(user);
  return frame + 1 >= watched.frames || watched.script.At(frame).close;
}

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

int Watch(const std::string& path) {
  static Watched watched;
  // The path as the replay tool shows one: no byte of it can mislead the terminal.
  const std::string shown = QuoteForMessage(path, 200);
  std::string text, reason;
  switch (ReadSmallFile(path, RUN_MAX_BYTES, text, reason)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return Fail("cannot watch " + shown + ": no such file");
    case ReadStatus::TooLarge:
    case ReadStatus::Failed: return Fail("cannot watch " + shown + ": " + reason);
  }
  int32_t seed = 0;
  if (!ScriptSeedLine(text, seed)) return Fail(shown + ": not a saved run (no \"# seed S\" first line)");
  std::string error;
  if (!ParseScript(text, watched.script, error)) return Fail(shown + ": " + error);
  if (!watched.script.Frames(watched.frames)) return Fail(shown + ": its frames add up past the largest frame number");
  if (watched.frames == 0) return Fail(shown + ": a saved run with no frames, nothing to watch");
  text = std::string();  // the packed entries are all the watching needs

  // Set field by field like every user of the scripted platform: a designated
  // initialiser would have GCC warn of every field it leaves at its default.
  ScriptedRun run;
  run.seed = seed;
  run.padWord = WatchedPad;
  run.closeAt = WatchedClose;
  run.endGameAt = WatchedEndGame;
  run.user = &watched;
  PlatUseWatch(run);
  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  overlay.keepFiles = false;  // a watched game is no new record
  overlay.recordRun = false;
  overlay.watching = true;
  AddOverlayLayers(overlay);
  AddLiveSoundLayer();
  return Play();
}

}  // namespace

int main(int argc, char** argv) {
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

  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  AddOverlayLayers(overlay);
  AddLiveSoundLayer();
  return Play();
}
