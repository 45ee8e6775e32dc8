// SPDX-License-Identifier: MIT
// Many games in one run, and windows closed at any frame: every picture is
// released, nothing leaks (the sanitizer build checks the heap at exit), and
// the heap after a hundred games is what it was after one.
#include <gtest/gtest.h>
#include <malloc.h>

#include <random>

#include "platform/platform.h"
#include "scripted_driver.h"
#include "shell/pad_input.h"
#include "shell/scene_view.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PLAIN_HEAP = false;  // the sanitizer keeps its own books
#else
constexpr bool PLAIN_HEAP = true;
#endif

// Start at once, Down held through each game to its game over, Start again
// on every return to the title.
std::vector<int32_t> Games(int games) {
  std::vector<int32_t> pads;
  for (int g = 0; g < games; ++g) {
    AddFrames(pads, 0, 1);
    AddFrames(pads, PAD_BUTTON1, 1);
    AddFrames(pads, 0, 54);
    AddFrames(pads, PAD_DOWN, 1200);
  }
  return pads;
}

TEST(Cycles, AHundredGamesReleaseEverythingAndKeepTheHeapFlat) {
  ScriptedGame game;
  game.seed = 11;
  game.maxFrames = 1000000;
  int gamesStarted = 0;
  bool inPuzzle = false;
  size_t heapAfterFirst = 0, heapAfterLast = 0;
  int titlePictures = -1;
  game.pads.clear();
  const std::vector<int32_t> cycle = Games(1);
  std::vector<int32_t>* pads = &game.pads;
  // Room for every game's inputs up front, so the test's own vector does not
  // grow the heap it measures.
  pads->reserve(100 * (cycle.size() + 2000));
  pads->assign(cycle.begin(), cycle.end());
  game.onFrame = [&](const ScriptedFrame& frame) {
    if (CurrentScene.puzzle && !inPuzzle) {
      inPuzzle = true;
      ++gamesStarted;
    }
    if (CurrentScene.title && inPuzzle) {
      // Back on the title after a game: only the title's three pictures live.
      inPuzzle = false;
      titlePictures = PlatLivePictures();
      EXPECT_EQ(titlePictures, 3) << "after game " << gamesStarted;
      const size_t heap = mallinfo2().uordblks;
      if (gamesStarted == 1) heapAfterFirst = heap;
      heapAfterLast = heap;
      // The next game's inputs, from this frame on.
      pads->resize(frame.index + 1);
      pads->insert(pads->end(), cycle.begin(), cycle.end());
    }
    return gamesStarted < 100 || !CurrentScene.title;
  };
  const ScriptedResult result = RunScripted(game);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(gamesStarted, 100);
  EXPECT_EQ(PlatLivePictures(), 0) << "pictures left after the shutdown";
  if (PLAIN_HEAP) {
    EXPECT_EQ(heapAfterLast, heapAfterFirst) << "heap in use after game 1 and after game 100";
  }
}

TEST(Cycles, WindowClosedAtRandomFramesReleasesEverything) {
  std::mt19937 random(20261216);
  for (int run = 0; run < 40; ++run) {
    ScriptedGame game;
    game.seed = static_cast<int32_t>(random());
    game.pads = Games(3);
    const int close = std::uniform_int_distribution<int>(0, 2500)(random);
    game.closeFrames = {close};
    const ScriptedResult result = RunScripted(game);
    EXPECT_EQ(result.exitCode, 0) << "close at " << close;
    EXPECT_EQ(result.frames, close + 1) << "the program ends after the closing frame";
    EXPECT_EQ(PlatLivePictures(), 0) << "close at " << close;
  }
}

}  // namespace
