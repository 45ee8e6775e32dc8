// SPDX-License-Identifier: MIT
#include "verify.h"

#include "formats/run_script.h"
#include "platform/platform.h"
#include "puzzle/puzzle_scene.h"
#include "shell/scene_view.h"
#include "shell/session.h"

namespace {

struct Watch {
  Script script;
  int64_t frames = 0;       // the run's entries, all together
  Verdict verdict;
  int64_t gameStart = -1;   // the first frame of the game under way, -1 between games
  bool gameOverSeen = false;
};

int32_t PadWord(void* user, int64_t frame) { return static_cast<Watch*>(user)->script.At(frame).pad; }

bool CloseAt(void* user, int64_t frame) { return static_cast<Watch*>(user)->script.At(frame).close; }

bool Observe(void* user, const ScriptedFrame& frame) {
  Watch& watch = *static_cast<Watch*>(user);
  watch.verdict.framesRun = frame.index + 1;
  const PuzzleScene* puzzle = CurrentScene.puzzle;
  if (!puzzle) {
    watch.gameStart = -1;
    watch.gameOverSeen = false;
  } else {
    if (watch.gameStart < 0) watch.gameStart = frame.index;
    if (puzzle->phase == PHASE_GAME_OVER && !watch.gameOverSeen) {
      watch.gameOverSeen = true;
      Verdict& v = watch.verdict;
      ++v.games;
      // The best game is the highest score; of equal ones the first.
      if (v.games == 1 || puzzle->score > v.score) {
        v.score = puzzle->score;
        v.maxChain = puzzle->maxChain;
        v.frames = frame.index - watch.gameStart + 1;
      }
    }
  }
  return frame.index + 1 < watch.frames;
}

}  // namespace

bool VerifyRun(const std::string& runText, Verdict& verdict, std::string& error) {
  static Watch watch;  // static: the game's state is global anyway, and the script may be large
  watch = Watch{};
  int32_t seed = 0;
  if (!ScriptSeedLine(runText, seed)) {
    error = "no seed line";
    return false;
  }
  if (!ParseScript(runText, watch.script, error)) return false;
  if (!watch.script.Frames(watch.frames)) {
    error = "the run has too many frames";
    return false;
  }
  ScriptedRun run;
  run.seed = seed;
  run.padWord = PadWord;
  run.closeAt = CloseAt;
  run.observer = Observe;
  run.user = &watch;
  run.pictures = false;  // a verdict needs the game's state, not its looks: half the time went on decoding them
  PlatUseScripted(run);
  if (watch.frames > 0 && RunGame() < 0) {
    error = std::string("the game could not start: ") + PlatLastError();
    return false;
  }
  verdict = watch.verdict;
  return true;
}
