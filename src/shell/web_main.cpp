// SPDX-License-Identifier: MIT
// The game in a web page (the browser build's program). The same game, the
// same overlay and sound around it as on the desktop (records and the sound
// setting kept in the browser's storage; the sounds made in memory by the
// generator's synthesis instead of fetched), plus a read-only view of the run for the page's test
// hook (web/page.js: window.zumboTest).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/frame_json.h"
#include "formats/json_writer.h"
#include "formats/run_script.h"
#include "controls/controls_file.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "shell/frame_layers.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "sound/sound_layer.h"
#include "userdata/user_files.h"

// clang-format off
// The page's ?seed=N, when N is a signed 32-bit number as zumbo-replay --seed
// takes it; anything else there is refused on the console and the clock
// seeds the run.
EM_JS(int, PageSeedParameter, (int32_t* seed), {
  const text = new URLSearchParams(window.location.search).get('seed');
  if (text === null) return 0;
  if (!/^-?[0-9]{1,10}(?![^])/.test(text) || Number(text) < -2147483648 || Number(text) > 2147483647) {
    console.error('zumbo: ?seed=' + text + ' is not a signed 32-bit number; the clock seeds this run');
    return 0;
  }
  HEAP32[seed >> 2] = Number(text);
  return 1;
});
EM_JS(void, PageGameEnded, (int code), { if (Module.onZumboEnded) Module.onZumboEnded(code); });
// The page shows its on-screen buttons (a touch screen): the hints name them.
EM_JS(int, PageShowsTouchButtons, (), { return Module.zumboTouchButtons && Module.zumboTouchButtons() ? 1 : 0; });

// A run to watch instead of a game (a #run= or #watch= link, web/world.js):
// waits for Module.zumboWatchRun, a promise of the run's text or null, and
// returns the text's length (-1: no run to watch); PageTakeWatchedRun then
// copies it. A saved run is ASCII; anything else in it is only in comments.
EM_ASYNC_JS(int, PageWatchedRunLength, (), {
  const text = Module.zumboWatchRun ? await Module.zumboWatchRun : null;
  if (typeof text !== 'string') return -1;
  Module.zumboWatchText = text;
  return text.length;
});
EM_JS(void, PageTakeWatchedRun, (char* out, int length), {
  const text = Module.zumboWatchText;
  for (let i = 0; i < length; ++i) { const c = text.charCodeAt(i); HEAPU8[out + i] = c < 128 ? c : 63; }
  Module.zumboWatchText = null;
});

// The player's records between visits and beside other tabs: userdata/page_storage.js.
EM_JS(void, PageRestoreUserFiles, (const char* folder), { Module.zumboUserFiles.restore(UTF8ToString(folder)); });
EM_JS(void, PageSaveUserFiles, (), { Module.zumboUserFiles.save(); });
// clang-format on

namespace {

// What the test hook reads. It is filled by a frame layer, which reads the
// game's state and writes none of it.
struct RunView {
  bool watching = false;       // a linked run plays, not the player
  bool ended = false;          // the program has ended
  std::string lastFrameJson;   // watching: the replay tool's line of the frame last flipped
  int64_t frames = 0;          // frames flipped so far
  int32_t sceneAtFlip = SCENE_TITLE;
  RunScript run;
  std::string runText;         // the last text handed to the page
  JsonWriter json;
};
RunView view;

void ViewStartRun(void*) {
  const bool watching = view.watching;
  view = RunView{};
  view.watching = watching;
  view.run = RunScript(RunSeedWord());
}

void ViewBeforeFlip(void*) {
  view.sceneAtFlip = SceneId;
  ++view.frames;
  // A watched run's last frame stays readable after the program has ended;
  // the one run unseen after its end screen is no frame of the run.
  if (view.watching && !PlatFrameUnseen()) {
    view.json.Clear();
    WriteFrameJson(view.json, view.frames - 1, nullptr);
    view.lastFrameJson = view.json.Text();
  }
}

// The player's files are copied to the browser's storage this often (1 s),
// so a browser that ends without a word to the page loses at most the last
// second: a game over's record is written in the frame it happens.
constexpr int64_t SAVE_EVERY_FRAMES = 60;

void ViewAfterMessages(void*) {
  const bool closedNow = view.sceneAtFlip != SCENE_QUIT && SceneId == SCENE_QUIT;
  const bool endedNow = view.sceneAtFlip == SCENE_PUZZLE && SceneId == SCENE_TITLE;
  view.run.AddFrame(Pad ? Pad->now : 0, closedNow, endedNow);
  if (view.frames % SAVE_EVERY_FRAMES == 0 || SceneId == SCENE_QUIT) PageSaveUserFiles();
}

bool TouchButtonsShown() { return PageShowsTouchButtons() != 0; }

// The game's pad words are the player's own, read live.
int32_t LivePad(void*, int64_t) { return PlatReadViewerPad(); }

// A watched run, as the desktop's --watch plays one: the run's pad words and
// the games it ended from the pause screen. The watching ends with the
// overlay's end screen on its last frame, not with the run's own close.
struct Watched {
  Script script;
  int64_t frames = 0;
};
Watched watched;

int32_t WatchedPad(void*, int64_t frame) { return watched.script.At(frame).pad; }

bool WatchedEndGame(void*, int64_t frame) { return watched.script.At(frame).endGame; }

// The linked run, if the page was opened with one that reads as a saved run.
bool TakeWatchedRun(ScriptedRun& run) {
  const int length = PageWatchedRunLength();
  if (length < 0) return false;
  std::string text(static_cast<size_t>(length), '\0');
  PageTakeWatchedRun(text.data(), length);
  int32_t seed = 0;
  std::string error;
  if (!ScriptSeedLine(text, seed) || !ParseScript(text, watched.script, error) ||
      !watched.script.Frames(watched.frames) || watched.frames == 0) {
    EM_ASM({ console.error('zumbo: the linked run is no saved run; playing instead'); });
    return false;
  }
  run.seed = seed;
  run.padWord = WatchedPad;
  run.endGameAt = WatchedEndGame;
  return true;
}

}  // namespace

