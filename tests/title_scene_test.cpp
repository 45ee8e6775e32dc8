// SPDX-License-Identifier: MIT
// The title menu, run as the whole program in scripted mode.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "rules/random.h"
#include "scripted_driver.h"
#include "shell/pad_input.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "title/title_scene.h"

namespace {

constexpr int32_t Z = PAD_BUTTON1;

// What a test looks at for each frame.
struct TitleFrame {
  // Stays false, with the title fields left at 0, for frames whose scene is not the title.
  bool title = false;  // a frame of the title scene
  int32_t scene = 0;
  int32_t cursor = 0, fading = 0, fadeLevel = 0, frameCount = 0;
  RandState rand{};
  std::vector<DrawOp> draws;
};

struct TitleRun {
  int exitCode = 0;
  std::vector<TitleFrame> frames;
};

// `pads` gives one pad state per frame and `closes` lists frames in which the window is closed.
// Each frame copies the global scene id, the random state and the title's fields as they stand
// after that frame.
TitleRun RunTitle(std::vector<int32_t> pads, std::vector<int> closes = {}, int maxFrames = 200,
             bool draws = false) {
  TitleRun run;
  ScriptedGame game;
  game.pads = std::move(pads);
  game.closeFrames = std::move(closes);
  game.maxFrames = maxFrames;
  game.recordDraws = draws;
  game.onFrame = [&run](const ScriptedFrame& frame) {
    TitleFrame f;
    f.scene = SceneId;
    f.rand = Rand;
    if (const TitleScene* t = CurrentScene.title) {
      f.title = true;
      f.cursor = t->cursor;
      f.fading = t->fading;
      f.fadeLevel = t->fadeLevel;
      f.frameCount = t->frameCount;
    }
    f.draws = *frame.draws;
    run.frames.push_back(std::move(f));
    return true;
  };
  run.exitCode = RunScripted(game).exitCode;
  return run;
}

// Each case lists the pad state and the expected cursor per frame. Up from 0 wraps to 1, just as
// down from 1 wraps to 0. A held key moves only in the frame it is newly pressed, so down held
// with up newly pressed moves up.
TEST(TitleScene, CursorWrapsBothWaysAndDownWinsOverUp) {
  struct Case {
    std::vector<int32_t> pads;
    std::vector<int32_t> cursors;
  };
  const Case cases[] = {
      {{0, PAD_DOWN, 0, PAD_DOWN, 0}, {0, 1, 1, 0, 0}},
      {{0, PAD_UP, 0, PAD_UP, 0}, {0, 1, 1, 0, 0}},
      {{0, PAD_DOWN | PAD_UP}, {0, 1}},
      {{0, PAD_DOWN, PAD_DOWN | PAD_UP}, {0, 1, 0}},  // held down, newly up: up moves
      {{0, PAD_DOWN, PAD_DOWN, PAD_DOWN}, {0, 1, 1, 1}},  // held is not pressed again
  };
  for (const Case& c : cases) {
    // maxFrames equals the number of pad entries, so there is exactly one recorded frame per
    // entry.
    const TitleRun run = RunTitle(c.pads, {}, static_cast<int>(c.pads.size()));
    ASSERT_EQ(run.frames.size(), c.cursors.size());
    for (size_t i = 0; i < c.cursors.size(); ++i) EXPECT_EQ(run.frames[i].cursor, c.cursors[i]) << "frame " << i;
  }
}

TEST(TitleScene, DownAndConfirmTogetherOnStartQuits) {
  // Down moves the cursor to Exit before the confirm in the same frame is read, so the confirm
  // picks Exit.
  const TitleRun run = RunTitle({0, PAD_DOWN | Z});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.frames.size(), 2u) << "the program ends after the confirming frame";
  EXPECT_EQ(run.frames[1].scene, SCENE_QUIT);
  EXPECT_EQ(run.frames[1].cursor, 1);
  EXPECT_EQ(run.frames[1].fading, 1);
  EXPECT_EQ(run.frames[1].fadeLevel, 0);
}

