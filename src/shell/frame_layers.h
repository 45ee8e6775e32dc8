// SPDX-License-Identifier: MIT
// Layers around the game (overlay, sound, records, the run recorder) see each
// frame at its end, through these hooks and nothing else. They read the
// game's state (CurrentScene, Pad, SceneId) and never write it, never step the
// generator and never change the game's own drawing: a program that adds no
// layer (the replay tool by default) runs exactly the game.
#pragma once

#include <cstdint>

struct FrameLayer {
  // The run starts: the platform is up and the generator seeded, no frame has
  // run yet. A layer resets its record for the run here, and only here (a
  // process may run the game more than once with the same layers).
  void (*startRun)(void* user) = nullptr;
  // The game's frame is drawn and about to be flipped: a layer may draw on
  // top of it here (its operations follow the game's).
  void (*beforeFlip)(void* user) = nullptr;
  // The frame has been flipped and its messages processed (SceneId may now
  // be SCENE_QUIT); called before the frame's generator step.
  void (*afterMessages)(void* user) = nullptr;
  // Keys (PLAT_KEY_*) pressed while the game is paused under the pause
  // screen, where no frame runs: for settings that need no frame, such as
  // sound's.
  void (*pausedKeys)(void* user, uint32_t keys) = nullptr;
  void* user = nullptr;
};

// Registered layers run in the order they were added; call before RunGame.
void AddFrameLayer(const FrameLayer& layer);
// Drops every layer (tests that run several programs in one process).
void ClearFrameLayers();

// The keys beside the pad word (PLAT_KEY_*) pressed up to this frame's message
// processing, read once a frame for every layer; 0 before a run's first frame.
uint32_t LayerKeys();
// Hands the keys read while the game is paused to every layer's pausedKeys.
void RunLayersPausedKeys(uint32_t keys);
