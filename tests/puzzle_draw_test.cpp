// SPDX-License-Identifier: MIT
// The game screen as the drawing operations of scripted games, and the
// pixels of a rendered mid-game and game-over frame.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include <unistd.h>

#include "puzzle/puzzle_draw.h"
#include "puzzle_driver.h"
#include "shell/pad_input.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

PuzzleResult Play(PuzzlePlay play) {
  play.draws = true;
  return PlayPuzzle(play);
}

std::string Tile(int32_t color) { return "blocks.png#" + std::to_string(color); }

// The picture operations of a frame drawn with this picture, as (x, y).
std::vector<std::pair<int, int>> PlacesOf(const PuzzleFrame& f, const std::string& picture) {
  std::vector<std::pair<int, int>> places;
  for (const DrawOp& op : f.draws) {
    if (op.kind == DrawKind::Picture && op.picture == picture) places.emplace_back(op.x, op.y);
  }
  return places;
}

bool DrawsPictureAt(const PuzzleFrame& f, int x, int y) {
  for (const DrawOp& op : f.draws) {
    if (op.kind == DrawKind::Picture && op.x == x && op.y == y) return true;
  }
  return false;
}

std::vector<const DrawOp*> Texts(const PuzzleFrame& f) {
  std::vector<const DrawOp*> texts;
  for (const DrawOp& op : f.draws) {
    if (op.kind == DrawKind::Text) texts.push_back(&op);
  }
  return texts;
}

// The popups of a frame: texts not in the HUD column.
std::vector<const DrawOp*> Popups(const PuzzleFrame& f) {
  std::vector<const DrawOp*> popups;
  for (const DrawOp* op : Texts(f)) {
    if (op->x < DRAW_TEXT_X) popups.push_back(op);
  }
  return popups;
}

void ExpectClip(const DrawOp& op, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(op.kind, DrawKind::Clip);
  EXPECT_EQ(op.x, x1);
  EXPECT_EQ(op.y, y1);
  EXPECT_EQ(op.x2, x2);
  EXPECT_EQ(op.y2, y2);
}

void ExpectPicture(const DrawOp& op, const std::string& picture, int x, int y, int trans = 1) {
  EXPECT_EQ(op.kind, DrawKind::Picture);
  EXPECT_EQ(op.picture, picture);
  EXPECT_EQ(op.x, x);
  EXPECT_EQ(op.y, y);
  EXPECT_EQ(op.trans, trans);
}

TEST(PuzzleDraw, SpawnFrameDrawsTheWholeScreenInOrderWithThePieceCutToTheWell) {
  // A pair shows its pivot in the top row, its arm above the well; a triple
  // shows its tail there, pivot and arm above.
  for (int32_t seed : {SEED_PAIR, SEED_TRIPLE}) {
    PuzzlePlay play;
    play.seed = seed;
    play.maxFrames = 60;
    const PuzzleResult run = Play(play);
    const PuzzleFrame& f = run.frames[run.FirstOf(0)];
    const ActivePiece& p = f.state.piece;
    const NextPiece& n = f.state.next;
    const bool triple = p.tailColor >= 0;
    SCOPED_TRACE(triple ? "triple" : "pair");
    const size_t count = 9 + triple + (n.nextTail >= 0);
    ASSERT_EQ(f.draws.size(), count);
    ExpectPicture(f.draws[0], "zumboback.png", 0, 0, 0);
    ExpectClip(f.draws[1], 128, 64, 416, 544);
    const int pivotY = triple ? 32 : 64;
    ExpectPicture(f.draws[2], Tile(p.armColor), 256, pivotY - 32);
    ExpectPicture(f.draws[3], Tile(p.pivotColor), 256, pivotY);
    size_t i = 4;
    if (triple) ExpectPicture(f.draws[i++], Tile(p.tailColor), 256, 64);
    ExpectClip(f.draws[i++], 0, 0, 800, 600);
    ExpectPicture(f.draws[i++], Tile(n.nextArm), 448, 64);
    ExpectPicture(f.draws[i++], Tile(n.nextPivot), 448, 96);
    if (n.nextTail >= 0) ExpectPicture(f.draws[i++], Tile(n.nextTail), 448, 128);
    EXPECT_EQ(f.draws[i].text, "最大連鎖数  0");
    EXPECT_EQ(f.draws[i].x, 488);
    EXPECT_EQ(f.draws[i].y, 64);
    EXPECT_EQ(f.draws[i].colour, WHITE);
    EXPECT_EQ(f.draws[i + 1].text, "得点        0");
    EXPECT_EQ(f.draws[i + 1].y, 80);
  }
}

