// SPDX-License-Identifier: MIT
// The layer around the game in scripted runs: the pause holds the game's frame
// and its generator, the title shows hints and records away from its
// pictures, a game that enters the table gets its notice, and the run it
// writes down plays the same game again.
#include "overlay/overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/controls.h"
#include "controls/controls_file.h"
#include "formats/run_script.h"
#include "overlay/controls_screen.h"
#include "puzzle/puzzle_scene.h"
#include "records/record_store.h"
#include "rules/random.h"
#include "scripted_driver.h"
#include "shell/frame_layers.h"
#include "shell/scene_view.h"
#include "temp_dir.h"
#include "userdata/file_writer.h"

namespace fs = std::filesystem;

namespace {

// The player's data folder in a folder of the test's own.
struct TempHome : TempDir {
  TempHome() : TempDir("zumbo-overlay") { setenv("XDG_DATA_HOME", path.c_str(), 1); }
  ~TempHome() { unsetenv("XDG_DATA_HOME"); }
  std::string DataDir() const { return (path / "zumbo").string(); }
};

// What the game shows of itself at a flip.
struct Seen {
  int64_t index;
  RandState rand;
  int64_t score;
  int32_t phase, column, row, subRow;
  bool operator==(const Seen& o) const {
    return index == o.index && rand.x == o.rand.x && rand.y == o.rand.y && rand.z == o.rand.z &&
           rand.w == o.rand.w && score == o.score && phase == o.phase && column == o.column && row == o.row &&
           subRow == o.subRow;
  }
};

Seen Look(const ScriptedFrame& frame) {
  Seen seen{frame.index, Rand, -1, 0, 0, 0, 0};
  if (const PuzzleScene* p = CurrentScene.puzzle) {
    seen = Seen{frame.index, Rand, p->score, p->phase, p->piece.column, p->piece.row, p->piece.subRow};
  }
  return seen;
}

// What each frame of game looks like when it runs as it is (no overlay yet).
std::vector<Seen> LookAtEveryFrame(ScriptedGame& game) {
  std::vector<Seen> seen;
  game.onFrame = [&](const ScriptedFrame& f) {
    seen.push_back(Look(f));
    return true;
  };
  RunScripted(game);
  return seen;
}

bool HasText(const std::vector<DrawOp>& ops, const std::string& text) {
  for (const DrawOp& op : ops)
    if (op.kind == DrawKind::Text && op.text.find(text) != std::string::npos) return true;
  return false;
}

OverlayOptions ReadOnly(const TempHome& home) {
  OverlayOptions options;
  options.dataDir = home.DataDir();
  options.keepFiles = false;
  options.recordRun = false;
  return options;
}

// Z on the title, then the well is left alone: pieces pile up on the spawn
// column until the game is over.
ScriptedGame PlainGame() {
  ScriptedGame game;
  game.seed = 4242;
  AddFrames(game.pads, 0, 5);
  AddFrames(game.pads, PAD_BUTTON1, 2);
  return game;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A saved run of PlainGame's seed played again: its pad words, closes and
// ends of games (script must outlive the game).
ScriptedGame PlayedAgain(Script& script) {
  ScriptedGame again;
  again.seed = 4242;
  again.pad = [&script](int frame) { return script.At(frame).pad; };
  again.close = [&script](int frame) { return script.At(frame).close; };
  again.endGame = [&script](int frame) { return script.At(frame).endGame; };
  return again;
}

class OverlayTest : public testing::Test {
 protected:
  void TearDown() override { ClearFrameLayers(); }
  TempHome home;
};

TEST_F(OverlayTest, PauseHoldsTheFrameAndTheGeneratorAndResumesAsIfNoTimePassed) {
  ScriptedGame game = PlainGame();
  game.maxFrames = 400;
  const std::vector<Seen> plain = LookAtEveryFrame(game);

  AddOverlayLayers(ReadOnly(home));
  // Reads: one a frame, then one a turn of the pause loop. Paused at frame
  // 199 (in play), four turns held, then resumed.
  int reads = 0;
  game.extraKeys = [&]() -> uint32_t {
    ++reads;
    if (reads == 200 || reads == 205) return PLAT_KEY_PAUSE;
    return reads == 203 ? PLAT_KEY_SOUND : 0u;
  };
  game.recordDraws = true;
  std::vector<Seen> paused, held;
  std::vector<DrawOp> frame199;
  game.onFrame = [&](const ScriptedFrame& f) {
    const Seen seen = Look(f);
    if (!paused.empty() && paused.back().index == f.index) {
      held.push_back(seen);
      // The game's frame as it was, then the pause screen over it.
      EXPECT_TRUE(std::equal(frame199.begin(), frame199.end(), f.draws->begin(),
                             [](const DrawOp& a, const DrawOp& b) { return a.kind == b.kind && a.text == b.text && a.x == b.x && a.y == b.y; }));
      EXPECT_TRUE(HasText(*f.draws, "PAUSE  ポーズ"));
      EXPECT_TRUE(HasText(*f.draws, "Esc/P: resume"));
      EXPECT_GT(f.draws->size(), frame199.size());
      return true;
    }
    if (f.index == 199) frame199 = *f.draws;
    paused.push_back(seen);
    return true;
  };
  RunScripted(game);
  ASSERT_EQ(held.size(), 5u);
  for (const Seen& s : held) EXPECT_EQ(s, plain[199]) << "the game moved while paused";
  ASSERT_GT(plain[199].score, -1) << "frame 199 is not in play";
  EXPECT_EQ(paused, plain) << "the run differs after the pause";
}

// Q on the pause screen asks; no keeps the pause, yes ends the game after
// one more frame (which reads no pad) and the title comes back. The game is
// kept in the table, and its saved run, "endgame" and all, plays the same
// frames again.
TEST_F(OverlayTest, QuitWhilePausedAsksThenEndsTheGameWhichIsKeptAndReplays) {
  OverlayOptions options;
  options.dataDir = home.DataDir();
  AddOverlayLayers(options);
  ScriptedGame game = PlainGame();
  game.pad = [](int frame) -> int32_t { return frame >= 5 && frame < 7 ? PAD_BUTTON1 : frame > 100 ? PAD_LEFT : 0; };
  game.recordDraws = true;
  // Reads: one a frame, then one a turn of the pause loop: paused at frame
  // 149, Q, no, Q again, yes.
  int reads = 0;
  game.extraKeys = [&]() -> uint32_t {
    switch (++reads) {
      case 150: return PLAT_KEY_PAUSE;
      case 152: case 154: return PLAT_KEY_QUIT;
      case 153: return PLAT_KEY_NO;
      case 155: return PLAT_KEY_YES;
      default: return 0;
    }
  };
  std::vector<Seen> live;
  bool asked = false;
  int64_t endedScore = -1;
  game.onFrame = [&](const ScriptedFrame& f) {
    asked = asked || HasText(*f.draws, "End this game?");
    if (CurrentScene.puzzle) endedScore = CurrentScene.puzzle->score;
    live.push_back(Look(f));
    return f.index < 160;
  };
  EXPECT_EQ(RunScripted(game).exitCode, 0);
  ClearFrameLayers();
  FinishFileWrites();
  EXPECT_TRUE(asked);
  // Frames seen: 0..149, five turns of the pause loop at 149, then 150.. .
  ASSERT_GT(live.size(), 160u);
  live.erase(live.begin() + 150, live.begin() + 155);
  EXPECT_GE(live[150].score, 0) << "frame 150 still plays";
  EXPECT_EQ(live[151].score, -1) << "frame 151 is the title's";

  RecordStore store;
  OpenRecordStore(store, home.DataDir(), 0, false);
  ASSERT_EQ(store.table.games.size(), 1u);
  EXPECT_EQ(store.table.games[0].score, endedScore);
  const std::string text = FileText(BestRunPath(home.DataDir()));
  EXPECT_NE(text.find("\nendgame\n"), std::string::npos) << text;
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(text, script, error)) << error;

  ScriptedGame again = PlayedAgain(script);
  std::vector<Seen> replayed;
  again.onFrame = [&](const ScriptedFrame& f) {
    replayed.push_back(Look(f));
    return true;
  };
  EXPECT_EQ(RunScripted(again).exitCode, 0);
  EXPECT_EQ(replayed, live) << "the saved run plays the same frames to its close";
}

TEST_F(OverlayTest, TitleShowsHintsAndTheBestFourUnderHeadingsAwayFromItsPictures) {
  fs::create_directories(home.DataDir());
  std::ofstream(home.DataDir() + "/records.txt")
      << "zumbo-records 1\nbest-chain 6\n"
         "game 123900 5 1797484716 12345 -\ngame 23900 3 1797400000 5000 -\ngame 8000 2 1797300000 3000 -\n"
         "game 400 1 1797200000 456 -\ngame 300 0 1797100000 300 -\ngame 200 0 1797000000 200 -\nend\n";
  ScriptedGame game;
  game.recordDraws = true;
  game.maxFrames = 2;
  std::vector<DrawOp> plain, withOverlay;
  game.onFrame = [&](const ScriptedFrame& f) {
    plain = *f.draws;
    return true;
  };
  RunScripted(game);
  AddOverlayLayers(ReadOnly(home));
  game.onFrame = [&](const ScriptedFrame& f) {
    withOverlay = *f.draws;
    return true;
  };
  RunScripted(game);

  ASSERT_GT(withOverlay.size(), plain.size());
  std::vector<std::string> texts;
  for (size_t i = 0; i < withOverlay.size(); ++i) {
    const DrawOp& op = withOverlay[i];
    if (i < plain.size()) {
      EXPECT_EQ(op.kind, plain[i].kind) << "the game's own drawing changed at " << i;
      continue;
    }
    if (op.kind != DrawKind::Text) continue;
    texts.push_back(op.text);
    // Above the title picture (y 50) or below the rocking Exit button (y 512),
    // and clear of the bottom edge.
    EXPECT_TRUE(op.y + 16 <= 50 || op.y >= 512) << op.text << " at y " << op.y;
    EXPECT_LE(op.y + 16, 594) << op.text;
  }
  auto shown = [&](const std::string& part) {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("Z: start"));
  EXPECT_TRUE(shown("Esc/P: pause"));
  EXPECT_TRUE(shown("best chain 6"));
  EXPECT_TRUE(shown("No.     score  chain        date  length")) << "the columns' headings";
  EXPECT_TRUE(shown("  123900 ")) << "scores written as the panel writes them";
  EXPECT_TRUE(shown(" 4. "));
  EXPECT_FALSE(shown(" 5. ")) << "only the best four on the title";
  EXPECT_FALSE(shown("watch the best")) << "no saved run to watch";
  // The game's blend and clip are in force again for its next frame.
  const DrawOp& blend = withOverlay[withOverlay.size() - 2];
  EXPECT_EQ(blend.kind, DrawKind::Blend);
  EXPECT_EQ(blend.mode, PLAT_BLEND_NONE);
  EXPECT_EQ(withOverlay.back().kind, DrawKind::Clip);
}

// A game played to its end: the notice on its game-over sequence, the table
// and the run on disk, and the run played again gives the same score.
TEST_F(OverlayTest, AGameEntersTheTableAndItsSavedRunPlaysTheSameGame) {
  OverlayOptions options;
  options.dataDir = home.DataDir();
  AddOverlayLayers(options);
  ScriptedGame game = PlainGame();
  bool notice = false, idleHint = false, overSeen = false;
  int64_t finalScore = -1;
  game.recordDraws = true;
  // The well left alone long enough for the controls to show, then Down held.
  game.pad = [](int frame) -> int32_t {
    if (frame >= 5 && frame < 7) return PAD_BUTTON1;
    if (frame > 800 && frame % 7 < 4) return PAD_DOWN | (frame % 3 == 0 ? PAD_LEFT : 0);
    return 0;
  };
  game.onFrame = [&](const ScriptedFrame& f) {
    if (const PuzzleScene* p = CurrentScene.puzzle) {
      if (p->phase == PHASE_GAME_OVER) {
        overSeen = true;
        finalScore = p->score;
        notice = notice || HasText(*f.draws, "NEW RECORD");
      } else {
        idleHint = idleHint || HasText(*f.draws, "Esc/P: pause");
      }
    }
    // Back on the title after the game: close the window.
    return !(overSeen && CurrentScene.title);
  };
  EXPECT_EQ(RunScripted(game).exitCode, 0);
  ASSERT_TRUE(overSeen);
  EXPECT_TRUE(notice);
  EXPECT_TRUE(idleHint);
  ClearFrameLayers();
  FinishFileWrites();  // as the game does before it ends

  RecordStore store;
  OpenRecordStore(store, home.DataDir(), 0, false);
  ASSERT_EQ(store.table.games.size(), 1u);
  EXPECT_EQ(store.table.games[0].score, finalScore);
  const std::string runPath = BestRunPath(home.DataDir());
  ASSERT_FALSE(runPath.empty());
  const std::string text = FileText(runPath);
  EXPECT_EQ(text.rfind("# seed 4242\n", 0), 0u) << text.substr(0, 40);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(text, script, error)) << error;

