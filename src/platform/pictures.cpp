// Implements: the table of picture handles, whole pictures and tiles cut from
// one picture (sharing one texture), release, texture filtering, and an opaque
// copy for pictures drawn without their transparency at partial strength,
// and a budget on the pixels of all pictures at once.
// A picture that fails is named on standard error once a run, with the
// places looked in and the reason; when its folder is nowhere at all, a
// line a player can act on comes first.
// Does not: read or decode files (picture_file.cpp).
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "platform/picture_file.h"
#include "platform/platform_state.h"
#include "platform/turned_blit.h"

namespace {

// Pixels held for pictures: decoded ones and the copies made from them
// (opaque and turned forms), against PICTURE_PIXEL_BUDGET.
int64_t livePixels = 0;

// A share of the budget, given back when its holder goes.
class BudgetShare {
 public:
  BudgetShare() = default;
  BudgetShare(BudgetShare&& other) noexcept : pixels_(std::exchange(other.pixels_, 0)) {}
  BudgetShare& operator=(BudgetShare&& other) noexcept {
    if (this != &other) {
      livePixels -= pixels_;
      pixels_ = std::exchange(other.pixels_, 0);
    }
    return *this;
  }
  ~BudgetShare() { livePixels -= pixels_; }
  // false, taking nothing, when the pixels would pass the budget.
  bool Take(int64_t pixels) {
    if (pixels > PICTURE_PIXEL_BUDGET - livePixels) return false;
    livePixels += pixels;
    pixels_ += pixels;
    return true;
  }
  void Give(int64_t pixels) {
    livePixels -= pixels;
    pixels_ -= pixels;
  }

 private:
  int64_t pixels_ = 0;
};

// A picture's pixels live once, in its texture (a streaming one, which the
// software renderer keeps as plain memory and a GPU renderer shadows): the
// opaque copy and the turned form are made from it when first needed.
struct Image {
  int width = 0, height = 0;
  SDL_Texture* texture = nullptr;
  SDL_Texture* opaque = nullptr;
  bool translucent = false;
  bool turnable = false;    // drawn turned in software rather than by SDL
  BudgetShare share;        // its pixels and its opaque copy's

  ~Image() {
    if (texture) SDL_DestroyTexture(texture);
    if (opaque) SDL_DestroyTexture(opaque);
  }
};

// Pictures up to this many pixels are turned in software (the menu entries,
// the title, the blocks; not the full-screen background).
constexpr size_t TURNABLE_PIXELS = 256 * 1024;

struct Slot {
  std::shared_ptr<Image> image;  // null: a free slot
  uint32_t serial = 0;
  std::unique_ptr<TurnSource> turned[2];  // made on first use: [0] opaque, [1] with alpha
  BudgetShare turnedShare;
  int sx = 0, sy = 0, width = 0, height = 0;
  std::string name;
};

std::vector<Slot> slots;
uint32_t nextSerial = 1;

SDL_ScaleMode ScaleMode() { return Plat.filterMode == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }

// Reads a picture file into a new image. The pixels are decoded straight
// into the texture: a full-screen picture is two megabytes a copy, and no
// second copy exists even for a moment. The budget is checked from the
// header, before the texture exists.
std::shared_ptr<Image> LoadImage(const char* path, std::string& reason) {
  auto image = std::make_shared<Image>();
  std::vector<uint8_t> memory;  // the pixels, when there is no texture to take them
  uint8_t* pixels = nullptr;
  int pitch = 0;
  const auto destination = [&](int width, int height, int* rowPitch, std::string& why) -> uint8_t* {
    if (!image->share.Take(int64_t{width} * height)) {
      why = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels would pass the budget of " + std::to_string(PICTURE_PIXEL_BUDGET >> 20) +
            " Mi pixels for all pictures (" + std::to_string(livePixels) + " in use)";
      return nullptr;
    }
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
    image->turnable = Plat.backSurface && static_cast<size_t>(image->width) * image->height <= TURNABLE_PIXELS;
  }
  if (image->texture && pixels) SDL_UnlockTexture(image->texture);
  if (!loaded) return nullptr;
  if (image->texture) SDL_SetTextureScaleMode(image->texture, ScaleMode());
  return image;
}

// The texture's pixels for reading, as 0xAARRGGBB words: a streaming
// texture's lock hands back what was last written to it on both renderers
// we create. Unlock when done.
const uint32_t* LockForReading(const Image& image, int& pitchWords) {
  void* locked = nullptr;
  int pitch = 0;
  if (!image.texture || SDL_LockTexture(image.texture, nullptr, &locked, &pitch) != 0) return nullptr;
  pitchWords = pitch / 4;
  return static_cast<const uint32_t*>(locked);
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
  if (image.opaque || !image.texture) return image.opaque;
  // The copy is pixels held too; past the budget the picture is not drawn
  // this way.
  const int64_t pixels = int64_t{image.width} * image.height;
  if (!image.share.Take(pixels)) return nullptr;
  int fromPitch = 0;
  const uint32_t* from = LockForReading(image, fromPitch);
  SDL_Texture* opaque =
      from ? SDL_CreateTexture(Plat.renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, image.width,
                               image.height)
           : nullptr;
  if (!opaque) {
    image.share.Give(pixels);
    if (from) SDL_UnlockTexture(image.texture);
    return nullptr;
  }
  // Filled a row at a time, so that no whole third copy exists on the way.
  std::vector<uint32_t> row(static_cast<size_t>(image.width));
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* source = from + static_cast<size_t>(y) * fromPitch;
    for (int x = 0; x < image.width; ++x) row[x] = source[x] | 0xFF000000u;
    const SDL_Rect line{0, y, image.width, 1};
    SDL_UpdateTexture(opaque, &line, row.data(), image.width * 4);
  }
  SDL_SetTextureScaleMode(opaque, ScaleMode());
  SDL_UnlockTexture(image.texture);
  image.opaque = opaque;
  return image.opaque;
}

const TurnSource* TurnSourceOf(int handle, bool keepAlpha) {
  Slot* slot = SlotOf(handle);
  if (!slot) return nullptr;
  const Image& image = *slot->image;
  if (!image.texture || !(image.turnable || image.translucent)) return nullptr;
  std::unique_ptr<TurnSource>& turned = slot->turned[keepAlpha ? 1 : 0];
  if (!turned) {
    // Past the budget SDL turns the picture instead, from its texture.
    const int64_t bordered = (int64_t{slot->width} + 2) * (slot->height + 2);
    if (!slot->turnedShare.Take(bordered)) return nullptr;
    int pitch = 0;
    const uint32_t* pixels = LockForReading(image, pitch);
    if (!pixels) {
      slot->turnedShare.Give(bordered);
      return nullptr;
    }
    const uint32_t* corner = pixels + static_cast<size_t>(slot->sy) * pitch + slot->sx;
    turned = std::make_unique<TurnSource>(MakeTurnSource(corner, pitch, slot->width, slot->height, keepAlpha));
    SDL_UnlockTexture(image.texture);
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
