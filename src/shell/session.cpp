// SPDX-License-Identifier: MIT
#include "shell/session.h"

#include "platform/platform.h"
#include "puzzle/puzzle_scene.h"
#include "rules/random.h"
#include "shell/frame_layers_run.h"
#include "shell/scene_view.h"
#include "title/title_scene.h"

int32_t SceneId = SCENE_TITLE;
PadInput* Pad = nullptr;
SceneView CurrentScene;

void InitSession() {
  SceneId = SCENE_TITLE;
  Pad = new PadInput(MakePadInput());
  RandSeed();
}

void RunSceneLoop() {
  while (SceneId != SCENE_QUIT) {
    if (SceneId == SCENE_TITLE) {
      RunTitleScene();
    } else if (SceneId == SCENE_PUZZLE) {
      RunPuzzleScene();
    }
  }
}

void EndFrame() {
  RunLayersBeforeFlip();
  PlatFlip();
  const int messages = PlatProcessMessages();
  if (messages < 0) SceneId = SCENE_QUIT;
  // The player ended the game from the pause screen: after this whole frame
  // the title comes back, as after a game over.
  if (messages == PLAT_MESSAGES_END_GAME && CurrentScene.puzzle && SceneId == SCENE_PUZZLE) SceneId = SCENE_TITLE;
  RunLayersAfterMessages();
  RandNext();
  PlatClear();
}

int RunGame() {
  PlatAllowSecondCopy(false);
  PlatSetWindowed(true);
  PlatSetLogOutput(false);
  PlatSetWindowTitle("Zumbo(笑)");
  PlatSetScreenMode(800, 600, 32, 60);
  if (PlatInit() < 0) return -1;

  PlatSetArchiveExtension("dat");
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  PlatSetTextureFilter(1);
  PlatSetDrawTarget(-2);

  InitSession();
  // The layers' run starts once the run is seeded (a saved run opens with its seed).
  RunLayersStartRun();
  RunSceneLoop();

  delete Pad;
  Pad = nullptr;
  PlatShutdown();
  return 0;
}