  ScriptedGame again = PlayedAgain(script);
  int64_t againScore = -1;
  again.onFrame = [&](const ScriptedFrame&) {
    if (CurrentScene.puzzle && CurrentScene.puzzle->phase == PHASE_GAME_OVER) againScore = CurrentScene.puzzle->score;
    return true;
  };
  EXPECT_EQ(RunScripted(again).exitCode, 0) << "the run ends where the first one did";
  EXPECT_EQ(againScore, finalScore);
}

// A process may run the game again with the layers it added once: each run
// is written down from its own seed and first frame, under its own name.
TEST_F(OverlayTest, EveryRunOfTheSameLayersIsWrittenDownFromItsOwnStart) {
  OverlayOptions options;
  options.dataDir = home.DataDir();
  AddOverlayLayers(options);
  ScriptedGame game = PlainGame();
  game.closeFrames = {150};
  for (int32_t seed : {4242, 4343}) {
    game.seed = seed;
    ASSERT_EQ(RunScripted(game).exitCode, 0);
  }
  FinishFileWrites();  // as the game does before it ends

  RecordStore store;
  OpenRecordStore(store, home.DataDir(), 0, false);
  const std::vector<std::string> runs = ListRuns(store);
  ASSERT_EQ(runs.size(), 2u);
  const int32_t seeds[] = {4242, 4343};
  for (size_t i = 0; i < runs.size(); ++i) {
    std::ifstream in(RunPath(store, runs[i]));
    std::stringstream text;
    text << in.rdbuf();
    int32_t seed = 0;
    ASSERT_TRUE(ScriptSeedLine(text.str(), seed)) << runs[i];
    EXPECT_EQ(seed, seeds[i]) << runs[i];
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(text.str(), script, error)) << error;
    int64_t frames = 0;
    ASSERT_TRUE(script.Frames(frames));
    EXPECT_EQ(frames, 151) << runs[i] << ": frames 0 to the close at 150, and no others";
  }
}

