#include "puzzle/puzzle_scene.h"

#include "shell/scene_view.h"
#include "shell/session.h"

// Until the game lands: frames run until the window closes.
void RunPuzzleScene() {
  PuzzleScene scene;
  CurrentScene.puzzle = &scene;
  while (SceneId == SCENE_PUZZLE) {
    UpdatePadInput(*Pad);
    EndFrame();
  }
  CurrentScene.puzzle = nullptr;
}