// The test hook's reads. The page calls them only while the game waits in a
// frame end, when the game's state is that of the frame last flipped.
extern "C" {

EMSCRIPTEN_KEEPALIVE double zumbo_view_frames() { return static_cast<double>(view.frames); }

EMSCRIPTEN_KEEPALIVE int32_t zumbo_view_seed() { return RunSeedWord(); }

// 0 title, 1 puzzle, 2 anything else.
EMSCRIPTEN_KEEPALIVE int zumbo_view_scene() {
  if (CurrentScene.title) return 0;
  if (CurrentScene.puzzle) return 1;
  return 2;
}

EMSCRIPTEN_KEEPALIVE const char* zumbo_view_run() {
  view.runText = view.run.Text();
  return view.runText.c_str();
}

// The replay tool's default line (no newline) for the frame last flipped.
EMSCRIPTEN_KEEPALIVE const char* zumbo_view_frame_json() {
  if (view.watching && view.ended) return view.lastFrameJson.c_str();
  view.json.Clear();
  if (view.frames > 0) WriteFrameJson(view.json, view.frames - 1, nullptr);
  return view.json.Text().c_str();
}

}  // extern "C"

int main() {
  // The run is seeded from the clock, or from ?seed=N to play a given game
  // (a test's run). The platform takes a given seed only with the input
  // coming from a run; here that run reads the live pad, so the game plays as
  // it always does, and its records are dated by the clock.
  int32_t seed = 0;
  ScriptedRun linked;
  view.watching = TakeWatchedRun(linked);
  if (view.watching) {
    PlatUseWatch(linked);
  } else if (PageSeedParameter(&seed)) {
    ScriptedRun run;
    run.seed = seed;
    run.padWord = LivePad;
    PlatUseWatch(run);
  }

  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  // A saved run is for watching with the desktop game; the page keeps none.
  overlay.recordRun = false;
  overlay.keepFiles = !view.watching;  // a watched game is no new record
  overlay.watching = view.watching;
  overlay.watchFrames = view.watching ? watched.frames : 0;
  overlay.welcome = !view.watching;
  overlay.soundLevel = LiveSoundLevel;
  overlay.controlsPath = ControlsPath(overlay.dataDir);
  overlay.touchScreen = TouchButtonsShown;
  PageRestoreUserFiles(overlay.dataDir.c_str());
  AddOverlayLayers(overlay);
  // The sounds are made over the first frames (the generator's work would
  // otherwise hold back the first title frame); the setting lives in the
  // player's folder, which is kept with the records.
  AddLiveSoundLayer(SoundSource::Made);
  // After the overlay: the records it writes at a game's end are then copied
  // in the same frame.
  AddFrameLayer(
      FrameLayer{.startRun = ViewStartRun, .beforeFlip = ViewBeforeFlip, .afterMessages = ViewAfterMessages});
  const int code = RunGame();
  view.ended = true;
  PageSaveUserFiles();
  PageGameEnded(code);
  return code;
}
