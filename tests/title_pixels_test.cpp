// SPDX-License-Identifier: MIT
// The rocking menu entry as drawn in frames of the title, against stored
// pictures of those frames: a faster way of turning it may round differently,
// but by no more than one level per channel anywhere. After a deliberate
// change of the pictures, store new ones with
//   ZUMBO_STORE_TITLE_FRAMES=1 build/release/tests/title_pixels_test
// (run from the repository root, as ctest does).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scripted_driver.h"
#include "shell/pad_input.h"
#include "temp_dir.h"

namespace {

// Around both entries and the whole swing of a rocking one.
constexpr int CROP_X = 260, CROP_Y = 270, CROP_W = 280, CROP_H = 260;

struct Shot {
  int frame;
  const char* what;
};
// Frames across a swing of the Start entry (frame k turns it by
// sin((k + 1) / 10) / 5), then of the Exit entry after one press of down.
const Shot SHOTS[] = {{4, "start, small turn"},  {15, "start, widest turn"},   {31, "start, back through upright"},
                      {47, "start, widest the other way"}, {80, "exit, turning"}};

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

std::vector<uint8_t> Crop(const std::vector<uint8_t>& rgba, int width) {
  std::vector<uint8_t> out;
  for (int y = CROP_Y; y < CROP_Y + CROP_H; ++y) {
    const auto row = rgba.begin() + (static_cast<size_t>(y) * width + CROP_X) * 4;
    out.insert(out.end(), row, row + CROP_W * 4);
  }
  return out;
}

std::string Reference(int frame) { return "tests/title_frames/frame-" + std::to_string(frame) + ".png"; }

TEST(TitlePixels, RockingEntryStaysWithinOneLevelOfItsStoredFrames) {
  TempDir dir("zumbo-title-frames");
  ScriptedGame game;
  AddFrames(game.pads, 0, 60);
  AddFrames(game.pads, PAD_DOWN, 2);
  game.maxFrames = 90;
  for (const Shot& shot : SHOTS) game.shotFrames.push_back(shot.frame);
  game.shotDir = dir.path.string();
  RunScripted(game);

  const bool store = std::getenv("ZUMBO_STORE_TITLE_FRAMES") != nullptr;
  for (const Shot& shot : SHOTS) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", shot.frame);
    int width = 0, height = 0;
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(ReadPng((dir.path / name).string(), width, height, drawn)) << shot.what;
    ASSERT_EQ(width, 800);
    const std::vector<uint8_t> now = Crop(drawn, width);
    if (store) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      image.width = CROP_W;
      image.height = CROP_H;
      image.format = PNG_FORMAT_RGBA;
      ASSERT_TRUE(png_image_write_to_file(&image, Reference(shot.frame).c_str(), 0, now.data(), CROP_W * 4, nullptr));
      continue;
    }
    int refW = 0, refH = 0;
    std::vector<uint8_t> reference;
    ASSERT_TRUE(ReadPng(Reference(shot.frame), refW, refH, reference)) << Reference(shot.frame);
    ASSERT_EQ(refW, CROP_W);
    ASSERT_EQ(refH, CROP_H);
    int worst = 0, worstAt = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      const int off = std::abs(int(now[i]) - int(reference[i]));
      if (off > worst) {
        worst = off;
        worstAt = static_cast<int>(i / 4);
      }
    }
    EXPECT_LE(worst, 1) << shot.what << " (frame " << shot.frame << "): " << worst << " levels off at ("
                        << CROP_X + worstAt % CROP_W << ", " << CROP_Y + worstAt / CROP_W << ")";
  }
}

}  // namespace
