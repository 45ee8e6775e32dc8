// SPDX-License-Identifier: MIT
// zumbo-soak: plays the whole program over and over from random but
// reproducible input and checks the game after every frame.
//   zumbo-soak [--frames N] [--seed S]
// A failure prints the run's seed and the frame, which replay with
//   zumbo-soak --seed S --frames F+1
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/platform.h"
#include "rules/board.h"
#include "shell/pad_input.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "soak/invariants.h"

namespace {

// Input like a restless player's: directions held for a while, buttons
// tapped or held, several at once; now and then a confirm on the title.
struct Player {
  std::mt19937 random;
  int32_t word = 0;
  int framesLeft = 0;

  int32_t Next() {
    if (framesLeft-- > 0) return word;
    std::uniform_int_distribution<int> pick(0, 99);
    const int kind = pick(random);
    if (kind < 30) {
      word = 0;
    } else if (kind < 55) {
      const int32_t directions[] = {PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_LEFT | PAD_DOWN, PAD_RIGHT | PAD_DOWN};
      word = directions[pick(random) % 6];
    } else if (kind < 85) {
      word = (PAD_BUTTON1 << (pick(random) % 4)) | (pick(random) < 30 ? PAD_LEFT : 0);
    } else if (kind < 97) {
      word = static_cast<int32_t>(random()) & 0xFF;  // any mix of the game's bits
    } else {
      word = static_cast<int32_t>(random());  // bits the game ignores as well
    }
    framesLeft = pick(random) < 70 ? pick(random) % 4 : pick(random) * 2;
    return word;
  }
};

struct Soak {
  int32_t runSeed = 0;
  Player player;
  int64_t frames = 0;       // across all runs
  int64_t limit = 0;
  int64_t runFrame = 0;     // frame within the current run
  int64_t games = 0;
  bool inPuzzle = false;
  bool failed = false;
};

int32_t PadWord(void* user, int64_t) { return static_cast<Soak*>(user)->player.Next(); }

bool Observe(void* user, const ScriptedFrame& frame) {
  Soak& soak = *static_cast<Soak*>(user);
  soak.runFrame = frame.index;
  ++soak.frames;
  if (CurrentScene.puzzle) {
    if (!soak.inPuzzle) ++soak.games;
    soak.inPuzzle = true;
    const std::string problem = CheckPuzzleFrame(*CurrentScene.puzzle, TheBoard);
    if (!problem.empty()) {
      std::fprintf(stderr, "zumbo-soak: %s in frame %lld of the run with seed %d\n", problem.c_str(),
                   static_cast<long long>(frame.index),
                   soak.runSeed);
      soak.failed = true;
      return false;
    }
  } else {
    soak.inPuzzle = false;
  }
  if (SceneId != SCENE_TITLE && SceneId != SCENE_PUZZLE && SceneId != SCENE_QUIT) {
    std::fprintf(stderr, "zumbo-soak: SceneId %d in frame %lld of the run with seed %d\n", SceneId,
                 static_cast<long long>(frame.index),
                 soak.runSeed);
    soak.failed = true;
    return false;
  }
  return soak.frames < soak.limit;
}

bool ParseArg(const char* text, int64_t& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t frames = 200000, seed = 1;
  for (int i = 1; i < argc; ++i) {
    int64_t* target = std::strcmp(argv[i], "--frames") == 0 ? &frames : std::strcmp(argv[i], "--seed") == 0 ? &seed : nullptr;
    if (!target || i + 1 >= argc || !ParseArg(argv[++i], *target) || frames < 1 || seed < INT32_MIN ||
        seed > INT32_MAX) {
      std::fprintf(stderr, "usage: zumbo-soak [--frames N] [--seed S]\n");
      return 2;
    }
  }
  static Soak soak;
  soak.limit = frames;
  const auto start = std::chrono::steady_clock::now();
  int64_t runs = 0;
  // Each run is a whole program: it ends when the player picks Exit (or the
  // frames are used up); the next run takes the next seed, after 2147483647
  // the word -2147483648.
  uint32_t nextSeed = static_cast<uint32_t>(seed);
  for (; soak.frames < soak.limit && !soak.failed; ++nextSeed, ++runs) {
    const auto runSeed = static_cast<int32_t>(nextSeed);
    soak.runSeed = runSeed;
    soak.player = Player{std::mt19937(static_cast<uint32_t>(runSeed))};
    soak.inPuzzle = false;
    ScriptedRun run;
    run.seed = runSeed;
    run.padWord = PadWord;
    run.observer = Observe;
    run.user = &soak;
    PlatUseScripted(run);
    if (RunGame() != 0) {
      std::fprintf(stderr, "zumbo-soak: the run with seed %d ended with an error\n", runSeed);
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("zumbo-soak: %lld frames, %lld runs, %lld games, %.1f s, %.0f frames a second%s\n",
              static_cast<long long>(soak.frames), static_cast<long long>(runs), static_cast<long long>(soak.games), seconds,
              soak.frames / seconds, soak.failed ? ", FAILED" : "");
  return soak.failed ? 1 : 0;
}