TEST(TitleScene, EveryConfirmButtonWorksButOnlyWhenNewlyPressed) {
  for (int32_t button : {PAD_BUTTON1, PAD_BUTTON2, PAD_BUTTON3, PAD_BUTTON4}) {
    // Held from the first frame: not a press until released and pressed again.
    const TitleRun run = RunTitle({button, button, button, 0, button}, {}, 6);
    // Frames 0 to 2 hold the button from the start and frame 3 releases it, so only frame 4 counts
    // as a press.
    for (int f = 0; f < 4; ++f) EXPECT_EQ(run.frames[f].fading, 0) << "button " << button << " frame " << f;
    EXPECT_EQ(run.frames[4].fading, 1) << "button " << button;
  }
}

TEST(TitleScene, StartFadesFiftyFourFramesThenHandsOverToThePuzzle) {
  std::vector<int32_t> pads = {0, Z};
  // Keys during the fade change nothing.
  for (int i = 0; i < 60; ++i) pads.push_back(i % 2 ? PAD_DOWN | Z : PAD_UP);
  const TitleRun run = RunTitle(pads, {}, 60);
  // Z is at index 1, so that frame starts the fade at level 0.
  const int confirm = 1;
  int last = confirm;
  while (last + 1 < static_cast<int>(run.frames.size()) && run.frames[last + 1].title) ++last;
  EXPECT_EQ(last - confirm + 1, 54);
  for (int f = confirm; f <= last; ++f) {
    // The level rises by 5 a frame and stops at 260: 5 * 52 = 260 is reached one frame before the
    // last, and the last frame would give 265, so it is capped.
    const int expected = std::min(5 * (f - confirm), 260);
    EXPECT_EQ(run.frames[f].fadeLevel, expected) << "frame " << f;
    EXPECT_EQ(run.frames[f].cursor, 0);
    // The scene switches to the puzzle during the final title frame; the puzzle itself draws from
    // the next frame.
    EXPECT_EQ(run.frames[f].scene, f == last ? SCENE_PUZZLE : SCENE_TITLE) << "frame " << f;
  }
  EXPECT_EQ(run.frames[last - 1].fadeLevel, 260);
  ASSERT_GT(run.frames.size(), static_cast<size_t>(last + 1));
  EXPECT_FALSE(run.frames[last + 1].title) << "the puzzle's first frame follows";
}

TEST(TitleScene, EachTitleFrameAdvancesTheGeneratorBy257Steps) {
  const TitleRun run = RunTitle({0, PAD_DOWN, 0, Z}, {}, 30);
  for (size_t f = 0; f + 1 < run.frames.size() && run.frames[f + 1].title; ++f) {
    // Overwrites the global generator with the recorded state and steps it 257 times; the next
    // title frame must match that exactly.
    Rand = run.frames[f].rand;
    for (int i = 0; i < 257; ++i) RandNext();
    EXPECT_EQ(Rand.w, run.frames[f + 1].rand.w) << "frame " << f;
    EXPECT_EQ(Rand.x, run.frames[f + 1].rand.x) << "frame " << f;
  }
}

TEST(TitleScene, WindowClosedDuringTheFadeEndsWithoutAGame) {
  // Frame 54 is the one that would hand over to the puzzle.
  for (int close : {10, 54}) {
    const TitleRun run = RunTitle({0, Z}, {close});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(static_cast<int>(run.frames.size()), close + 1) << "close at " << close;
    for (const TitleFrame& f : run.frames) EXPECT_TRUE(f.title);
  }
}