TEST(PuzzleDraw, PieceIsLoweredBySubRowAndGoneOnceLocked) {
  PuzzlePlay play;
  play.seed = SEED_PAIR;
  play.maxFrames = 200;
  play.pad = [](int frame) { return frame >= 40 ? static_cast<int32_t>(PAD_DOWN) : 0; };
  const PuzzleResult run = Play(play);
  const int first = run.FirstOf(0);
  const int32_t pivot = run.frames[first].state.piece.pivotColor;
  for (int k : {1, 5, 31, 32, 33}) {
    const PuzzleFrame& f = run.frames[first + k];
    // One pixel a frame: row 0 plus k/32 rows.
    EXPECT_EQ(f.state.piece.row * 32 + f.state.piece.subRow, k);
    EXPECT_EQ(PlacesOf(f, Tile(pivot)).front(), std::make_pair(256, 64 + k)) << "frame " << k;
  }
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  ASSERT_GT(lock, 0);
  // Locked blocks at their cells, the pivot on row 18 and the arm on row 17.
  for (int k = 0; k <= 3; ++k) {
    const PuzzleFrame& f = run.frames[lock + k];
    EXPECT_TRUE(DrawsPictureAt(f, 256, 512)) << k;
    EXPECT_TRUE(DrawsPictureAt(f, 256, 480)) << k;
    EXPECT_EQ(f.draws[4].kind, DrawKind::Clip) << "no piece drawn after the lock, frame " << k;
    EXPECT_TRUE(Popups(f).empty()) << "no popup with chain 0, frame " << k;
  }
  // The frame the resolution ends: no piece; the next one draws the new piece.
  EXPECT_TRUE(IsPhase(run.frames[lock + 3], PHASE_CONTROL, 0));
  EXPECT_NE(run.frames[lock + 4].draws[4].kind, DrawKind::Clip) << "the new piece is drawn";
}

TEST(PuzzleDraw, FallingBlocksAtTheirFallHeightAndMarkedBlocksBlink) {
  const PuzzleResult run = Play(PairTurnedOverAGap(300));
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  ASSERT_GT(lock, 0);
  const std::string arm = Tile(run.frames[lock - 1].state.piece.armColor);
  // Column 6: the arm leaves row 17 (y 480) for row 18 (y 512), 16 px a frame.
  const int armY[] = {480, 480, 496, 512};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(DrawsPictureAt(run.frames[lock + 1 + k], 288, armY[k])) << "frame " << k + 1 << " after the lock";
  }
  // From the frame that finds the line (timer 1) to the one before the clear
  // (timer 59) the three marked blocks show only while the timer has bit 4.
  const int found = lock + 6;
  for (int t = 1; t <= 60; ++t) {
    const PuzzleFrame& f = run.frames[found + t - 1];
    ASSERT_EQ(f.state.phaseTimer, t == 60 ? 0 : t);
    const bool shown = t < 60 && (t & 4) != 0;
    for (int x : {288, 320, 352}) EXPECT_EQ(DrawsPictureAt(f, x, 512), shown) << "timer " << t << " x " << x;
    EXPECT_TRUE(DrawsPictureAt(f, 256, 480)) << "the pivot stays, timer " << t;
  }
}

