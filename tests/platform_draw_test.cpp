// SPDX-License-Identifier: MIT
// The real renderer without a window: pixels read back after drawing.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_state.h"

namespace {

namespace fs = std::filesystem;

// Writes a width x height RGBA PNG whose pixels come from paint(x, y).
std::string WritePng(const std::string& name, int width, int height,
                     const std::function<uint32_t(int, int)>& paintRgba) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = paintRgba(x, y);
      rgba.insert(rgba.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  }
  fs::create_directories("pics");
  const fs::path path = fs::path("pics") / (name + ".png");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr));
  return "pics\\" + name + ".png";  // as the game writes its paths
}

class PlatformDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pictures are found relative to the working directory.
    home = fs::current_path();
    work = fs::temp_directory_path() / ("zumbo-draw-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::current_path(work);
    PlatUseOffscreen();
    ASSERT_EQ(PlatInit(), 0) << PlatLastError();
    PlatSetTextureFilter(1);
    PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
    PlatClear();
  }
  void TearDown() override {
    PlatShutdown();
    fs::current_path(home);
    fs::remove_all(work);
  }

  fs::path home, work;

  uint32_t Pixel(int x, int y) {
    if (pixels.empty()) {
      EXPECT_TRUE(PlatCaptureBackBuffer(pixels));
    }
    return pixels[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
  }
  void Redraw() { pixels.clear(); }

  std::vector<uint32_t> pixels;
};

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

TEST_F(PlatformDraw, TransparencyHonouredOrIgnored) {
  // Left half opaque green, right half blue at alpha 0.
  const std::string file = WritePng("halves", 8, 4, [](int x, int) {
    return x < 4 ? 0x00FF00FFu : 0x0000FF00u;
  });
  const int handle = PlatLoadPicture(file.c_str());
  ASSERT_GE(handle, 0);
  PlatFillRect(0, 0, 800, 600, 0xFF0000);
  PlatDrawPicture(10, 10, handle, 1);
  PlatDrawPicture(10, 20, handle, 0);
  EXPECT_EQ(Pixel(11, 11), 0x00FF00u);
  EXPECT_EQ(Pixel(16, 11), 0xFF0000u) << "transparent part shows the red below";
  EXPECT_EQ(Pixel(16, 21), 0x0000FFu) << "an opaque copy ignores alpha";
  EXPECT_EQ(Pixel(30, 30), 0xFF0000u);
}

TEST_F(PlatformDraw, BlendValueMultipliesAndIsClamped) {
  struct Case {
    int mode, value, expectedRed;
  };
  const Case cases[] = {
      {PLAT_BLEND_ALPHA, 255, 255}, {PLAT_BLEND_ALPHA, 300, 255}, {PLAT_BLEND_ALPHA, 128, 128},
      {PLAT_BLEND_ALPHA, 0, 0},     {PLAT_BLEND_ALPHA, -40, 0},   {PLAT_BLEND_NONE, 7, 255},
  };
  for (const Case& c : cases) {
    PlatClear();
    Redraw();
    PlatSetBlendMode(c.mode, c.value);
    PlatFillRect(0, 0, 100, 100, 0xFF0000);
    PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
    EXPECT_NEAR(Channel(Pixel(50, 50), 16), c.expectedRed, 1) << "mode " << c.mode << " value " << c.value;
  }
}

TEST_F(PlatformDraw, BlendAppliesToPicturesAndText) {
  const std::string file = WritePng("white", 16, 16, [](int, int) { return 0xFFFFFFFFu; });
  const int handle = PlatLoadPicture(file.c_str());
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 128);
  PlatDrawPicture(0, 0, handle, 1);
  PlatDrawPicture(0, 20, handle, 0);  // opaque copy at partial strength
  PlatDrawText(100, 100, "■■■■", 0xFFFFFF, 0);
  EXPECT_NEAR(Channel(Pixel(8, 8), 0), 128, 2);
  EXPECT_NEAR(Channel(Pixel(8, 28), 0), 128, 2);
  int brightest = 0;
  for (int x = 100; x < 164; ++x) brightest = std::max(brightest, Channel(Pixel(x, 108), 0));
  EXPECT_NEAR(brightest, 128, 3);
}

TEST_F(PlatformDraw, ClipCutsEverythingAndStays) {
  PlatSetClip(10, 20, 30, 40);
  PlatFillRect(0, 0, 800, 600, 0x00FF00);
  PlatDrawText(0, 20, "■■■■", 0xFFFFFF, 0);
  EXPECT_EQ(Pixel(10, 20), 0x00FF00u);
  EXPECT_EQ(Pixel(29, 39), 0x00FF00u);
  EXPECT_EQ(Pixel(30, 39), 0u) << "x2 is excluded";
  EXPECT_EQ(Pixel(29, 40), 0u) << "y2 is excluded";
  EXPECT_EQ(Pixel(9, 25), 0u);
  // The clip outlives the frame end.
  PlatClear();
  Redraw();
  PlatFillRect(0, 0, 800, 600, 0x0000FF);
  EXPECT_EQ(Pixel(15, 25), 0x0000FFu);
  EXPECT_EQ(Pixel(50, 50), 0u);
  PlatSetClip(0, 0, 800, 600);
}

