// SPDX-License-Identifier: MIT
#include "title/title_scene.h"

#include <cmath>

#include "maths/exact_trig.h"
#include "platform/platform.h"
#include "rules/random.h"
#include "shell/scene_view.h"
#include "shell/session.h"

namespace {

constexpr int32_t TITLE_CONFIRM = PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3 | PAD_BUTTON4;
constexpr uint32_t WHITE = 0xFFFFFF;
// Extra generator steps per title frame: how long the player lingers here
// decides the pieces of the next game.
constexpr int TITLE_STIR_STEPS = 256;

void LoadTitlePictures(TitleScene& scene) {
  for (int32_t& slot : scene.graphics) slot = -1;
  scene.graphics[1] = PlatLoadPicture("resource\\title.png");
  scene.graphics[2] = PlatLoadPicture("resource\\start.png");
  scene.graphics[3] = PlatLoadPicture("resource\\exit.png");
}

void MenuStep(TitleScene& scene) {
  if (scene.fading) {
    // No input while fading: the fade always runs to its end.
    if (scene.fadeLevel >= 256) {
      SceneId = SCENE_PUZZLE;
    } else {
      scene.fadeLevel += 5;
    }
    return;
  }
  UpdatePadInput(*Pad);
  const int32_t pressed = Pad->pressed;
  // Down wins when both arrive in one frame.
  if (pressed & PAD_DOWN) {
    scene.cursor = scene.cursor + 1 == 2 ? 0 : scene.cursor + 1;
  } else if (pressed & PAD_UP) {
    scene.cursor = scene.cursor - 1 == -1 ? 1 : scene.cursor - 1;
  }
  if (pressed & TITLE_CONFIRM) {
    if (scene.cursor == 1) SceneId = SCENE_QUIT;
    scene.fading = 1;
    scene.fadeLevel = 0;
  }
}

void DrawTitle(const TitleScene& scene) {
  PlatSetBlendMode(PLAT_BLEND_NONE, 0);
  PlatFillRect(0, 0, 800, 600, WHITE);
  PlatDrawPictureRotated(400, 150, 1.0, 0.0, scene.graphics[1], 1);
  // The correctly rounded sine, not the C library's: its last bit differs
  // between machines, and so would the printed angle. A frame count of 32
  // bits over ten stays below the limit where the fallback would answer.
  const double wobble = ExactSin(scene.frameCount / 10.0, std::sin) / 5.0;
  PlatDrawPictureRotated(400, 350, 1.0, scene.cursor == 0 ? wobble : 0.0, scene.graphics[2], 1);
  PlatDrawPictureRotated(400, 450, 1.0, scene.cursor == 1 ? wobble : 0.0, scene.graphics[3], 1);
  // White on white: the small text menu is there for whoever looks closely.
  PlatDrawText(0, 0, "Zumbo(笑)", WHITE, 0);
  PlatDrawText(32, 16, "スタート", WHITE, 0);
  PlatDrawText(32, 32, "　終了　", WHITE, 0);
  PlatDrawText(0, 16 * (scene.cursor + 1), " =[         ]=", WHITE, 0);
  if (scene.fading) {
    // Stays in force until the next frame sets "none" again; the puzzle
    // relies on the last title frame leaving alpha at full strength.
    PlatSetBlendMode(PLAT_BLEND_ALPHA, scene.fadeLevel);
    PlatFillRect(0, 0, 800, 600, WHITE);
  }
}

}  // namespace

void RunTitleScene() {
  TitleScene scene;
  LoadTitlePictures(scene);
  CurrentScene.title = &scene;
  while (SceneId == SCENE_TITLE) {
    MenuStep(scene);
    scene.frameCount += 1;
    DrawTitle(scene);
    for (int i = 0; i < TITLE_STIR_STEPS; ++i) RandNext();
    EndFrame();
  }
  CurrentScene.title = nullptr;
  for (int32_t slot : scene.graphics) PlatReleasePicture(slot);
}