TEST(PuzzleDraw, PopupsRiseOverMarkedBlocksCentredByTheirLength) {
  // After the first clear's search the chain is made 10 for one frame, so
  // the text has four digits.
  PuzzlePlay play = ChainGame(false);
  const auto setUp = play.onFrame;
  int tenAt = -1;
  play.onFrame = [&setUp, &tenAt](const PuzzleFrame& f, bool& close, bool& stop) {
    setUp(f, close, stop);
    if (tenAt < 0 && f.puzzle() && f.state.chain == 1 && f.state.phaseTimer == 5) {
      MutablePuzzle().chain = 10;
      tenAt = f.index + 1;
    } else if (f.index == tenAt) {
      MutablePuzzle().chain = 1;
    }
  };
  const PuzzleResult run = Play(play);
  const int found = run.Find(0, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_MATCH, 1) && f.state.chain; });
  ASSERT_GT(found, 0);
  struct Case {
    int frame;
    const char* text;
    int dx;  // from the cell's left edge
  };
  const Case cases[] = {{found, "100", 4}, {found + 3, "100", 4}, {tenAt, "1000", 0}};
  for (const Case& c : cases) {
    const PuzzleFrame& f = run.frames[c.frame];
    SCOPED_TRACE(c.text);
    const std::vector<const DrawOp*> popups = Popups(f);
    ASSERT_EQ(popups.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(popups[i]->text, c.text);
      EXPECT_EQ(popups[i]->x, 32 * (3 + i) + 96 + c.dx);
      EXPECT_EQ(popups[i]->y, 512 - f.state.phaseTimer);
      // One colour for the frame: the popup's step is the frame's last.
      EXPECT_EQ(popups[i]->colour, static_cast<uint32_t>(f.rand.w) & 0xFFFFFFu);
      EXPECT_EQ(popups[i]->edge, 0u);
    }
  }
  EXPECT_NE(Popups(run.frames[found])[0]->colour, Popups(run.frames[found + 1])[0]->colour);
  // The second clear: 200 over row 18 and over the block of row 17.
  const int second = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.chain == 2; });
  const std::vector<const DrawOp*> popups = Popups(run.frames[second]);
  ASSERT_EQ(popups.size(), 4u);
  EXPECT_EQ(popups[3]->text, "200");
  EXPECT_EQ(popups[2]->y, 480 - 1) << "column 7 lists row 17 before row 18";
  EXPECT_EQ(popups[3]->y, 512 - 1);
  // Settling ended after a clear: nothing marked, no text (the step is
  // checked in the scene's tests).
  const int settled = run.Find(0, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_MATCH, 0) && f.state.chain == 1; });
  ASSERT_GT(settled, 0);
  EXPECT_TRUE(Popups(run.frames[settled]).empty());
}

TEST(PuzzleDraw, TextLinesShowBestChainWholeScoreAndChainWhileThereIsOne) {
  PuzzlePlay play = ChainGame(false);
  const auto setUp = play.onFrame;
  play.onFrame = [&setUp](const PuzzleFrame& f, bool& close, bool& stop) {
    setUp(f, close, stop);
    // Beyond 32 bits: 2^32 + 1100 after the first clear's 300 and the 800 to come.
    if (IsPhase(f, PHASE_MATCH, 1) && f.state.chain == 1) MutablePuzzle().score += 4294967296LL;
  };
  const PuzzleResult run = Play(play);
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  const int found = run.Find(0, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_MATCH, 1) && f.state.chain; });
  const int end = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.maxChain == 2; });
  ASSERT_GT(lock, 0);
  ASSERT_GT(end, lock);
  struct Case {
    int frame;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {lock, {"最大連鎖数  0", "得点        0"}},
      {found, {"最大連鎖数  0", "得点      300", "連鎖数      1"}},
      {end, {"最大連鎖数  2", "得点4294968396", "連鎖数      2"}},
      {end + 1, {"最大連鎖数  2", "得点4294968396"}},
  };
  for (const Case& c : cases) {
    const PuzzleFrame& f = run.frames[c.frame];
    std::vector<const DrawOp*> lines;
    for (const DrawOp* op : Texts(f)) {
      if (op->x == DRAW_TEXT_X) lines.push_back(op);
    }
    ASSERT_EQ(lines.size(), c.lines.size()) << "frame " << c.frame - lock << " after the lock";
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]->text, c.lines[i]);
      EXPECT_EQ(lines[i]->y, 64 + 16 * static_cast<int>(i));
      EXPECT_EQ(lines[i]->colour, WHITE);
      EXPECT_EQ(lines[i]->edge, 0u);
    }
  }
}

TEST(PuzzleDraw, GameOverSlidesTheBlocksOverItsPictureAndFadesToBlack) {
  const PuzzleResult run = Play(ChainGame(true));
  const int over = run.Find(0, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_GAME_OVER, 0); });
  ASSERT_GT(over, 0);
  for (int t : {0, 1, 10, 37, 189, 190, 191, 239, 240}) {
    const PuzzleFrame& f = run.frames[over + t];
    SCOPED_TRACE(t);
    ASSERT_EQ(f.state.phaseTimer, t);
    ExpectClip(f.draws[1], 128, 64, 416, 544);
    const DrawOp& picture = f.draws[2];
    EXPECT_EQ(picture.kind, DrawKind::Rotated);
    EXPECT_EQ(picture.picture, "gameover.png");
    EXPECT_EQ(picture.x, 272);
    EXPECT_EQ(picture.y, 300);
    EXPECT_EQ(picture.scale, 1.0);
    EXPECT_EQ(picture.angle, 0.0);
    EXPECT_EQ(picture.trans, 1);
    // Column 5 from the spawn row down, every block 16 px lower a frame.
    for (int32_t r = SPAWN_ROW; r <= BOARD_LAST_ROW; ++r) {
      const DrawOp& block = f.draws[3 + r - SPAWN_ROW];
      ExpectPicture(block, Tile(r % 2), 256, 32 * r - 64 + 16 * t);
    }
    ExpectClip(f.draws[3 + 15], 0, 0, 800, 600);
    const size_t n = f.draws.size();
    if (t < 190) {
      EXPECT_EQ(f.draws.back().kind, DrawKind::Text);
      continue;
    }
    ASSERT_GE(n, 3u);
    EXPECT_EQ(f.draws[n - 3].kind, DrawKind::Blend);
    EXPECT_EQ(f.draws[n - 3].mode, 1);
    EXPECT_EQ(f.draws[n - 3].value, 5 * t - 945);
    EXPECT_EQ(f.draws[n - 2].kind, DrawKind::Rect);
    EXPECT_EQ(f.draws[n - 2].x2, 800);
    EXPECT_EQ(f.draws[n - 2].y2, 600);
    EXPECT_EQ(f.draws[n - 2].colour, 0u);
    EXPECT_EQ(f.draws[n - 1].kind, DrawKind::Blend);
    EXPECT_EQ(f.draws[n - 1].value, 255);
  }
}

