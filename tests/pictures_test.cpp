// SPDX-License-Identifier: MIT
// The committed pictures fit the places the game draws them in: sizes,
// transparency, colours that part, and the dark ground the white figures
// and the blocks rely on.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  double Luminance(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
  }
};

Picture Load(const std::string& name) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::string path = "resource/" + name;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  picture.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    picture = {};
  }
  return picture;
}

struct Fit {
  const char* name;
  int maxWidth, maxHeight;
  bool transparent;  // drawn with its alpha over something else
};

// The most room each picture has where it is drawn.
const Fit FITS[] = {
    {"title.png", 640, 200, true},     // centred at (400, 150), above the menu
    {"start.png", 400, 96, true},      // centred at (400, 350)
    {"exit.png", 400, 96, true},       // centred at (400, 450)
    {"gameover.png", 288, 480, true},  // inside the well
    {"blocks.png", 256, 32, true},
    {"zumboback.png", 800, 600, false},
};

TEST(Pictures, EachFitsItsPlaceWithTheRightTransparency) {
  for (const Fit& fit : FITS) {
    SCOPED_TRACE(fit.name);
    Picture p = Load(fit.name);
    ASSERT_GT(p.width, 0);
    EXPECT_LE(p.width, fit.maxWidth);
    EXPECT_LE(p.height, fit.maxHeight);
    EXPECT_EQ(p.hasAlpha, fit.transparent);
    if (fit.transparent && std::string(fit.name) != "blocks.png") {
      // A corner that is not clear would paint a box round the picture.
      for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}}) {
        EXPECT_EQ(p.At(x, y)[3], 0) << "corner " << x << "," << y;
      }
    }
  }
  Picture blocks = Load("blocks.png");
  EXPECT_EQ(blocks.width, 256);
  EXPECT_EQ(blocks.height, 32);
  Picture back = Load("zumboback.png");
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);
}

// The selected entry turns up to 0.2 radians about its centre; turned, its
// ink must still clear the other entry 100 pixels away.
TEST(Pictures, MenuEntriesDoNotTouchWhileRocking) {
  double reach = 0;
  for (const char* name : {"start.png", "exit.png"}) {
    Picture p = Load(name);
    ASSERT_GT(p.width, 0);
    double cx = p.width / 2.0, cy = p.height / 2.0;
    double most = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (p.At(x, y)[3] < 16) continue;
        double dx = std::abs(x + 0.5 - cx) + 0.5, dy = std::abs(y + 0.5 - cy) + 0.5;
        most = std::max(most, dy * std::cos(0.2) + dx * std::sin(0.2));
      }
    }
    reach = std::max(reach, most);
  }
  // One entry turned, the other upright: the sum of the two reaches.
  EXPECT_LT(reach * 2, 100.0);
}

TEST(Pictures, BlockTilesDifferInColourAndInSymbol) {
  Picture p = Load("blocks.png");
  ASSERT_EQ(p.width, 256);
  double mean[6][3] = {};
  std::vector<bool> symbol[6];
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE("tile " + std::to_string(k));
    EXPECT_EQ(p.At(32 * k + 16, 16)[3], 255) << "a block is solid at its middle";
    EXPECT_LT(p.At(32 * k, 0)[3], 64) << "corners are rounded off";
    int count = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const std::uint8_t* px = p.At(32 * k + x, y);
        // Near-white pixels are the symbol; the rest that is solid is body.
        bool white = std::min({px[0], px[1], px[2]}) > 200 && px[3] == 255;
        symbol[k].push_back(white);
        if (white || px[3] < 255) continue;
        for (int c = 0; c < 3; ++c) mean[k][c] += px[c];
        ++count;
      }
    }
    for (double& m : mean[k]) m /= count;
  }
  for (int a = 0; a < 6; ++a) {
    for (int b = a + 1; b < 6; ++b) {
      double distance = std::hypot(mean[a][0] - mean[b][0], mean[a][1] - mean[b][1], mean[a][2] - mean[b][2]);
      EXPECT_GT(distance, 60) << "colours of tiles " << a << " and " << b;
      int differ = 0;
      for (std::size_t i = 0; i < symbol[a].size(); ++i) differ += symbol[a][i] != symbol[b][i];
      // Shading alone moves a handful of pixels; another shape moves dozens.
      EXPECT_GT(differ, 12) << "symbols of tiles " << a << " and " << b;
    }
  }
}

// The well shows the background wherever there is no block, and the white
// 16-pixel figures are drawn straight onto it: both grounds must stay dark.
TEST(Pictures, WellAndFiguresLieOnDarkGround) {
  Picture p = Load("zumboback.png");
  ASSERT_EQ(p.width, 800);
  struct Area {
    const char* what;
    int x0, y0, x1, y1;
  };
  for (Area a : {Area{"well", 128, 64, 416, 544}, Area{"figures", 488, 64, 592, 112},
                 Area{"preview", 448, 64, 480, 160}}) {
    SCOPED_TRACE(a.what);
    double brightest = 0;
    for (int y = a.y0; y < a.y1; ++y) {
      for (int x = a.x0; x < a.x1; ++x) brightest = std::max(brightest, p.Luminance(x, y));
    }
    EXPECT_LT(brightest, 0.2);
  }
  // The frame round the well stands out from the well it frames.
  EXPECT_GT(p.Luminance(122, 300), 0.3);
  EXPECT_GT(p.Luminance(422, 300), 0.3);
}

}  // namespace
