// SPDX-License-Identifier: MIT
#include "overlay/overlay.h"

#include <algorithm>
#include <utility>

#include "controls/controls.h"
#include "controls/controls_file.h"
#include "formats/run_script.h"
#include "overlay/controls_screen.h"
#include "overlay/first_start.h"
#include "overlay/how_to_play.h"
#include "overlay/overlay_draw.h"
#include "overlay/watch_controls.h"
#include "platform/platform.h"
#include "puzzle/puzzle_scene.h"
#include "rules/input_bits.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "shell/frame_layers.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "title/title_scene.h"

namespace {

// The player has left the pad alone this long (10 s) before the controls show.
constexpr int IDLE_HINT_FRAMES = 600;
// While paused the screen is shown again at least this often (ms), for a
// window system that lost what it showed.
constexpr int PAUSE_WAKE_MS = 250;
// A sound key's volume bar shows this long (1 s).
constexpr int VOLUME_BAR_FRAMES = 60;
constexpr uint32_t SOUND_KEYS = PLAT_KEY_SOUND | PLAT_KEY_VOLUME_DOWN | PLAT_KEY_VOLUME_UP;

// The overlay's one record: the options it was added with, and the run's
// state, which StartRun resets.
struct Overlay {
  OverlayOptions options;
  RecordKeeper records;
  RunScript run;
  std::string runName;
  bool runHasGame = false;

  // The game now playing.
  const PuzzleScene* game = nullptr;
  int32_t gameFrames = 0;
  bool gameOverSeen = false;
  int newRecordRank = -1;
  int64_t newRecordScore = 0;
  int32_t idleFrames = 0;

  int32_t sceneAtFlip = SCENE_TITLE;
  int64_t frame = -1;          // the frame whose end this is, from 0
  int64_t gameFirstFrame = 0;  // the frame the game now playing began on
  bool watchAsked = false;     // W on the title: the run ends to watch the best game
  bool welcomeDue = false;     // a new player: How to play opens on the first title frame
  int volumeBarFrames = 0;     // frames the volume bar still shows
  Controls controls = DefaultControls();  // the player's, as in force

