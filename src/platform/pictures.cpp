// Implements: the table of picture handles, whole pictures and tiles cut from
// one picture (sharing one texture), release, texture filtering, and an opaque
// copy for pictures drawn without their transparency at partial strength.
// Does not: read or decode files (picture_file.cpp).
#include <SDL.h>

#include <memory>

#include "platform/picture_file.h"
#include "platform/platform_state.h"
#include "platform/turned_blit.h"

namespace {

struct Image {
  int width = 0, height = 0;
  SDL_Texture* texture = nullptr;
  SDL_Texture* opaque = nullptr;
  bool translucent = false;
  // 0xAARRGGBB, kept only where it may still be needed: for an opaque copy,
  // and for turning in software.
  std::vector<uint32_t> argb;

  ~Image() {
    if (texture) SDL_DestroyTexture(texture);
    if (opaque) SDL_DestroyTexture(opaque);
  }
};

// Pictures up to this many pixels keep their pixels for turning in software
// (the menu entries, the title, the blocks; not the full-screen background).
constexpr size_t TURNABLE_PIXELS = 256 * 1024;

struct Slot {
  std::shared_ptr<Image> image;  // null: a free slot
  uint32_t serial = 0;
  std::unique_ptr<TurnSource> turned[2];  // made on first use: [0] opaque, [1] with alpha
  int sx = 0, sy = 0, width = 0, height = 0;
  std::string name;
};

std::vector<Slot> slots;
uint32_t nextSerial = 1;

SDL_ScaleMode ScaleMode() { return Plat.filterMode == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }

std::vector<uint32_t> ToArgb(const DecodedPicture& decoded) {
  std::vector<uint32_t> argb(static_cast<size_t>(decoded.width) * decoded.height);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint8_t* p = decoded.rgba.data() + i * 4;
    argb[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  return argb;
}

SDL_Texture* MakeTexture(const Image& image, const std::vector<uint32_t>& argb) {
  if (!Plat.renderer) return nullptr;
  // ARGB words: the back buffer's own layout (plus alpha), for which SDL's
  // software blitters have their fast paths.
  SDL_Texture* texture = SDL_CreateTexture(Plat.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, argb.data(), image.width * 4);
  SDL_SetTextureScaleMode(texture, ScaleMode());
  return texture;
}

std::shared_ptr<Image> MakeImage(const DecodedPicture& decoded) {
  auto image = std::make_shared<Image>();
  image->width = decoded.width;
  image->height = decoded.height;
  std::vector<uint32_t> argb = ToArgb(decoded);
  for (const uint32_t p : argb) {
    if ((p >> 24) != 255) {
      image->translucent = true;
      break;
    }
  }
  image->texture = MakeTexture(*image, argb);
  const bool turnable = Plat.backSurface && argb.size() <= TURNABLE_PIXELS;
  if (turnable || (image->translucent && image->texture)) image->argb = std::move(argb);
  return image;
}

int NewSlot(Slot&& slot) {
  slot.serial = nextSerial++;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].image) {
      slots[i] = std::move(slot);
      return static_cast<int>(i);
    }
  }
  slots.push_back(std::move(slot));
  return static_cast<int>(slots.size() - 1);
}

Slot* SlotOf(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= slots.size() || !slots[handle].image) return nullptr;
  return &slots[handle];
}

std::string FileNameOf(const char* path) {
  std::string name = path;
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

int PlatLoadPicture(const char* path) {
  if (!path) return -1;
  DecodedPicture decoded;
  std::string reason;
  if (!LoadPictureFile(path, decoded, reason)) {
    SetPlatError(reason);
    return -1;
  }
  Slot slot;
  slot.image = MakeImage(decoded);
  slot.width = slot.image->width;
  slot.height = slot.image->height;
  slot.name = FileNameOf(path);
  return NewSlot(std::move(slot));
}

int PlatLoadTiles(const char* path, int count, int across, int down, int width, int height, int* table) {
  if (!path || !table || count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0 ||
      count > across * down) {
    SetPlatError("bad tile layout");
    return -1;
  }
  DecodedPicture decoded;
  std::string reason;
  if (!LoadPictureFile(path, decoded, reason)) {
    SetPlatError(reason);
    return -1;
  }
  // Every tile must lie inside the picture; a short picture is refused whole
  // rather than handing out tiles that show nothing.
  const int rowsUsed = (count + across - 1) / across;
  const int colsUsed = count < across ? count : across;
  if (static_cast<int64_t>(colsUsed) * width > decoded.width ||
      static_cast<int64_t>(rowsUsed) * height > decoded.height) {
    SetPlatError("picture too small for its tiles");
    return -1;
  }
  std::shared_ptr<Image> image = MakeImage(decoded);
  const std::string name = FileNameOf(path);
  for (int k = 0; k < count; ++k) {
    Slot slot;
    slot.image = image;
    slot.sx = (k % across) * width;
    slot.sy = (k / across) * height;
    slot.width = width;
    slot.height = height;
    slot.name = name + "#" + std::to_string(k);
    table[k] = NewSlot(std::move(slot));
  }
  return 0;
}

void PlatReleasePicture(int handle) {
  if (Slot* slot = SlotOf(handle)) *slot = Slot{};
}

bool PlatPictureSize(int handle, int* width, int* height) {
  const Slot* slot = SlotOf(handle);
  if (!slot) return false;
  if (width) *width = slot->width;
  if (height) *height = slot->height;
  return true;
}

int PlatLivePictures() {
  int live = 0;
  for (const Slot& slot : slots) live += slot.image != nullptr;
  return live;
}

bool FindPicture(int handle, PictureView& view) {
  const Slot* slot = SlotOf(handle);
  if (!slot) return false;
  view = PictureView{slot->image->texture, slot->sx,     slot->sy, slot->width, slot->height,
                     &slot->name,          slot->image->translucent, slot->serial};
  return true;
}

SDL_Texture* OpaqueTextureOf(int handle) {
  Slot* slot = SlotOf(handle);
  if (!slot) return nullptr;
  Image& image = *slot->image;
  if (!image.translucent) return image.texture;
  if (!image.opaque && !image.argb.empty()) {
    std::vector<uint32_t> solid = image.argb;
    for (uint32_t& p : solid) p |= 0xFF000000u;
    image.opaque = MakeTexture(image, solid);
  }
  return image.opaque;
}

const TurnSource* TurnSourceOf(int handle, bool keepAlpha) {
  Slot* slot = SlotOf(handle);
  if (!slot || slot->image->argb.empty()) return nullptr;
  std::unique_ptr<TurnSource>& turned = slot->turned[keepAlpha ? 1 : 0];
  if (!turned) {
    const Image& image = *slot->image;
    const uint32_t* corner = image.argb.data() + static_cast<size_t>(slot->sy) * image.width + slot->sx;
    turned = std::make_unique<TurnSource>(MakeTurnSource(corner, image.width, slot->width, slot->height, keepAlpha));
  }
  return turned.get();
}

void ReleaseAllPictures() { slots.clear(); }

void ApplyTextureFilter() {
  for (Slot& slot : slots) {
    if (!slot.image) continue;
    if (slot.image->texture) SDL_SetTextureScaleMode(slot.image->texture, ScaleMode());
    if (slot.image->opaque) SDL_SetTextureScaleMode(slot.image->opaque, ScaleMode());
  }
}
