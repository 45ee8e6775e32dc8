// SPDX-License-Identifier: MIT
// Implements: the SDL backend's pictures: decoded straight into textures
// within a budget on the pixels of all pictures at once, texture filtering,
// an opaque copy for pictures drawn without their transparency at partial
// strength, and the parts turned in software.
// Does not: read or decode files (picture_file.cpp), keep handles (the core's
// picture table).
#include <memory>
#include <utility>

#include "platform/sdl/picture_file.h"
#include "platform/sdl/sdl_state.h"

namespace {

// Pixels held for pictures: decoded ones and the copies made from them
// (opaque and turned forms), against PICTURE_PIXEL_BUDGET.
int64_t livePixels = 0;

// Pictures up to this many pixels are turned in software (the menu entries,
// the title, the blocks; not the full-screen background).
constexpr size_t TURNABLE_PIXELS = 256 * 1024;

SDL_ScaleMode ScaleMode() { return Plat.filterMode == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }

// Reads a picture file into a new image. The pixels are decoded straight
// into the texture: a full-screen picture is two megabytes a copy, and no
// second copy exists even for a moment. The budget is checked from the
// header, before the texture exists.
std::shared_ptr<BackendImage> LoadImage(const char* path, std::string& reason) {
  auto image = std::make_shared<BackendImage>();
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
    if (Sdl.renderer) {
      image->texture =
          SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, width, height);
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
    image->turnable = Sdl.backSurface && static_cast<size_t>(image->width) * image->height <= TURNABLE_PIXELS;
  }
  if (image->texture && pixels) SDL_UnlockTexture(image->texture);
  if (!loaded) return nullptr;
  if (image->texture) SDL_SetTextureScaleMode(image->texture, ScaleMode());
  return image;
}

// The texture's pixels for reading, as 0xAARRGGBB words: a streaming
// texture's lock hands back what was last written to it on both renderers
// we create. Unlock when done.
const uint32_t* LockForReading(const BackendImage& image, int& pitchWords) {
  void* locked = nullptr;
  int pitch = 0;
  if (!image.texture || SDL_LockTexture(image.texture, nullptr, &locked, &pitch) != 0) return nullptr;
  pitchWords = pitch / 4;
  return static_cast<const uint32_t*>(locked);
}

}  // namespace

BudgetShare::BudgetShare(BudgetShare&& other) noexcept : pixels_(std::exchange(other.pixels_, 0)) {}

BudgetShare& BudgetShare::operator=(BudgetShare&& other) noexcept {
  if (this != &other) {
    livePixels -= pixels_;
    pixels_ = std::exchange(other.pixels_, 0);
  }
  return *this;
}

BudgetShare::~BudgetShare() { livePixels -= pixels_; }

bool BudgetShare::Take(int64_t pixels) {
  if (pixels > PICTURE_PIXEL_BUDGET - livePixels) return false;
  livePixels += pixels;
  pixels_ += pixels;
  return true;
}

void BudgetShare::Give(int64_t pixels) {
  livePixels -= pixels;
  pixels_ -= pixels;
}

BackendImage::~BackendImage() {
  if (texture) SDL_DestroyTexture(texture);
  if (opaque) SDL_DestroyTexture(opaque);
}

std::shared_ptr<BackendImage> BackendLoadImage(const char* path, int* width, int* height, std::string& reason) {
  std::shared_ptr<BackendImage> image = LoadImage(path, reason);
  if (image) {
    *width = image->width;
    *height = image->height;
  }
  return image;
}

SDL_Texture* OpaqueTextureOf(const PictureView& view) {
  BackendImage& image = *view.image;
  if (!image.translucent) return image.texture;
  if (image.opaque || !image.texture) return image.opaque;
  // The copy is pixels held too; past the budget the picture is not drawn
  // this way.
  const int64_t pixels = int64_t{image.width} * image.height;
  if (!image.share.Take(pixels)) return nullptr;
  int fromPitch = 0;
  const uint32_t* from = LockForReading(image, fromPitch);
  SDL_Texture* opaque =
      from ? SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, image.width,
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

const TurnSource* TurnSourceOf(const PictureView& view, bool keepAlpha) {
  BackendImage& image = *view.image;
  if (!image.texture || !(image.turnable || image.translucent)) return nullptr;
  std::unique_ptr<TurnSource>& turned = image.turned[{view.sx, view.sy, view.width, view.height, keepAlpha}];
  if (!turned) {
    // Past the budget SDL turns the picture instead, from its texture.
    const int64_t bordered = (int64_t{view.width} + 2) * (view.height + 2);
    if (!image.turnedShare.Take(bordered)) return nullptr;
    int pitch = 0;
    const uint32_t* pixels = LockForReading(image, pitch);
    if (!pixels) {
      image.turnedShare.Give(bordered);
      return nullptr;
    }
    const uint32_t* corner = pixels + static_cast<size_t>(view.sy) * pitch + view.sx;
    turned = std::make_unique<TurnSource>(MakeTurnSource(corner, pitch, view.width, view.height, keepAlpha));
    SDL_UnlockTexture(image.texture);
  }
  return turned.get();
}

void BackendFilterChanged() {
  ForEachPictureImage([](BackendImage& image) {
    if (image.texture) SDL_SetTextureScaleMode(image.texture, ScaleMode());
    if (image.opaque) SDL_SetTextureScaleMode(image.opaque, ScaleMode());
  });
}

ResourcePlace BackendFindGameFolder(const char* gamePath) { return FindGameFolder(gamePath); }