TEST_F(PlatformDraw, CentredPictureUsesHalfSizeRoundedDownAndTurnsClockwise) {
  // 21 x 11, red, with a blue end column on the right.
  const std::string file = WritePng("arrow", 21, 11, [](int x, int) {
    return x >= 18 ? 0x0000FFFFu : 0xFF0000FFu;
  });
  const int handle = PlatLoadPicture(file.c_str());
  PlatSetTextureFilter(0);
  PlatDrawPictureRotated(200, 200, 1.0, 0.0, handle, 1);
  // Centre (10, 5): the top-left corner lands on (190, 195).
  EXPECT_EQ(Pixel(190, 195), 0xFF0000u);
  EXPECT_EQ(Pixel(189, 195), 0u);
  EXPECT_EQ(Pixel(190, 194), 0u);
  EXPECT_EQ(Pixel(210, 205), 0x0000FFu);
  // A quarter turn clockwise puts the right end below the centre.
  PlatClear();
  Redraw();
  PlatDrawPictureRotated(400, 300, 1.0, M_PI / 2, handle, 1);
  EXPECT_EQ(Pixel(400, 309), 0x0000FFu);
  EXPECT_EQ(Pixel(400, 292), 0xFF0000u);
  // Scale 2 doubles around the same centre.
  PlatClear();
  Redraw();
  PlatDrawPictureRotated(400, 300, 2.0, 0.0, handle, 1);
  EXPECT_EQ(Pixel(381, 291), 0xFF0000u);
  EXPECT_EQ(Pixel(378, 300), 0u);
  EXPECT_EQ(Pixel(420, 300), 0x0000FFu);
}

TEST_F(PlatformDraw, TurnedPicturesAreSmoothAndTakeTheBlend) {
  const std::string file = WritePng("solid", 40, 20, [](int, int) { return 0xFF0000FFu; });
  const int handle = PlatLoadPicture(file.c_str());
  PlatSetTextureFilter(1);
  PlatDrawPictureRotated(200, 200, 1.0, 0.3, handle, 1);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 128);
  PlatDrawPictureRotated(400, 200, 1.5, -0.3, handle, 1);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  EXPECT_EQ(Pixel(200, 200), 0xFF0000u) << "the inside is the picture's own colour";
  EXPECT_EQ(Pixel(200, 230), 0u) << "nothing outside";
  // Along a row through the centre, the edge fades over a pixel or two.
  int partial = 0;
  for (int x = 170; x < 230; ++x) {
    const int red = Channel(Pixel(x, 205), 16);
    partial += red > 10 && red < 245;
  }
  EXPECT_GE(partial, 1);
  EXPECT_LE(partial, 4);
  EXPECT_NEAR(Channel(Pixel(400, 200), 16), 128, 2) << "half strength";
  EXPECT_EQ(Pixel(400, 236), 0u) << "scale 1.5 of 20 px high reaches 15 px below the centre";
  EXPECT_NE(Pixel(400, 212), 0u);
}

// Left edges of the lit runs along row y, in x order.
std::vector<int> RunStarts(PlatformDraw* test, const std::function<uint32_t(int, int)>& pixel, int y) {
  (void)test;
  std::vector<int> starts;
  bool lit = false;
  for (int x = 0; x < 200; ++x) {
    const bool now = Channel(pixel(x, y), 8) > 128;
    if (now && !lit) starts.push_back(x);
    lit = now;
  }
  return starts;
}

TEST_F(PlatformDraw, TextAdvancesEightAndSixteenPixels) {
  struct Case {
    const char* text;
    std::vector<int> gaps;  // between the starts of successive bars
  };
  const Case cases[] = {
      {"|||", {8, 8}},
      {"｜｜｜", {16, 16}},
      {"|｜|", {8 + 4, 16 - 4}},  // a full-width bar sits in the middle of its 16 px
  };
  for (const Case& c : cases) {
    PlatClear();
    Redraw();
    PlatDrawText(0, 0, c.text, 0xFFFFFF, 0);
    std::vector<int> starts;
    for (int y = 2; y < 14 && starts.size() != c.gaps.size() + 1; ++y) {
      starts = RunStarts(this, [this](int x, int yy) { return Pixel(x, yy); }, y);
    }
    ASSERT_EQ(starts.size(), c.gaps.size() + 1) << c.text;
    for (size_t i = 0; i < c.gaps.size(); ++i) {
      EXPECT_EQ(starts[i + 1] - starts[i], c.gaps[i]) << c.text << " gap " << i;
    }
  }
}

TEST_F(PlatformDraw, FontHasEveryCharacterTheGameDraws) {
  const char* texts[] = {"Zumbo(笑)", "スタート", "　終了　", " =[         ]=", "最大連鎖数", "得点", "連鎖数",
                         "0123456789-"};
  for (const char* text : texts) EXPECT_TRUE(TextHasGlyphs(text)) << text;
  EXPECT_FALSE(TextHasGlyphs("\xF0\x9F\x98\x80")) << "an emoji the font lacks is reported";
}