TEST(TitleScene, DrawsTheMenuWithTheWobbleAndTheOverlay) {
  const TitleRun run = RunTitle({0, 0, PAD_DOWN, Z}, {}, 4, true);
  // Frame 0 draws with frameCount 1; the selected entry turns by sin(n / 10) / 5.
  const auto& first = run.frames[0].draws;
  // Nine operations: blend mode 0, the white rectangle, three pictures and four texts.
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[0].kind, DrawKind::Blend);
  EXPECT_EQ(first[0].mode, 0);
  EXPECT_EQ(first[1].kind, DrawKind::Rect);
  EXPECT_EQ(first[1].colour, 0xFFFFFFu);
  EXPECT_EQ(first[2].picture, "title.png");
  EXPECT_EQ(first[2].y, 150);
  EXPECT_EQ(first[3].picture, "start.png");
  // Only the selected entry turns; with frameCount 1 its angle is sin(1 / 10) / 5.
  EXPECT_DOUBLE_EQ(first[3].angle, std::sin(0.1) / 5.0);
  EXPECT_EQ(first[4].picture, "exit.png");
  EXPECT_EQ(first[4].angle, 0.0);
  const char* texts[] = {"Zumbo(笑)", "スタート", "　終了　", " =[         ]="};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(first[5 + i].text, texts[i]);
    EXPECT_EQ(first[5 + i].colour, 0xFFFFFFu);
  }
  // The last text is the cursor marker; at y 16 it stands by Start.
  EXPECT_EQ(first[8].y, 16);
  // After Down the Exit entry turns and the marker moves to y 32.
  const auto& third = run.frames[2].draws;
  EXPECT_EQ(third[3].angle, 0.0);
  // Frame index 2 draws with frameCount 3, so Exit now turns by sin(0.3) / 5 and Start is upright.
  EXPECT_DOUBLE_EQ(third[4].angle, std::sin(0.3) / 5.0);
  EXPECT_EQ(third[8].y, 32);
  // The confirming frame adds the overlay at level 0.
  const auto& last = run.frames[3].draws;
  // The confirming frame adds two operations: blend mode 1 at level 0, then a rectangle.
  ASSERT_EQ(last.size(), 11u);
  EXPECT_EQ(last[9].kind, DrawKind::Blend);
  EXPECT_EQ(last[9].mode, 1);
  EXPECT_EQ(last[9].value, 0);
  EXPECT_EQ(last[10].kind, DrawKind::Rect);
}

// Pixels of the rendered title: the white screen, the logo, the white end
// of the fade.
TEST(TitleScene, RenderedShotsShowTheScreenAndTheFade) {
  namespace fs = std::filesystem;
  // The process id keeps runs in parallel from sharing one folder.
  const fs::path dir = fs::temp_directory_path() / ("zumbo-title-shots-" + std::to_string(getpid()));
  ScriptedGame game;
  game.pads = {0, Z};
  game.maxFrames = 56;
  // Confirm is pressed at frame 1. At frame 20 the level is 5 * 19 = 95, and at frames 52 to 54 it
  // is 255, 260 and 260.
  game.shotFrames = {0, 20, 52, 53, 54};
  game.shotDir = dir.string();
  fs::create_directories(dir);
  ASSERT_EQ(RunScripted(game).exitCode, 0);

  // Reads shot `frame` as tightly packed RGB; every shot is 800 pixels wide.
  auto load = [&dir](int frame, std::vector<uint8_t>& rgb) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / name).c_str())) << name;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 800u);
  };
  // Packs the pixel at (x, y) as 0xRRGGBB so it compares against white, 0xFFFFFF.
  auto at = [](const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 800 + x) * 3;
    return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
  };
  std::vector<uint8_t> rgb;
  load(0, rgb);
  EXPECT_EQ(at(rgb, 20, 580), 0xFFFFFFu) << "white screen";
  EXPECT_EQ(at(rgb, 790, 300), 0xFFFFFFu);
  int logo = 0;
  // Counting non-white samples across the row shows that something was drawn there without
  // depending on the exact image.
  for (int x = 300; x < 500; x += 4) logo += at(rgb, x, 150) != 0xFFFFFF;
  EXPECT_GT(logo, 10) << "the logo is drawn around (400, 150)";
  int entry = 0;
  for (int x = 330; x < 470; x += 4) entry += at(rgb, x, 350) != 0xFFFFFF;
  EXPECT_GT(entry, 10) << "the Start entry is drawn around (400, 350)";

  load(20, rgb);
  EXPECT_NE(at(rgb, 400, 350), 0xFFFFFFu) << "at level 95 the entries still show";
  for (int frame : {52, 53, 54}) {
    load(frame, rgb);
    int notWhite = 0;
    // Samples every seventh pixel in each direction across the 800 by 600 frame.
    for (int y = 0; y < 600; y += 7) {
      for (int x = 0; x < 800; x += 7) notWhite += at(rgb, x, y) != 0xFFFFFF;
    }
    EXPECT_EQ(notWhite, 0) << "frame " << frame << " is entirely white";
  }
  fs::remove_all(dir);
}

}  // namespace
