// SPDX-License-Identifier: MIT
// The run-wide records, the scene loop and the end every frame shares.
#pragma once

#include <cstdint>

#include "shell/pad_input.h"

enum : int32_t {
  SCENE_TITLE = 0,
  SCENE_PUZZLE = 1,
  SCENE_QUIT = 6,
};

// Which scene runs; the only channel between the scenes and the loop.
extern int32_t SceneId;
// The run's one pad record, from InitSession to the shutdown.
extern PadInput* Pad;

// The seed word s the generator was seeded from (saved runs start with it).
int32_t RunSeedWord();

// SceneId = SCENE_TITLE, a fresh PadInput, the generator seeded.
void InitSession();
// Runs the scene SceneId names until it holds SCENE_QUIT.
void RunSceneLoop();
// Flip, message processing (a close sets SCENE_QUIT; the end of the game in
// play, SCENE_TITLE), one generator step, clear.
void EndFrame();

// The program: configure and open the platform, run the scenes, shut down.
// 0 after a normal end, -1 when start-up fails.
int RunGame();
