// Implements: the table of picture handles, whole pictures and tiles cut from
// one picture (sharing one texture), release, texture filtering, and an opaque
// copy for pictures drawn without their transparency at partial strength.
// A picture that fails is named on standard error once a run, with the
// places looked in and the reason; when its folder is nowhere at all, a
// line a player can act on comes first.
// Does not: read or decode files (picture_file.cpp).
#include <SDL.h>

#include <cstdio>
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

// B G R A bytes are 0xAARRGGBB words on this machine: the back buffer's
// own layout (plus alpha), for which SDL's software blitters have their fast
// paths.
SDL_Texture* MakeTexture(const Image& image, const void* bgra) {
  if (!Plat.renderer) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(Plat.renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, bgra, image.width * 4);
  SDL_SetTextureScaleMode(texture, ScaleMode());
  return texture;
}

// Reads a picture file into a new image. The pixels are decoded straight
// into the texture: a full-screen picture is two megabytes a copy, and no
// second copy exists even for a moment.
std::shared_ptr<Image> LoadImage(const char* path, std::string& reason) {
  auto image = std::make_shared<Image>();
  std::vector<uint8_t> memory;  // the pixels, when there is no texture to take them
  uint8_t* pixels = nullptr;
  int pitch = 0;
  const auto destination = [&](int width, int height, int* rowPitch) -> uint8_t* {
    image->width = width;
    image->height = height;
    if (Plat.renderer) {
      image->texture =
          SDL_CreateTexture(Plat.renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, width, height);
      void* locked = nullptr;
      if (!image->texture || SDL_LockTexture(image->texture, nullptr, &locked, &pitch) != 0) return nullptr;
      pixels = static_cast<uint8_t*>(locked);
    } else {
      memory.resize(static_cast<size_t>(width) * height * 4);
      pixels = memory.data();
      pitch = width * 4;
    }
    *rowPitch = pitch;
    return pixels;
  };
  const bool loaded = LoadPictureFileBgraInto(path, destination, reason);
  if (loaded) {
    for (int y = 0; y < image->height && !image->translucent; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
      for (int x = 0; x < image->width; ++x) {
        if (row[x * 4 + 3] != 255) {
          image->translucent = true;
          break;
        }
      }
    }
    const bool turnable = Plat.backSurface && static_cast<size_t>(image->width) * image->height <= TURNABLE_PIXELS;
    if (turnable || (image->translucent && image->texture)) {
      image->argb.resize(static_cast<size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < image->width; ++x) {
          const uint8_t* p = row + x * 4;
          image->argb[static_cast<size_t>(y) * image->width + x] =
              (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
      }
    }
  }
  if (image->texture && pixels) SDL_UnlockTexture(image->texture);
  if (!loaded) return nullptr;
  if (image->texture) SDL_SetTextureScaleMode(image->texture, ScaleMode());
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

std::string JoinPlaces(const std::vector<std::string>& places) {
  std::string joined;
  for (const std::string& place : places) joined += (joined.empty() ? "" : ", ") + place;
  return joined;
}

}  // namespace

void ReportPictureFailure(const char* path, const std::string& reason) {
  std::string shown = path;
  for (char& c : shown) c = c == '\\' ? '/' : c;
  if (!Plat.reportedPictures.insert(shown).second) return;
  const ResourcePlace place = FindGameFolder(path);
  const std::string places = JoinPlaces(place.tried);
  if (!place.found && !place.tried.empty() && !Plat.reportedNoPictures) {
    Plat.reportedNoPictures = true;
    std::fprintf(stderr,
                 "zumbo: the game's pictures were not found (looked in %s): "
                 "its screens stay blank until it is installed again\n",
                 places.c_str());
  }
  if (places.empty() || !place.found) {
    std::fprintf(stderr, "zumbo: picture %s not loaded: %s\n", shown.c_str(), reason.c_str());
  } else {
    std::fprintf(stderr, "zumbo: picture %s not loaded (looked in %s): %s\n", shown.c_str(), places.c_str(),
                 reason.c_str());
  }
}

int PlatLoadPicture(const char* path) {
  if (!path) return -1;
  std::string reason;
  std::shared_ptr<Image> image = LoadImage(path, reason);
  if (!image) {
    SetPlatError(reason);
    ReportPictureFailure(path, reason);
    return -1;
  }
  Slot slot;
  slot.image = std::move(image);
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
  std::string reason;
  std::shared_ptr<Image> image = LoadImage(path, reason);
  if (!image) {
    SetPlatError(reason);
    ReportPictureFailure(path, reason);
    return -1;
  }
  // Every tile must lie inside the picture; a short picture is refused whole
  // rather than handing out tiles that show nothing.
  const int rowsUsed = (count + across - 1) / across;
  const int colsUsed = count < across ? count : across;
  if (static_cast<int64_t>(colsUsed) * width > image->width ||
      static_cast<int64_t>(rowsUsed) * height > image->height) {
    SetPlatError("picture too small for its tiles");
    ReportPictureFailure(path, Plat.lastError);
    return -1;
  }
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
    std::vector<uint8_t> solid(image.argb.size() * 4);
    for (size_t i = 0; i < image.argb.size(); ++i) {
      const uint32_t p = image.argb[i];
      solid[i * 4] = p & 0xFF;
      solid[i * 4 + 1] = (p >> 8) & 0xFF;
      solid[i * 4 + 2] = (p >> 16) & 0xFF;
      solid[i * 4 + 3] = 255;
    }
    image.opaque = MakeTexture(image, solid.data());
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
