// SPDX-License-Identifier: MIT
// Implements: a scripted run's shots, rasterised with the real renderer in
// memory and written as PNG files with libpng.
// Does not: decide which frames are shot (the core's scripted mode).
#include <png.h>

#include <cstdio>

#include "platform/sdl/sdl_state.h"

bool BackendWriteShot(int64_t frame, const std::string& path) {
  std::vector<uint32_t> pixels;
  RasteriseFrame(Plat.frame);
  if (!ReadBackBuffer(pixels)) {
    std::fprintf(stderr, "zumbo: could not read back frame %lld: %s\n", static_cast<long long>(frame), SDL_GetError());
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words, little-endian in memory
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), SCREEN_WIDTH * 4, nullptr)) {
    std::fprintf(stderr, "zumbo: could not write %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}