// The page on a touch screen: every hint names its on-screen buttons (the
// title's, the idle controls, the pause screen and its question), none a key.
TEST_F(OverlayTest, OnATouchScreenTheHintsNameTheButtonsNotKeys) {
  OverlayOptions options = ReadOnly(home);
  options.touchScreen = [] { return true; };
  AddOverlayLayers(options);
  ScriptedGame game = PlainGame();
  game.recordDraws = true;
  // The well left alone until the controls show, then paused: Q, no, resume.
  int reads = 0;
  game.extraKeys = [&]() -> uint32_t {
    switch (++reads) {
      case 760: case 764: return PLAT_KEY_PAUSE;
      case 762: return PLAT_KEY_QUIT;
      case 763: return PLAT_KEY_NO;
      default: return 0;
    }
  };
  std::vector<std::string> texts;
  game.onFrame = [&](const ScriptedFrame& f) {
    for (const DrawOp& op : *f.draws)
      if (op.kind == DrawKind::Text) texts.push_back(op.text);
    return f.index < 770;
  };
  EXPECT_EQ(RunScripted(game).exitCode, 0);
  auto shown = [&](const std::string& part) {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  };
  for (const char* button : {"Tap an entry to choose", "?: how to play", "‖: pause in play", "◀ ▶: move",
                             "▼: faster", "Z: turn clockwise", "X: turn counter-clockwise", "‖: resume",
                             "End game: to the title", "Z: yes ・ X: no"})
    EXPECT_TRUE(shown(button)) << button;
  for (const char* key : {"↑↓", "Z: start", "H: how", "Esc/P", "Z/C", "X/A", "Q: end", "Y/Enter", "←→"})
    EXPECT_FALSE(shown(key)) << key;
}

}  // namespace

