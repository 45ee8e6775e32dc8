/*
 * Writes one frame as a single JSON object: the frame number, the scene id, the pad's current and
 * pressed words, the four random-state words, the title scene's fields when a title scene exists,
 * and, when a draw list is passed, one array per draw operation. Every draw array starts with a
 * short tag, and the fields after it are read by position.
 */
#include "frame_json.h"

#include "shell/random.h"
#include "shell/scene_view.h"
#include "shell/session.h"
#include "title/title_scene.h"

namespace {

void WritePictureName(JsonWriter& json, const DrawOp& op) {
  // A handle of -1 or an empty name is written as null, so the array keeps the same length either
  // way.
  if (op.handle == -1 || op.picture.empty()) {
    json.Null();
  } else {
    json.String(op.picture);
  }
}

void WriteDraw(JsonWriter& json, const DrawOp& op) {
  json.BeginArray();
  // Each kind writes its fields in a fixed order after its tag, so a reader that indexes by
  // position depends on this order.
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
  json.Key("cursor").Int(title.cursor);
  json.Key("fading").Int(title.fading);
  json.Key("fadeLevel").Int(title.fadeLevel);
  json.Key("frameCount").Int(title.frameCount);
  json.EndObject();
}

}  // namespace

void WriteFrameJson(JsonWriter& json, int frame, const std::vector<DrawOp>* draws) {
  json.BeginObject();
  json.Key("f").Int(frame);
  json.Key("scene").Int(SceneId);
  // Without a pad both words are written as 0, so the array always has two numbers.
  json.Key("pad").BeginArray().Int(Pad ? Pad->now : 0).Int(Pad ? Pad->pressed : 0).EndArray();
  json.Key("rand").BeginArray().Int(Rand.x).Int(Rand.y).Int(Rand.z).Int(Rand.w).EndArray();
  if (CurrentScene.title) WriteTitle(json, *CurrentScene.title);
  if (draws) {
    json.Key("draws").BeginArray();
    for (const DrawOp& op : *draws) WriteDraw(json, op);
    json.EndArray();
  }
  json.EndObject();
}
