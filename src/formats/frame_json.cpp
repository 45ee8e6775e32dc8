// SPDX-License-Identifier: MIT
#include "formats/frame_json.h"

#include "puzzle/puzzle_scene.h"
#include "rules/board.h"
#include "rules/random.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "title/title_scene.h"

namespace {

// A handle of -1 or an empty name is written as null.
void WritePictureName(JsonWriter& json, const DrawOp& op) {
  if (op.handle == -1 || op.picture.empty()) {
    json.Null();
  } else {
    json.String(op.picture);
  }
}

// Each operation is an array whose first element is its tag, followed by that kind's fields in a
// fixed order, e.g. ["rect",x,y,x2,y2,colour].
void WriteDraw(JsonWriter& json, const DrawOp& op) {
  json.BeginArray();
  switch (op.kind) {
    case DrawKind::Picture:
      json.String("pic");
      WritePictureName(json, op);
      json.Int(op.x).Int(op.y).Int(op.trans);
      break;
    case DrawKind::Rotated:
      json.String("rot");
      WritePictureName(json, op);
      json.Int(op.x).Int(op.y).Number(op.scale).Number(op.angle);
      break;
    case DrawKind::Rect:
      json.String("rect").Int(op.x).Int(op.y).Int(op.x2).Int(op.y2).Int(op.colour);
      break;
    case DrawKind::Blend:
      json.String("blend").Int(op.mode).Int(op.value);
      break;
    case DrawKind::Clip:
      json.String("clip").Int(op.x).Int(op.y).Int(op.x2).Int(op.y2);
      break;
    case DrawKind::Text:
      json.String("text").Int(op.x).Int(op.y).String(op.text).Int(op.colour).Int(op.edge);
      break;
  }
  json.EndArray();
}

void WriteTitle(JsonWriter& json, const TitleScene& title) {
  json.Key("title").BeginObject();
  // The title's cursor, fade state and frame count, under fixed keys.
  json.Key("cursor").Int(title.cursor);
  json.Key("fading").Int(title.fading);
  json.Key("fadeLevel").Int(title.fadeLevel);
  json.Key("frameCount").Int(title.frameCount);
  json.EndObject();
}

void WritePuzzle(JsonWriter& json, const PuzzleScene& puzzle, const Board& board) {
  json.Key("puzzle").BeginObject();
  json.Key("phase").Int(puzzle.phase);
  json.Key("phaseTimer").Int(puzzle.phaseTimer);
  json.Key("clearWait").Int(puzzle.clearWait);
  json.Key("chain").Int(puzzle.chain);
  json.Key("maxChain").Int(puzzle.maxChain);
  json.Key("score").Int(puzzle.score);
  const ActivePiece& p = puzzle.piece;
  json.Key("piece").BeginArray();
  // Readers take the piece's fields by position, so this order is part of the format.
  for (int32_t value : {p.column, p.row, p.subRow, p.orientation, p.kind, p.armColor, p.pivotColor, p.tailColor,
                        p.lockTimer, p.lockResets, p.shiftDelay}) {
    json.Int(value);
  }
  json.EndArray();
  // The three colours of the next piece.
  json.Key("next").BeginArray().Int(puzzle.next.nextArm).Int(puzzle.next.nextPivot).Int(puzzle.next.nextTail).EndArray();
  json.Key("board").BeginArray();
  // One text row for each row from 0 through BOARD_LAST_ROW inclusive.
  for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) json.String(BoardRowText(board, r));
  json.EndArray();
  // Emptied cells keep their old fallY: only blocks count as falling.
  json.Key("falling").BeginArray();
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) {
      const Cell& cell = board.cells[c][r];
      // Each falling block is written as [column, row, fallY], going column by column.
      if (cell.color >= 0 && cell.fallY >= 0) json.BeginArray().Int(c).Int(r).Int(cell.fallY).EndArray();
    }
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

void WriteFrameJson(JsonWriter& json, int64_t frame, const std::vector<DrawOp>* draws,
                    const std::vector<std::string>* sounds) {
  json.BeginObject();
  json.Key("f").Int(frame);
  json.Key("scene").Int(SceneId);
  // Pad may be null, and then both words are written as 0.
  json.Key("pad").BeginArray().Int(Pad ? Pad->now : 0).Int(Pad ? Pad->pressed : 0).EndArray();
  // The generator's four state words, so a reader can follow the random stream frame by frame.
  json.Key("rand").BeginArray().Int(Rand.x).Int(Rand.y).Int(Rand.z).Int(Rand.w).EndArray();
  // Each scene object is written only when that scene is current.
  if (CurrentScene.title) WriteTitle(json, *CurrentScene.title);
  if (CurrentScene.puzzle) WritePuzzle(json, *CurrentScene.puzzle, TheBoard);
  if (draws) {
    json.Key("draws").BeginArray();
    for (const DrawOp& op : *draws) WriteDraw(json, op);
    json.EndArray();
  }
  if (sounds) {
    json.Key("sounds").BeginArray();
    for (const std::string& name : *sounds) json.String(name);
    json.EndArray();
  }
  json.EndObject();
}