  // Watching a saved run.
  WatchControls watch;
  const PuzzleScene* watched = nullptr;  // the watched game, once it began
};

Overlay overlay;

// The platform is up and the run seeded; no frame has run yet.
void StartRun(void* user) {
  Overlay& o = *static_cast<Overlay*>(user);
  Overlay fresh;
  fresh.options = o.options;
  o = std::move(fresh);
  const int64_t now = PlatCalendarSeconds();
  OpenRecordKeeper(o.records, o.options.dataDir, now, o.options.keepFiles);
  o.run = RunScript(RunSeedWord());
  o.runName = RunName(now, PlatProcessId());
  o.welcomeDue = o.options.welcome && PlayerIsNew(o.options.dataDir);
  if (!o.options.controlsPath.empty()) {
    o.controls = LoadControls(o.options.controlsPath);
    ApplyControls(o.controls);
  }
}


// The run so far, written out later by the writer thread.
RunText RunAsItStands(const Overlay& o) {
  return [run = o.run] { return run.Text(); };
}

void SaveRun(Overlay& o) {
  if (!o.options.recordRun || !o.runHasGame) return;
  KeepRun(o.records, o.runName, RunAsItStands(o));
}

void GameOver(Overlay& o, const PuzzleScene& game) {
  // A game played again (watched, replayed) was kept when it was played.
  if (!o.options.keepFiles) return;
  o.run.NoteGame(o.gameFirstFrame, game.score);
  GameRecord record{game.score, game.maxChain, PlatCalendarSeconds(), o.gameFrames,
                    o.options.recordRun ? o.runName : ""};
  o.newRecordRank = KeepGame(o.records, record, RunAsItStands(o));
  o.newRecordScore = game.score;
}

void FollowGame(Overlay& o) {
  const PuzzleScene* game = CurrentScene.puzzle;
  if (game != o.game) {
    o.game = game;
    o.gameFirstFrame = o.frame;
    o.gameFrames = 0;
    o.gameOverSeen = false;
    o.newRecordRank = -1;
    o.idleFrames = 0;
  }
  if (!game) return;
  o.runHasGame = true;
  if (game->phase == PHASE_GAME_OVER) {
    if (!o.gameOverSeen) {
      o.gameOverSeen = true;
      GameOver(o, *game);
    }
    return;
  }
  ++o.gameFrames;
  o.idleFrames = Pad && Pad->now == 0 ? o.idleFrames + 1 : 0;
}

// The banner's view of the run at this frame.
WatchView WatchNow(const Overlay& o) {
  WatchView view;
  if (const PuzzleScene* game = CurrentScene.puzzle) {
    view.gameFrames = o.gameFrames;
    view.score = game->score;
    view.maxChain = game->maxChain;
  }
  return view;
}

// Hints name the page's on-screen buttons while they show.
bool TouchHints(const Overlay& o) { return o.options.touchScreen && o.options.touchScreen(); }

// What the hints name: the player's keys, or the page's buttons while they
// show.
HintKeys Hints(const Overlay& o) {
  const Controls& controls = o.controls;
  HintKeys keys;
  keys.touch = TouchHints(o);
  keys.controlsScreen = !o.options.controlsPath.empty();
  keys.left = ActionKeys(controls, CONTROL_LEFT);
  keys.right = ActionKeys(controls, CONTROL_RIGHT);
  keys.down = ActionKeys(controls, CONTROL_DOWN);
  keys.clockwise = ActionKeys(controls, CONTROL_CLOCKWISE);
  keys.counter = ActionKeys(controls, CONTROL_COUNTER);
  const auto buttons = [&](int action) {
    std::string text;
    for (int button : controls.input[CONTROL_BUTTON][action])
      if (button) text += (text.empty() ? "" : "/") + std::to_string(button);
    return text.empty() ? std::string(1, '-') : text;
  };
  keys.clockwiseButtons = buttons(CONTROL_CLOCKWISE);
  keys.counterButtons = buttons(CONTROL_COUNTER);
  // Any turn key chooses on the title; the hint names the first.
  int start = 0;
  for (int action : {CONTROL_CLOCKWISE, CONTROL_COUNTER})
    for (int key : controls.input[CONTROL_KEY][action])
      if (start == 0) start = key;
  keys.start = start ? KeyLabel(start) : std::string(1, '-');
  return keys;
}

void DrawVolume(const Overlay& o) {
  bool on = false;
  int volume = 0;
  o.options.soundLevel(&on, &volume);
  DrawVolumeBar(on, volume);
}

void BeforeFlip(void* user) {
  Overlay& o = *static_cast<Overlay*>(user);
  o.sceneAtFlip = SceneId;
  FollowRecordSaves(o.records);
  if (o.volumeBarFrames > 0 && o.options.soundLevel) {
    --o.volumeBarFrames;
    DrawVolume(o);
  }
  if (const TitleScene* title = CurrentScene.title) {
    // The fade to the game whitens everything; the overlay goes with it.
    if (!title->fading) {
      if (!o.options.watching) DrawTitleHints(o.records.bestRunKept, Hints(o));
      DrawTitleRecords(o.records.shown.table);
      if (o.options.watching) DrawWatchBanner(WatchNow(o));
    }
    return;
  } else if (const PuzzleScene* game = CurrentScene.puzzle) {
    if (game->phase == PHASE_GAME_OVER) {
      if (game == o.game && o.newRecordRank >= 0) DrawNewRecordNotice(o.newRecordRank, o.newRecordScore);
    } else if (o.idleFrames >= IDLE_HINT_FRAMES && game->phase == PHASE_CONTROL) {
      DrawIdleHint(Hints(o));
    }
    if (o.options.watching) DrawWatchBanner(WatchNow(o));
  }
}

// What the player answers on the pause screen's question "end this game?":
// Y or Enter or the pad's first button is yes; N, Esc/P or its second is no.
enum class Answer { None, Yes, No };

Answer AnswerIn(uint32_t keys, int padPressed) {
  if ((keys & PLAT_KEY_YES) || (padPressed & PlatInputButton(1))) return Answer::Yes;
  if ((keys & (PLAT_KEY_NO | PLAT_KEY_PAUSE)) || (padPressed & PlatInputButton(2))) return Answer::No;
  return Answer::None;
}

// Holds the game at the end of this frame until the player resumes, or ends
// the game (Q, then yes): no frame advances and the generator is not stepped
// meanwhile.
void Pause(const Overlay& o) {
  PlatSetSoundPaused(true);
  PlatKeepFrame();
  bool asking = false;
  bool soundKeys = false;  // the volume bar shows from the first sound key on
  int padHeld = PlatReadViewerPad();
  for (;;) {
    PlatDrawKeptFrame();
    DrawPauseScreen(asking, TouchHints(o));
    if (soundKeys && o.options.soundLevel) DrawVolume(o);
    if (PlatShowAndWait(PAUSE_WAKE_MS) < 0) break;  // closed: the frame end sees it next
    const uint32_t keys = PlatReadExtraKeys();
    const int pad = PlatReadViewerPad();
    const int padPressed = pad & ~padHeld;
    padHeld = pad;
    RunLayersPausedKeys(keys);
    soundKeys = soundKeys || (keys & SOUND_KEYS);
    if (asking) {
      const Answer answer = AnswerIn(keys, padPressed);
      if (answer == Answer::Yes) {
        PlatRequestEndGame();
        break;
      }
      if (answer == Answer::No) asking = false;
    } else if (keys & PLAT_KEY_QUIT) {
      asking = true;
    } else if (keys & PLAT_KEY_PAUSE) {
      break;
    }
  }
  // The game's own frame again, with its blend and clip, for the clear.
  PlatDrawKeptFrame();
  PlatSetSoundPaused(false);
}

// A click on START or EXIT: the pad presses a player would make to choose
// it (the cursor moved there, then the first button), fed to the next frames'
// pad reads, so a saved run replays the click as those presses.
void FollowTitleClick(const TitleScene& title, int x, int y) {
  // The entries' pictures, 232 x 80, centred on (400, 350) and (400, 450).
  if (x < 400 - 116 || x >= 400 + 116) return;
  int entry = -1;
  if (y >= 350 - 40 && y < 350 + 40) entry = 0;
  if (y >= 450 - 40 && y < 450 + 40) entry = 1;
  if (entry < 0) return;
  const int move = entry == title.cursor ? 0 : entry == 0 ? PAD_UP : PAD_DOWN;
  const int presses[] = {move, PAD_BUTTON1, PAD_BUTTON1, 0};
  PlatFeedPad(move ? presses : presses + 1, move ? 4 : 3);
}

// The end of a frame of a watched run: frames before the watched game run
// unseen; its first frame is held until the viewer lets it go; its last (or
// the run's) stays with the end screen until a key.
void Watching(Overlay& o) {
  // A run of unknown length plays through and closes by itself.
  if (o.options.watchFrames <= 0) {
    WatchFrameEnd(o.watch, WatchNow(o), false);
    return;
  }
  int64_t& first = o.options.watchGameFrom;
  if (o.frame < first) return;
  // The first frame the viewer sees is held, whatever the run does.
  const bool firstSeen = o.frame == std::max<int64_t>(first, 0);
  if (o.frame == first) {
    o.watched = CurrentScene.puzzle;
    // A note that names no game's first frame: the rest of the run is watched.
    if (!o.watched) first = -1;
  }
  const WatchView view = WatchNow(o);
  const bool gameDone = o.watched && (CurrentScene.puzzle != o.watched || SceneId != SCENE_PUZZLE);
  if (gameDone || o.frame + 1 >= o.options.watchFrames) {
    WatchEndScreen(view);
    return;
  }
  WatchFrameEnd(o.watch, view, firstSeen);
}

void AfterMessages(void* user) {
  Overlay& o = *static_cast<Overlay*>(user);
  ++o.frame;
  const bool closedNow = o.sceneAtFlip != SCENE_QUIT && SceneId == SCENE_QUIT;
  // Only the message processing takes a puzzle frame back to the title
  // between its flip and here: the player ended the game.
  const bool endedNow = o.sceneAtFlip == SCENE_PUZZLE && SceneId == SCENE_TITLE;
  if (o.options.recordRun) o.run.AddFrame(Pad ? Pad->now : 0, closedNow, endedNow);
  FollowGame(o);
  // A game the player ended is kept as one that ended by itself.
  if (endedNow && o.game && !o.gameOverSeen) {
    o.gameOverSeen = true;
    GameOver(o, *o.game);
  }
  if (SceneId == SCENE_QUIT) {
    SaveRun(o);
    return;
  }
  if (o.options.watching) {
    Watching(o);
    return;
  }
  if (LayerKeys() & SOUND_KEYS) o.volumeBarFrames = VOLUME_BAR_FRAMES;
  // Clicks count only on the title's menu; one elsewhere is dropped.
  int clickX = 0, clickY = 0;
  const bool clicked = PlatTakeClick(&clickX, &clickY);
  const TitleScene* title = CurrentScene.title;
  if (title && !title->fading) {
    if (o.welcomeDue || (LayerKeys() & PLAT_KEY_HELP)) {
      if (o.welcomeDue) MarkPlayerWelcomed(o.options.dataDir);
      o.welcomeDue = false;
      ShowHowToPlay(Hints(o));
    } else if (!o.options.controlsPath.empty() && (LayerKeys() & PLAT_KEY_CONTROLS)) {
      const Controls chosen = ShowControls(o.controls);
      // Leaving keeps what changed; the keys work from the next frame on.
      if (chosen != o.controls) {
        o.controls = chosen;
        ApplyControls(chosen);
        SaveControls(o.options.controlsPath, chosen);
      }
    } else if (o.records.bestRunKept && (LayerKeys() & PLAT_KEY_WATCH)) {
      o.watchAsked = true;
      PlatRequestClose();
    } else if (clicked) {
      FollowTitleClick(*title, clickX, clickY);
    }
    return;
  }
  // Only a game in play pauses: the title has nothing to hold.
  const PuzzleScene* game = CurrentScene.puzzle;
  if (o.options.pause && game && SceneId == SCENE_PUZZLE && game->running &&
      (LayerKeys() & (PLAT_KEY_PAUSE | PLAT_KEY_AWAY))) {
    Pause(o);
  }
}

}  // namespace

void AddOverlayLayers(const OverlayOptions& options) {
  overlay.options = options;
  AddFrameLayer(
      FrameLayer{.startRun = StartRun, .beforeFlip = BeforeFlip, .afterMessages = AfterMessages, .user = &overlay});
}

bool OverlayWatchAsked() { return overlay.watchAsked; }
