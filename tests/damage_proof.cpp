// SPDX-License-Identifier: MIT
#include "damage_proof.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The back buffer as the renderer leaves it, once its queued drawing is done.
SDL_Surface* BackSurface() {
  SDL_RenderFlush(Sdl.renderer);
  return Sdl.backSurface;
}

// Copies a packed image that is SCREEN_WIDTH pixels wide into the back surface one row at a time,
// because the surface's pitch can be wider than SCREEN_WIDTH * 4 bytes. The vector must hold
// SCREEN_WIDTH * SCREEN_HEIGHT pixels of four bytes each.
void WriteBack(const std::vector<uint32_t>& pixels) {
  SDL_Surface* back = BackSurface();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    std::memcpy(static_cast<uint8_t*>(back->pixels) + y * back->pitch, pixels.data() + y * SCREEN_WIDTH,
                SCREEN_WIDTH * 4);
  }
}

// The reverse of WriteBack. The vector is sized to a whole screen first, so the row copies never
// write past its end, and the pitch padding is dropped from each row.
void ReadBack(std::vector<uint32_t>& pixels) {
  SDL_Surface* back = BackSurface();
  pixels.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    std::memcpy(pixels.data() + y * SCREEN_WIDTH, static_cast<uint8_t*>(back->pixels) + y * back->pitch,
                SCREEN_WIDTH * 4);
  }
}

// Whatever was in the buffer must not show through a whole redraw: it is
// filled with a pattern no frame draws.
const std::vector<uint32_t>& Noise() {
  static const std::vector<uint32_t> noise = [] {
    std::vector<uint32_t> pixels(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    uint32_t state = 0x9E3779B9u;
    for (uint32_t& p : pixels) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // The top byte is forced to 0xFF so every noise pixel is opaque; the comparison masks alpha
      // out in any case.
      p = state | 0xFF000000u;
    }
    return pixels;
  }();
  return noise;
}

// The window shows colour only: alpha is not compared.
constexpr uint32_t RGB = 0x00FFFFFFu;

}  // namespace

bool DamageProof::CheckFrame(std::string* why) {
  if (!Sdl.renderer || !Sdl.backSurface) {
    if (why) *why = "no in-memory renderer";
    return false;
  }
  const FrameList& now = Plat.frame;
  // As the live flip chooses: everything after a reason to (first frame,
  // filter change), otherwise the damage against the shown frame.
  const bool whole = !started_ || Plat.redrawAll;
  // The whole pass always draws FULL_SCREEN over noise into whole_. The damage pass draws only
  // `damage`, over the pixels that the previous damage pass left in shownPixels_. Any colour that
  // differs between the two is a change that the damage rectangle missed.
  const PixelRect damage = whole ? FULL_SCREEN : FrameDamage(shown_, now);
  ++frames_;
  // A damage rectangle that happens to cover the whole screen counts as a whole frame too, even
  // with no reason to redraw everything.
  if (whole || (damage.w == SCREEN_WIDTH && damage.h == SCREEN_HEIGHT)) ++wholeFrames_;
  // Each frame adds the area of its damage, so a 32 x 32 damage adds 1024.
  if (!damage.Empty()) damagedPixels_ += static_cast<int64_t>(damage.w) * damage.h;

  WriteBack(Noise());
  RasteriseFrame(now, FULL_SCREEN);
  ReadBack(whole_);

  // On the first frame there are no shown pixels yet. The damage, which is then FULL_SCREEN, is
  // drawn over whatever the whole pass left in the buffer.
  if (started_) WriteBack(shownPixels_);
  RasteriseFrame(now, damage);
  ReadBack(shownPixels_);
  started_ = true;
  // shown_ and shownPixels_ advance together, so the next damage is measured against the list
  // whose pixels are held. Clearing redrawAll makes a request to redraw everything count for this
  // frame only.
  shown_ = now;
  Plat.redrawAll = false;

  size_t differing = 0, first = 0;
  for (size_t i = 0; i < whole_.size(); ++i) {
    // XOR then the RGB mask compares colour only. `first` keeps the index of the first differing
    // pixel, so index SCREEN_WIDTH + 5 is reported as (5, 1).
    if ((whole_[i] ^ shownPixels_[i]) & RGB) {
      if (differing++ == 0) first = i;
    }
  }
  if (differing == 0) return true;
  if (why) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "frame %d: %zu pixels differ, first at (%zu, %zu): whole %06X, damage-only %06X; "
                  "damage (%d, %d) %d x %d",
                  frames_ - 1, differing, first % SCREEN_WIDTH, first / SCREEN_WIDTH, whole_[first] & RGB,
                  shownPixels_[first] & RGB, damage.x, damage.y, damage.w, damage.h);
    *why = text;
  }
  // The pixels shown go on from the whole frame, so one fault is told once.
  shownPixels_ = whole_;
  return false;
}

