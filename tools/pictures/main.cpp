// SPDX-License-Identifier: MIT
// zumbo-make-pictures FOLDER [ICON_FOLDER]: draws the six pictures the game
// loads and the window's icon into FOLDER, and the desktop's icons at every
// size into ICON_FOLDER. The same program on the same fonts writes the same
// bytes, so the committed pictures can always be made again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "block_art.h"
#include "lettering.h"
#include "raster.h"

namespace pictures {
namespace {

// Every character any picture spells, checked against the fonts up front.
const char* const DISPLAY_TEXT = "Zumbo(笑)STARTEXITGAMEOVERNEXTスタート終了ゲームオーバー";

const Colour INK = Hex(0x1C1E3A);      // outlines: a deep navy rather than black
const Colour WELL_TOP = Hex(0x0E1023);
const Colour WELL_BOTTOM = Hex(0x171A37);
const Colour METAL_LIGHT = Hex(0xB7BCE0);
const Colour METAL_DARK = Hex(0x555B8C);

Sdf Everywhere() {
  return [](float, float) { return -1e6f; };
}

// One letter of a word, placed and coloured.
struct Letter {
  Sdf shape;
  Colour colour;
  float top, bottom;  // its ink, for the gradient
};

// The logo: each letter of "Zumbo" in a block colour, the "(笑)" smaller
// after it, all held together by one candy outline. Fits within `maxWidth`.
// On a dark ground a pale rim round the outline keeps the letters from
// sinking into it.
void DrawLogo(Canvas& canvas, const Lettering& font, float cx, float cy, float maxWidth, bool onDark) {
  const std::vector<std::string> word = {"Z", "u", "m", "b", "o"};
  const std::string tail = "(笑)";
  const int kinds[] = {0, 3, 1, 2, 4};
  const float tilt[] = {-0.07f, 0.06f, -0.03f, 0.05f, -0.06f};
  const float bounce[] = {0.0f, -0.05f, 0.02f, -0.04f, 0.03f};
  const float tailScale = 0.72f;

  // The largest size whose whole line, outline included, fits: widths grow
  // nearly in proportion, so a guess from one measure needs a step or two.
  auto lineWidth = [&](int size) {
    return font.Advance("Zumbo", size) + size * 0.04f + font.Advance(tail, static_cast<int>(size * tailScale)) +
           2 * size * 0.05f + (onDark ? 4.0f : 0.0f);
  };
  int size = static_cast<int>(100 * maxWidth / lineWidth(100));
  while (lineWidth(size) > maxWidth) --size;
  float outline = size * 0.05f, width = lineWidth(size);
  int tailSize = static_cast<int>(size * tailScale);
  float ascent = font.Ascent(size);
  Field sample = font.Shape("Zumbo", size, 0);
  // Baseline placed so the ink of the main word sits centred on cy.
  float baseline = cy - (sample.InkCentreY() - ascent);
  float pen = cx - width / 2 + outline;

  std::vector<Letter> letters;
  for (std::size_t i = 0; i < word.size(); ++i) {
    Field f = font.Shape(word[i], size, outline * 2);
    float x = pen + font.Advance(i == 0 ? "" : std::string("Zumbo").substr(0, i), size);
    float y = baseline - ascent + bounce[i] * size;
    Sdf s = Place(f, x + f.InkCentreX(), y + f.InkCentreY(), f.InkCentreX(), f.InkCentreY(), tilt[i]);
    letters.push_back({s, BlockColour(kinds[i]), y + f.inkTop, y + f.inkBottom});
  }
  {
    Field f = font.Shape(tail, tailSize, outline * 2);
    float x = pen + font.Advance("Zumbo", size) + size * 0.04f;
    float y = baseline - font.Ascent(tailSize);
    Sdf s = Place(f, x + f.InkCentreX(), y + f.InkCentreY(), f.InkCentreX(), f.InkCentreY(), 0.06f);
    letters.push_back({s, BlockColour(5), y + f.inkTop, y + f.inkBottom});
  }

  Sdf all = letters[0].shape;
  for (std::size_t i = 1; i < letters.size(); ++i) all = Union(all, letters[i].shape);
  canvas.FillSoft(Move(Grow(all, outline), outline * 0.5f, outline * 0.9f), Solid(Hex(0x000000, 0.28f)), outline);
  if (onDark) canvas.Fill(Grow(all, outline + 1.6f), Solid(WithAlpha(METAL_LIGHT, 0.9f)));
  canvas.Fill(Grow(all, outline), Solid(INK));
  for (const Letter& l : letters) canvas.Fill(Grow(l.shape, outline * 0.4f), Solid(Hex(0xFFFFFF)));
  for (const Letter& l : letters) {
    canvas.Fill(l.shape, VerticalGradient(l.top, Scale(l.colour, 1.3f), l.bottom, Scale(l.colour, 0.82f)));
    float mid = (l.top + l.bottom) / 2;
    Sdf upper = [mid](float, float y) { return y - mid; };
    canvas.Fill(Intersect(Grow(l.shape, -outline * 0.35f), upper),
                VerticalGradient(l.top, Hex(0xFFFFFF, 0.42f), mid, Hex(0xFFFFFF, 0.08f)));
  }
}

Canvas MakeTitle(const Lettering& font) {
  Canvas c(640, 200);
  DrawLogo(c, font, 320, 96, 628, false);
  return c;
}

// A menu entry: a navy pill with a block at its left, the word in white and
// its Japanese under it.
Canvas MakeMenuEntry(const Lettering& font, const Lettering& small, const std::string& word,
                     const std::string& japanese, int kind) {
  Canvas c(232, 80);
  Sdf pill = RoundRect(8, 8, 224, 68, 30);
  c.FillSoft(Move(pill, 0, 4), Solid(Hex(0x000000, 0.3f)), 4);
  c.Fill(pill, Solid(INK));
  Sdf face = Grow(pill, -2.5f);
  c.Fill(face, VerticalGradient(10, Hex(0x3A4180), 66, Hex(0x232857)));
  Sdf upper = [](float, float y) { return y - 36; };
  c.Fill(Intersect(Grow(face, -2), upper), VerticalGradient(12, Hex(0xFFFFFF, 0.3f), 36, Hex(0xFFFFFF, 0.05f)));
  DrawBlock(c, 20, 20, 36, kind);

  Field main = font.Shape(word, 30, 3);
  Field sub = small.Shape(japanese, 13, 2);
  float textX = 138;
  Sdf mainShape = Centre(main, textX, 31);
  c.FillSoft(Move(Grow(mainShape, 1.5f), 0, 1.5f), Solid(Hex(0x000000, 0.45f)), 1.5f);
  c.Fill(mainShape, VerticalGradient(20, Hex(0xFFFFFF), 42, Hex(0xD9DCF5)));
  c.Fill(Centre(sub, textX, 54), Solid(Hex(0xAEB4E6)));
  return c;
}

Canvas MakeBlocks() {
  Canvas c(256, 32);
  for (int kind = 0; kind < BLOCK_COLOURS; ++kind) DrawBlock(c, 32.0f * kind, 0, 32, kind);
  DrawBlock(c, 32.0f * BLOCK_GREY, 0, 32, BLOCK_GREY);
  // Tile 7 stays empty: a transparent tile.
  return c;
}

// The six symbols repeated as a faint wallpaper, one shape evaluated per
// point by finding the lattice cell the point lies in.
Sdf SymbolWallpaper(float spacing, float size) {
  std::vector<Sdf> symbols;
  for (int kind = 0; kind < BLOCK_COLOURS; ++kind) symbols.push_back(BlockSymbol(kind, 0, 0, size));
  return [=](float x, float y) {
    int row = static_cast<int>(std::floor(y / spacing));
    float shift = (row % 2 != 0) ? spacing / 2 : 0;
    int column = static_cast<int>(std::floor((x - shift) / spacing));
    float cx = column * spacing + shift + spacing / 2, cy = row * spacing + spacing / 2;
    int kind = ((column + 2 * row) % BLOCK_COLOURS + BLOCK_COLOURS) % BLOCK_COLOURS;
    return symbols[kind](x - cx, y - cy);
  };
}

// A raised metal frame around `inner`, `thickness` wide, with a dark lip
// just inside it.
void DrawFrame(Canvas& c, float x0, float y0, float x1, float y1, float thickness, float radius) {
  Sdf outer = RoundRect(x0 - thickness, y0 - thickness, x1 + thickness, y1 + thickness, radius);
  c.FillSoft(Move(Grow(outer, 2), 0, 6), Solid(Hex(0x000000, 0.5f)), 8);
  c.Fill(outer, Solid(INK));
  Sdf body = Grow(outer, -1.5f);
  c.Fill(body, VerticalGradient(y0 - thickness, METAL_LIGHT, y1 + thickness, METAL_DARK));
  c.Fill(Subtract(body, Move(body, 1.5f, 2)), Solid(Hex(0xFFFFFF, 0.55f)));
  c.Fill(Subtract(body, Move(body, -1.5f, -2)), Solid(Hex(0x000000, 0.25f)));
  Sdf lip = RoundRect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, 4);
  c.Fill(lip, Solid(Hex(0x07080F)));
  c.Fill(Subtract(Grow(lip, 1.2f), Move(Grow(lip, 1.2f), -1, -1.5f)), Solid(Hex(0xFFFFFF, 0.35f)));
}

Canvas MakeBackground(const Lettering& font, const Lettering& label) {
  Canvas c(800, 600);
  c.Fill(Everywhere(), VerticalGradient(0, Hex(0x2A2F5C), 600, Hex(0x181A36)));
  c.Fill(SymbolWallpaper(56, 30), Solid(Hex(0xFFFFFF, 0.045f)));
  // A soft darkening towards the corners keeps the eye on the well.
  c.Fill(Everywhere(), [](float x, float y) {
    float r = std::hypot((x - 400) / 520, (y - 300) / 420);
    return Hex(0x05060E, std::clamp((r - 0.55f) * 0.9f, 0.0f, 0.5f));
  });

  // The well: a calm dark field, darkest at the top, with faint cell lines.
  DrawFrame(c, 128, 64, 416, 544, 12, 12);
  Sdf well = RoundRect(128, 64, 416, 544, 0.01f);
  c.Fill(well, VerticalGradient(64, WELL_TOP, 544, WELL_BOTTOM));
  Sdf grid = [](float x, float y) {
    float gx = std::abs(std::remainder(x - 128, 32.0f)), gy = std::abs(std::remainder(y - 64, 32.0f));
    return std::min(gx, gy) - 0.5f;
  };
  c.Fill(Intersect(Grow(well, -1), grid), Solid(Hex(0xFFFFFF, 0.05f)));
  c.Fill(well, VerticalGradient(64, Hex(0x000000, 0.45f), 84, Hex(0x000000, 0.0f)));

  // The side panel: the next piece and the three lines of figures.
  DrawFrame(c, 438, 32, 602, 174, 6, 10);
  Sdf panel = RoundRect(438, 32, 602, 174, 3);
  c.Fill(panel, VerticalGradient(32, Hex(0x1D2142), 174, Hex(0x14172F)));
  Sdf preview = RoundRect(444, 60, 484, 164, 4);
  c.Fill(preview, Solid(Hex(0x07080F)));
  c.Fill(Grow(preview, -1.5f), VerticalGradient(60, WELL_TOP, 164, WELL_BOTTOM));
  Field next = label.Shape("NEXT", 11, 1);
  c.Fill(Centre(next, 464, 47), Solid(METAL_LIGHT));
  // A key of the six blocks under the figures, so a symbol's colour can be
  // looked up at a glance.
  for (int kind = 0; kind < BLOCK_COLOURS; ++kind) DrawBlock(c, 489.0f + 18.0f * kind, 140, 16, kind);

  // The logo in the free space below the panel.
  DrawLogo(c, font, 620, 468, 310, true);
  return c;
}

Canvas MakeGameOver(const Lettering& font, const Lettering& small) {
  Canvas c(280, 200);
  Sdf panel = RoundRect(6, 8, 274, 192, 18);
  c.FillSoft(Move(panel, 0, 4), Solid(Hex(0x000000, 0.45f)), 6);
  c.Fill(panel, VerticalGradient(8, Hex(0x2A2F5C, 0.88f), 192, Hex(0x14172F, 0.88f)));
  c.Fill(Subtract(panel, Grow(panel, -2)), Solid(Hex(0x8C93C8, 0.8f)));

  const char* lines[] = {"GAME", "OVER"};
  const float centres[] = {60, 118};
  for (int i = 0; i < 2; ++i) {
    Field f = font.Shape(lines[i], 58, 8);
    Sdf s = Centre(f, 140, centres[i]);
    float top = centres[i] - (f.inkBottom - f.inkTop) / 2, bottom = centres[i] + (f.inkBottom - f.inkTop) / 2;
    c.FillSoft(Move(Grow(s, 5), 2, 4), Solid(Hex(0x000000, 0.5f)), 3);
    c.Fill(Grow(s, 5), Solid(INK));
    c.Fill(Grow(s, 2.5f), Solid(Hex(0xFFFFFF)));
    c.Fill(s, VerticalGradient(top, Hex(0xFFD447), bottom, Hex(0xE8363C)));
    float mid = (top + bottom) / 2;
    Sdf upper = [mid](float, float y) { return y - mid; };
    c.Fill(Intersect(Grow(s, -2), upper), Solid(Hex(0xFFFFFF, 0.25f)));
  }
  Field jp = small.Shape("ゲームオーバー", 18, 2);
  c.Fill(Centre(jp, 140, 168), Solid(Hex(0xD6DAF7)));
  return c;
}

// The application icon, `size` pixels square: four blocks of the game on a
// rounded tile of the well's own dark blue, so it reads as the game at a
// glance in a menu or a task bar, down to 16 px.
Canvas MakeIcon(int size) {
  Canvas c(size, size);
  float s = static_cast<float>(size);
  float edge = std::max(1.0f, s / 32.0f);
  Sdf tile = RoundRect(edge * 0.5f, edge * 0.5f, s - edge * 0.5f, s - edge * 0.5f, s * 0.2f);
  c.Fill(tile, Solid(INK));
  c.Fill(Grow(tile, -edge), VerticalGradient(0, Hex(0x2A2F5C), s, WELL_BOTTOM));
  float margin = s * 0.12f, gap = s * 0.03f;
  float block = (s - 2 * margin - gap) / 2;
  const int kinds[2][2] = {{0, 3}, {1, 2}};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      DrawBlock(c, margin + column * (block + gap), margin + row * (block + gap), block, kinds[row][column]);
    }
  }
  return c;
}

constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

}  // namespace
}  // namespace pictures

int main(int argc, char** argv) {
  using namespace pictures;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER [ICON_FOLDER]\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  std::string iconFolder = argc == 3 ? argv[2] : "";
  // Outlives the fonts opened below.
  struct FontLibraries {
    ~FontLibraries() { ReleaseLettering(); }
  } fontLibraries;
  try {
    Lettering display("M PLUS 1", "Black", DISPLAY_TEXT);
    Lettering label("M PLUS 1", "ExtraBold", DISPLAY_TEXT);
    struct Output {
      const char* name;
      Canvas canvas;
      bool opaque;
    };
    const Output outputs[] = {
        {"title.png", MakeTitle(display), false},
        {"start.png", MakeMenuEntry(display, label, "START", "スタート", 1), false},
        {"exit.png", MakeMenuEntry(display, label, "EXIT", "終了", 0), false},
        {"blocks.png", MakeBlocks(), false},
        {"zumboback.png", MakeBackground(display, label), true},
        {"gameover.png", MakeGameOver(display, label), false},
        {"icon.png", MakeIcon(64), false},
    };
    for (const Output& o : outputs) {
      std::string path = folder + "/" + o.name;
      std::string failure = o.canvas.WritePng(path, o.opaque);
      if (!failure.empty()) {
        std::fprintf(stderr, "zumbo-make-pictures: %s: %s\n", path.c_str(), failure.c_str());
        return 1;
      }
      std::printf("%s %dx%d\n", path.c_str(), o.canvas.Width(), o.canvas.Height());
    }
    for (int size : ICON_SIZES) {
      if (iconFolder.empty()) break;
      std::string path = iconFolder + "/zumbo-" + std::to_string(size) + ".png";
      std::string failure = MakeIcon(size).WritePng(path, false);
      if (!failure.empty()) {
        std::fprintf(stderr, "zumbo-make-pictures: %s: %s\n", path.c_str(), failure.c_str());
        return 1;
      }
      std::printf("%s %dx%d\n", path.c_str(), size, size);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zumbo-make-pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