TEST(PuzzleDraw, FormatNumberIsCutToItsBuffer) {
  char text[8];
  FormatNumber(text, sizeof text, "%d", 5700);
  EXPECT_STREQ(text, "5700");
  FormatNumber(text, sizeof text, "%d", 123456789);
  EXPECT_STREQ(text, "1234567");
}

// ---- Rendered frames ---------------------------------------------------------

struct Shot {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  int Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Shot LoadShot(const std::string& path) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return shot;
  }
  image.format = PNG_FORMAT_RGBA;
  shot.width = image.width;
  shot.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, shot.rgba.data(), 0, nullptr)) ADD_FAILURE() << path;
  return shot;
}

TEST(PuzzleDraw, RenderedShotsShowTilesInTheirCellsTheClippedWellAndTheBlackEnd) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zumbo-puzzle-shots-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Find the frames first, then render them.
  const PuzzleResult plain = PlayPuzzle(ChainGame(true));
  const int spawn = plain.FirstOf(0);
  const int lock = plain.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  const int last = plain.Find(0, [](const PuzzleFrame& f) { return IsPhase(f, PHASE_GAME_OVER, 240); });
  ASSERT_GT(last, 0);
  PuzzlePlay play = ChainGame(true);
  play.shotFrames = {spawn, lock, last};
  play.shotDir = dir.string();
  const PuzzleResult run = PlayPuzzle(play);
  ASSERT_EQ(run.frames[last].state.phaseTimer, 240);
  auto name = [&dir](int frame) {
    char file[32];
    std::snprintf(file, sizeof file, "frame-%06d.png", frame);
    return (dir / file).string();
  };
  const Shot tiles = LoadShot("resource/blocks.png");
  const Shot back = LoadShot("resource/zumboback.png");
  const Shot atLock = LoadShot(name(lock));
  const Shot atSpawn = LoadShot(name(spawn));
  const Shot black = LoadShot(name(last));
  ASSERT_EQ(atLock.width, 800u);
  // The locked pivot in cell (5, 18) and a board block in (3, 18): their
  // tiles' opaque pixels, unchanged.
  const ActivePiece& piece = run.frames[spawn].state.piece;
  struct Block {
    int x, y, color;
  };
  for (const Block& b : {Block{256, 512, piece.pivotColor}, Block{192, 512, piece.pivotColor},
                         Block{256, 480, piece.armColor}}) {
    int compared = 0;
    for (int y = 0; y < 32; y += 3) {
      for (int x = 0; x < 32; x += 3) {
        if (tiles.Alpha(32 * b.color + x, y) != 255) continue;
        EXPECT_EQ(atLock.At(b.x + x, b.y + y), tiles.At(32 * b.color + x, y)) << b.x << "," << b.y;
        ++compared;
      }
    }
    EXPECT_GT(compared, 50);
  }
  // The spawned pair's arm lies above the well at y 32..63: only the
  // background shows there; its pivot shows inside from y 64.
  for (int y = 34; y < 62; y += 4) EXPECT_EQ(atSpawn.At(272, y), back.At(272, y)) << "y " << y;
  EXPECT_EQ(atSpawn.At(272, 80), tiles.At(32 * piece.pivotColor + 16, 16));
  // The last frame of the game is black everywhere.
  for (int y = 0; y < 600; y += 37) {
    for (int x = 0; x < 800; x += 41) ASSERT_EQ(black.At(x, y), 0u) << x << "," << y;
  }
  fs::remove_all(dir);
}

}  // namespace