namespace {

const char* const PICTURE_FILES[] = {
    "resource\\title.png",  "resource\\start.png",    "resource\\exit.png",
    "resource\\gameover.png", "resource\\zumboback.png",
};
// Counted from the array, so another path adds a slot; with the five paths here, SLOT_COUNT is 8.
constexpr int FILE_COUNT = sizeof PICTURE_FILES / sizeof PICTURE_FILES[0];
constexpr int TILE_COUNT = 6;
// Slots: one per file, two tiles of the block strip, and a handle holding nothing.
constexpr int SLOT_COUNT = FILE_COUNT + 3;

// Includes non-ASCII strings and an empty one, so text drawing also gets these inputs.
const char* const TEXTS[] = {"SCORE 0001230", "笑", "Zumbo(笑)", "", "MAX CHAIN 7", "あいう"};

// Reading past the end yields 0 rather than stopping, so any byte string, however short, decodes
// into whole operations. Done turns true once `at` reaches `size`.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Done() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Signed8() { return static_cast<int8_t>(Byte()); }
  int Signed16() { return static_cast<int16_t>(Byte() | Byte() << 8); }
  // Mostly on the screen, sometimes well off it.
  int Coord() { return Signed16() / 40 + 300; }
  uint32_t Colour() { return static_cast<uint32_t>(Byte()) << 16 | Byte() << 8 | Byte(); }
};

// One drawing operation. Which fields matter depends on kind: pictures use slot, x, y and trans
// (plus scale and angle when turned); Rect uses both corners and colour; Blend uses mode and
// value; Clip uses both corners; Text uses x, y, text and colour.
struct Op {
  DrawKind kind = DrawKind::Rect;
  int slot = 0, x = 0, y = 0, x2 = 0, y2 = 0, trans = 0, mode = 0, value = 0, text = 0;
  double scale = 1, angle = 0;
  uint32_t colour = 0;
};

Op NewOp(Reader& in) {
  Op op;
  // Pictures and turned pictures twice as often: they are most of a frame.
  static constexpr DrawKind KINDS[] = {DrawKind::Picture, DrawKind::Picture, DrawKind::Rotated, DrawKind::Rotated,
                                       DrawKind::Rect,    DrawKind::Blend,   DrawKind::Clip,    DrawKind::Text};
  // The byte modulo 8 indexes the eight entries, so Picture and Rotated are each chosen with odds
  // of 1 in 4, and the others 1 in 8.
  op.kind = KINDS[in.Byte() % 8];
  op.slot = in.Byte() % SLOT_COUNT;
  op.x = in.Coord();
  op.y = in.Coord();
  op.x2 = in.Coord();
  op.y2 = in.Coord();
  op.trans = in.Byte() & 1;
  op.mode = in.Byte() % 3;
  // Signed8 times 3 plus 128 gives -256..509, so blend values outside 0..255 also reach the
  // platform.
  op.value = in.Signed8() * 3 + 128;
  op.text = in.Byte() % (sizeof TEXTS / sizeof TEXTS[0]);
  op.colour = in.Colour();
  const int turn = in.Byte();
  // turn % 4 picks the case. 0 means no turn. 1 gives an angle within about ±0.5 (32767 / 65536).
  // 2 gives an angle up to ±8 at scale 1. 3 gives the same angle range with a scale of 0.25 +
  // 0..255/64, that is 0.25 to about 4.23.
  if (turn % 4 == 0) {
    op.scale = 1;
    op.angle = 0;
  } else {
    // Small turns as the title rocks, and any turn and scale.
    op.angle = turn % 4 == 1 ? in.Signed16() / 65536.0 : in.Signed16() / 4096.0;
    op.scale = turn % 4 == 3 ? 0.25 + in.Byte() / 64.0 : 1.0;
  }
  return op;
}

// The slot's handle is used as it stands, which may be -1 or a picture that case 8 released. For
// Blend, mode 2 becomes PLAT_BLEND_ALPHA, and 0 and 1 are passed through unchanged.
void Emit(const Op& op, const ProofPictures& pictures) {
  const int handle = pictures.handles[op.slot];
  switch (op.kind) {
    case DrawKind::Picture: PlatDrawPicture(op.x, op.y, handle, op.trans); break;
    case DrawKind::Rotated: PlatDrawPictureRotated(op.x, op.y, op.scale, op.angle, handle, op.trans); break;
    case DrawKind::Rect: PlatFillRect(op.x, op.y, op.x2, op.y2, op.colour); break;
    case DrawKind::Blend: PlatSetBlendMode(op.mode == 2 ? PLAT_BLEND_ALPHA : op.mode, op.value); break;
    case DrawKind::Clip: PlatSetClip(op.x, op.y, op.x2, op.y2); break;
    case DrawKind::Text: PlatDrawText(op.x, op.y, TEXTS[op.text], op.colour, 0); break;
  }
}

// Only slots below FILE_COUNT load anything. `file` picks the path, so a slot can hold another
// slot's file; every other slot gets -1.
int LoadSlot(int slot, int file) {
  if (slot < FILE_COUNT) return PlatLoadPicture(PICTURE_FILES[file]);
  return -1;
}

}  // namespace