TEST_F(PlatformDraw, FailedLoadsGiveMinusOneAndLeaveTables) {
  EXPECT_EQ(PlatLoadPicture("resource\\no-such-picture.png"), -1);
  int table[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_EQ(PlatLoadTiles("resource\\no-such-picture.png", 8, 8, 1, 32, 32, table), -1);
  for (int h : table) EXPECT_EQ(h, 7);
  // A picture too small for its tiles is refused whole.
  const std::string small = WritePng("small", 64, 32, [](int, int) { return 0xFFFFFFFFu; });
  EXPECT_EQ(PlatLoadTiles(small.c_str(), 8, 8, 1, 32, 32, table), -1);
  for (int h : table) EXPECT_EQ(h, 7);
  PlatReleasePicture(-1);  // ignored
  PlatDrawPicture(0, 0, -1, 1);
  EXPECT_EQ(Pixel(0, 0), 0u);
}

// A transparent width x height PNG written a row at a time: a large picture
// costs the test no more than a row. Its colour shows in an opaque copy.
std::string WriteClearPng(const std::string& name, int width, int height, uint8_t grey = 0) {
  fs::create_directories("pics");
  const fs::path path = fs::path("pics") / (name + ".png");
  FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "could not write " << path;
  } else {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4, grey);
    for (size_t alpha = 3; alpha < row.size(); alpha += 4) row[alpha] = 0;
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return "pics\\" + name + ".png";
}

// A picture file whose header claims other sides than its pixels have: what
// is refused from the header costs the test no more than its header.
std::string ClaimSides(const std::string& gamePath, const std::string& name, uint32_t width, uint32_t height) {
  std::string path = gamePath;
  path[path.find('\\')] = '/';
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  std::ofstream(fs::path("pics") / (name + ".png"), std::ios::binary) << bytes;
  return "pics\\" + name + ".png";
}

TEST_F(PlatformDraw, PixelsOfAllPicturesStayWithinOneBudget) {
  // Two pictures of the largest sides, or one and a half of the budget, are
  // refused from their headers; what fits loads until the budget is spent,
  // and a released picture gives its share back.
  const std::string largest = ClaimSides(WriteClearPng("one", 1, 1), "largest", 8192, 8192);
  const std::string half = WriteClearPng("half", 8192, 1024, 0xFF);
  const std::string dot = WriteClearPng("dot", 1, 1);
  EXPECT_EQ(PlatLoadPicture(largest.c_str()), -1);
  EXPECT_NE(std::string(PlatLastError()).find("budget"), std::string::npos) << PlatLastError();
  EXPECT_EQ(PlatLoadPicture(largest.c_str()), -1) << "the second of two maximal pictures";
  const int first = PlatLoadPicture(half.c_str());
  const int second = PlatLoadPicture(half.c_str());
  ASSERT_GE(first, 0) << PlatLastError();
  ASSERT_GE(second, 0) << PlatLastError();
  EXPECT_EQ(PlatLoadPicture(dot.c_str()), -1) << "the budget is spent";
  EXPECT_NE(std::string(PlatLastError()).find("budget"), std::string::npos) << PlatLastError();
  PlatReleasePicture(first);
  const int third = PlatLoadPicture(dot.c_str());
  EXPECT_GE(third, 0) << PlatLastError();

  // A copy made from a picture is held against the same budget: drawn
  // without its transparency at part strength, the white picture needs an
  // opaque copy, which fits only once the dot is gone.
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 128);
  PlatFillRect(0, 0, 800, 600, 0x000000);
  PlatDrawPicture(0, 0, second, 0);
  EXPECT_EQ(Pixel(5, 5), 0x000000u) << "the copy would pass the budget";
  PlatReleasePicture(third);
  PlatClear();
  Redraw();
  PlatFillRect(0, 0, 800, 600, 0x000000);
  PlatDrawPicture(0, 0, second, 0);
  EXPECT_EQ(Channel(Pixel(5, 5), 16), 128) << "the copy fits the budget";
  EXPECT_EQ(PlatLoadPicture(dot.c_str()), -1) << "the copy holds the rest";
}

TEST_F(PlatformDraw, TilesCutLeftToRight) {
  const std::string file = WritePng("tiles", 96, 32, [](int x, int) {
    const uint32_t colours[] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu};
    return colours[x / 32];
  });
  int table[3] = {-1, -1, -1};
  ASSERT_EQ(PlatLoadTiles(file.c_str(), 3, 3, 1, 32, 32, table), 0);
  PlatDrawPicture(0, 0, table[2], 1);
  PlatDrawPicture(32, 0, table[0], 1);
  EXPECT_EQ(Pixel(16, 16), 0x0000FFu);
  EXPECT_EQ(Pixel(48, 16), 0xFF0000u);
  PlatReleasePicture(table[2]);
  PlatDrawPicture(64, 0, table[1], 1);  // siblings survive a release
  Redraw();
  EXPECT_EQ(Pixel(80, 16), 0x00FF00u);
}

}  // namespace