namespace {

// K on the title opens the Controls screen over the standing title: it shows
// the player's keys (from the file), and Esc leaves it to the same title,
// whose frames go on as if no time had passed. The hints name the keys.
TEST_F(OverlayTest, ControlsScreenOpensOverTheTitleWithThePlayersKeys) {
  ScriptedGame game = PlainGame();
  game.maxFrames = 60;
  const std::vector<Seen> plain = LookAtEveryFrame(game);

  Controls mine = DefaultControls();
  BindControl(mine, CONTROL_KEY, CONTROL_CLOCKWISE, 0, KeyByName("J"));
  fs::create_directories(home.DataDir());
  std::ofstream(ControlsPath(home.DataDir())) << FormatControls(mine);
  OverlayOptions options = ReadOnly(home);
  options.controlsPath = ControlsPath(home.DataDir());
  AddOverlayLayers(options);
  // Reads: one a frame, then one a turn of the screen: opened after frame 2,
  // three turns, then Esc.
  int reads = 0;
  game.extraKeys = [&]() -> uint32_t {
    ++reads;
    return reads == 3 ? PLAT_KEY_CONTROLS : reads == 6 ? PLAT_KEY_PAUSE : 0u;
  };
  game.recordDraws = true;
  std::vector<Seen> seen;
  int screens = 0;
  bool hints = false;
  game.onFrame = [&](const ScriptedFrame& f) {
    if (HasText(*f.draws, "CONTROLS")) {
      ++screens;
      for (const char* text : {"move left", "turn clockwise", "turn counter-clockwise", "reset to defaults", "J", "KP4",
                               "button 1", "右回り"})
        EXPECT_TRUE(HasText(*f.draws, text)) << text;
      for (const DrawOp& op : *f.draws)
        EXPECT_FALSE(op.kind == DrawKind::Text && op.text == "Z") << "Z is no key of the player's any more";
      return true;
    }
    hints = hints || (HasText(*f.draws, "J: start") && HasText(*f.draws, "K: controls"));
    seen.push_back(Look(f));
    return true;
  };
  RunScripted(game);
  EXPECT_EQ(screens, 3);
  EXPECT_TRUE(hints) << "the title's hint does not name the player's keys";
  EXPECT_EQ(seen, plain) << "the title moved under the Controls screen";
  EXPECT_EQ(LoadControls(options.controlsPath), mine) << "leaving with nothing changed changed the file";
}

// The screen's answers to the player's presses, one at a time.
TEST(ControlsScreen, ChoosesAPlaceTakesItsKeyAndSaysWhatMoved) {
  const int J = KeyByName("J"), X = KeyByName("X"), Z = KeyByName("Z");
  constexpr int ENTER = 40, ESC = 41, BACKSPACE = 42, SPACE = 44, RIGHT = 79, DOWN = 81, UP = 82;
  ControlsScreen screen;
  screen.controls = DefaultControls();
  const auto key = [&](int usage) { return StepControlsScreen(screen, ControlsInput{.key = usage}); };
  const auto pad = [&](int bits, int button = 0) {
    return StepControlsScreen(screen, ControlsInput{.button = button, .pad = bits});
  };
  // To "turn clockwise": with the arrow key and with the stick.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(key(DOWN));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pad(PAD_DOWN));
  EXPECT_EQ(screen.row, CONTROL_COUNTER);
  key(UP);
  ASSERT_EQ(screen.row, CONTROL_CLOCKWISE);
  // Enter waits for a key; P and a button are refused; X, counter-clockwise's, swaps with Z.
  key(ENTER);
  EXPECT_TRUE(screen.waiting);
  key(KeyByName("P"));
  EXPECT_TRUE(screen.waiting);
  EXPECT_EQ(screen.note, "P is kept for the menus: choose another");
  StepControlsScreen(screen, ControlsInput{.button = 5});
  EXPECT_EQ(screen.note, "a key, please: this column is the keyboard's");
  key(X);
  EXPECT_FALSE(screen.waiting);
  EXPECT_EQ(screen.note, "X: turn clockwise (taken from turn counter-clockwise, which gets Z)");
  EXPECT_EQ(screen.controls.input[CONTROL_KEY][CONTROL_COUNTER][0], Z);
  // A joypad place takes a button; Esc while waiting leaves it as it was.
  key(RIGHT);
  key(RIGHT);
  pad(PAD_BUTTON1);
  EXPECT_TRUE(screen.waiting) << "a turn button chooses";
  pad(0, 6);
  EXPECT_EQ(screen.controls.input[CONTROL_BUTTON][CONTROL_CLOCKWISE][0], 6);
  EXPECT_EQ(screen.note, "button 6: turn clockwise in place of button 1");
  key(SPACE);
  EXPECT_TRUE(screen.waiting);
  EXPECT_FALSE(key(ESC)) << "Esc while a place waits leaves the place, not the screen";
  EXPECT_FALSE(screen.waiting);
  EXPECT_EQ(screen.note, "unchanged");
  EXPECT_EQ(screen.controls.input[CONTROL_BUTTON][CONTROL_CLOCKWISE][0], 6);
  // Backspace clears; the columns go round.
  pad(PAD_RIGHT);
  pad(PAD_RIGHT);
  EXPECT_EQ(screen.column, 0);
  key(BACKSPACE);
  EXPECT_EQ(screen.controls.input[CONTROL_KEY][CONTROL_CLOCKWISE][0], 0);
  key(ENTER);
  key(J);
  EXPECT_EQ(screen.note, "J: turn clockwise");
  // The last row puts everything back; Esc, K, Q, P or Start leave.
  key(DOWN);
  key(DOWN);
  ASSERT_EQ(screen.row, CONTROL_ACTIONS);
  key(ENTER);
  EXPECT_EQ(screen.controls, DefaultControls());
  EXPECT_EQ(screen.note, "back to the defaults");
  EXPECT_FALSE(key(KeyByName("M")));
  for (const char* leave : {"Esc", "K", "Q", "P"}) EXPECT_TRUE(key(KeyByName(leave))) << leave;
  EXPECT_TRUE(StepControlsScreen(screen, ControlsInput{.padBack = true}));
}

}  // namespace
