#include "title/title_scene.h"

#include "shell/scene_view.h"
#include "shell/session.h"

// Until the menu lands: frames run until the window closes.
void RunTitleScene() {
  TitleScene scene;
  CurrentScene.title = &scene;
  while (SceneId == SCENE_TITLE) {
    UpdatePadInput(*Pad);
    EndFrame();
  }
  CurrentScene.title = nullptr;
}