// Returns false at the first failed load, leaving the later slots at -1. Tiles 1 and 4 of the
// strip fill the two tile slots.
bool LoadProofPictures(ProofPictures& pictures) {
  pictures.handles.assign(SLOT_COUNT, -1);
  pictures.files.assign(SLOT_COUNT, 0);
  for (int slot = 0; slot < FILE_COUNT; ++slot) {
    pictures.files[slot] = slot;
    pictures.handles[slot] = LoadSlot(slot, slot);
    if (pictures.handles[slot] < 0) return false;
  }
  int tiles[TILE_COUNT];
  if (PlatLoadTiles("resource\\blocks.png", TILE_COUNT, TILE_COUNT, 1, 32, 32, tiles) != 0) return false;
  pictures.handles[FILE_COUNT] = tiles[1];
  pictures.handles[FILE_COUNT + 1] = tiles[4];
  pictures.handles[FILE_COUNT + 2] = -1;
  return true;
}

void ResetProofPictures(ProofPictures& pictures) {
  for (int slot = 0; slot < FILE_COUNT; ++slot) {
    // Slots that still hold their own file with a live handle are kept. Any other slot, whether
    // swapped to another file or released, is released and loaded again from its own file. Tile
    // slots are never touched, since case 8 only picks slots below FILE_COUNT.
    if (pictures.files[slot] == slot && pictures.handles[slot] >= 0) continue;
    PlatReleasePicture(pictures.handles[slot]);
    pictures.files[slot] = slot;
    pictures.handles[slot] = LoadSlot(slot, slot);
  }
}

bool PlayDrawingProgram(const uint8_t* data, size_t size, ProofPictures& pictures, DamageProof& proof,
                        std::string* why, int maxFrames) {
  constexpr size_t MAX_OPS = 24;
  Reader in{data, size};
  std::vector<Op> ops;
  // Every program starts from the same drawing state.
  PlatSetTextureFilter(1);
  PlatSetBlendMode(PLAT_BLEND_ALPHA, 255);
  PlatSetClip(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  // Each frame clears and replays every operation in order, so the frame list is built anew from
  // `ops` and then checked.
  auto endFrame = [&] {
    PlatClear();
    for (const Op& op : ops) Emit(op, pictures);
    return proof.CheckFrame(why);
  };
  while (!in.Done()) {
    const int command = in.Byte() % 10;
    // No index byte is read while the list is empty, so the byte after the command starts the next
    // command or the new operation.
    const size_t at = ops.empty() ? 0 : in.Byte() % ops.size();
    switch (command) {
      case 0:
      case 1:
        if (!endFrame()) return false;
        // The frame limit is checked after a frame passes, so with maxFrames 8 the program stops
        // right after its eighth checked frame.
        if (proof.frames() >= maxFrames) return true;
        break;
      case 2:
        // The new operation goes before position `at`. When 24 operations are already held, NewOp
        // reads nothing, and the bytes that follow are taken as further commands.
        if (ops.size() < MAX_OPS) ops.insert(ops.begin() + static_cast<long>(ops.empty() ? 0 : at), NewOp(in));
        break;
      case 3:
        if (!ops.empty()) ops.erase(ops.begin() + static_cast<long>(at));
        break;
      case 4:
        // Moved a little, as a falling piece or a rocking entry.
        if (!ops.empty()) {
          // Signed8 / 8 moves by -16..15 pixels, and the angle changes by at most 128 / 2048 =
          // 0.0625.
          ops[at].x += in.Signed8() / 8;
          ops[at].y += in.Signed8() / 8;
          ops[at].angle += in.Signed8() / 2048.0;
        }
        break;
      case 5:
        if (!ops.empty()) {
          ops[at].colour = in.Colour();
          ops[at].value = in.Signed8() * 3 + 128;
          ops[at].text = in.Byte() % (sizeof TEXTS / sizeof TEXTS[0]);
          ops[at].slot = in.Byte() % SLOT_COUNT;
          ops[at].trans = in.Byte() & 1;
        }
        break;
      case 6:
        if (!ops.empty()) {
          const DrawKind kind = ops[at].kind;
          ops[at] = NewOp(in);
          // Half the time the old kind is kept, so an operation can change everything but what it
          // draws.
          if (in.Byte() & 1) ops[at].kind = kind;
        }
        break;
      case 7:
        // Swaps the operation with the one after it, so the last one swaps with the first.
        if (ops.size() > 1) std::swap(ops[at], ops[(at + 1) % ops.size()]);
        break;
      case 8: {
        // A picture let go and another loaded, likely into the same handle.
        const int slot = in.Byte() % FILE_COUNT;
        const int file = in.Byte() % FILE_COUNT;
        PlatReleasePicture(pictures.handles[slot]);
        pictures.files[slot] = file;
        // An even byte leaves the slot empty. Both -1 handles and failed loads mark `files` as -1,
        // so ResetProofPictures loads the slot again.
        pictures.handles[slot] = in.Byte() & 1 ? LoadSlot(slot, file) : -1;
        if (pictures.handles[slot] < 0) pictures.files[slot] = -1;
        break;
      }
      default:
        // Commands 9 (and any not matched above) set the filter to 0 or 1.
        PlatSetTextureFilter(in.Byte() & 1);
        break;
    }
  }
  // The last frame is always checked, so an empty input still draws and checks one empty frame.
  return endFrame();
}
