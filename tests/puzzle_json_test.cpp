// SPDX-License-Identifier: MIT
// The replay tool's puzzle object, on frames of a scripted game.
#include <gtest/gtest.h>

#include "formats/frame_json.h"
#include "puzzle_driver.h"
#include "shell/pad_input.h"

namespace {

std::string PieceText(const ActivePiece& p) {
  std::string text;
  for (int32_t v : {p.column, p.row, p.subRow, p.orientation, p.kind, p.armColor, p.pivotColor, p.tailColor,
                    p.lockTimer, p.lockResets, p.shiftDelay}) {
    text += (text.empty() ? "" : ",") + std::to_string(v);
  }
  return text;
}

TEST(PuzzleJson, PrintsTheSceneTheBoardAndOnlyFallingBlocks) {
  // The flat pair locks half over a gap; its arm then falls into row 18.
  std::vector<std::string> lines;
  PuzzlePlay play;
  play.seed = SEED_PAIR;
  play.maxFrames = 200;
  play.pad = [](int frame) { return frame == 1 ? PAD_DOWN | PAD_BUTTON1 : static_cast<int32_t>(PAD_DOWN); };
  play.onFrame = [&lines](const PuzzleFrame& f, bool&, bool&) {
    if (f.game == 0 && f.gameFrame == 0) PutRows({"....0.55."});
    JsonWriter json;
    WriteFrameJson(json, f.index, nullptr);
    lines.push_back(json.Text());
  };
  const PuzzleResult run = PlayPuzzle(play);
  const int lock = run.Find(0, [](const PuzzleFrame& f) { return f.puzzle() && f.state.phase == PHASE_MATCH; });
  ASSERT_GT(lock, 0);
  const int f = lock + 2;  // the first DropStep: the arm moved to row 18, fallY 17 x 32
  ASSERT_EQ(run.frames[f].state.phase, PHASE_FALL);
  const ActivePiece& piece = run.frames[f].state.piece;
  ASSERT_EQ(PieceText(piece).substr(0, 18), "0,13,0,0,0,5,1,-1,") << "seed 7's first pair, flat, on row 17";
  const std::string expected =
      R"({"f":)" + std::to_string(f) + R"(,"scene":1,"pad":[1,0],"rand":[)" + std::to_string(run.frames[f].rand.x) + "," +
      std::to_string(run.frames[f].rand.y) + "," + std::to_string(run.frames[f].rand.z) + "," +
      std::to_string(run.frames[f].rand.w) + "]," +
      R"("puzzle":{"phase":3,"phaseTimer":0,"clearWait":0,"chain":0,"maxChain":0,"score":0,)" +
      R"("piece":[)" + PieceText(run.frames[f].state.piece) + R"(],"next":[)" + std::to_string(run.frames[f].state.next.nextArm) + "," +
      std::to_string(run.frames[f].state.next.nextPivot) + "," + std::to_string(run.frames[f].state.next.nextTail) +
      R"(],"board":[)" + [] {
        std::string rows;
        for (int r = 0; r < 17; ++r) rows += R"(".........",)";
        return rows;
      }() + R"("....1....","....0555."],"falling":[[6,18,544]]}})";
  EXPECT_EQ(lines[f], expected);
  // Once landed nothing is listed, though the emptied cell kept its fallY.
  EXPECT_NE(lines[lock + 4].find(R"("falling":[]})"), std::string::npos);
  // Title frames carry no puzzle object.
  EXPECT_EQ(lines[0].find("\"puzzle\""), std::string::npos);
}

}  // namespace
