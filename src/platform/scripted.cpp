// Implements: runs without a window for the replay tool and the scenario
// tests: pad words and closes from the script, no pacing, the observer at
// every flip, and the real renderer (in memory) only when shots are asked for.
// Does not: read the keyboard or joypads.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform_state.h"
#include "platform/scripted.h"

namespace {

bool WantsShot(int64_t frame) {
  const auto& shots = Plat.script.shotFrames;
  return std::find(shots.begin(), shots.end(), frame) != shots.end();
}

bool WriteShot(int64_t frame) {
  std::vector<uint32_t> pixels;
  RasteriseFrame(Plat.frame);
  if (!ReadBackBuffer(pixels)) {
    std::fprintf(stderr, "zumbo: could not read back frame %lld: %s\n", static_cast<long long>(frame), SDL_GetError());
    return false;
  }
  char name[40];
  std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
  const std::string path = Plat.script.shotDir + name;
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

}  // namespace

void PlatUseScripted(const ScriptedRun& run) {
  Plat.mode = PlatMode::Scripted;
  Plat.script = run;
}

bool InitScripted() {
  Plat.scriptStop = false;
  if (Plat.script.shotFrames.empty()) return true;
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    SetPlatError(std::string("SDL could not start: ") + SDL_GetError());
    return false;
  }
  return CreateRenderer(false, SDL_PIXELFORMAT_ARGB8888);
}

void ScriptedFlip() {
  int shot = 0;
  if (WantsShot(Plat.frameIndex)) shot = WriteShot(Plat.frameIndex) ? 1 : -1;
  if (Plat.script.observer) {
    static const std::vector<DrawOp> none;
    const ScriptedFrame frame{Plat.frameIndex, Plat.script.recordDraws ? &Plat.frame.ops : &none, shot};
    if (!Plat.script.observer(Plat.script.user, frame)) Plat.scriptStop = true;
  }
}

int ScriptedMessages() {
  if (Plat.script.closeAt && Plat.script.closeAt(Plat.script.user, Plat.frameIndex)) Plat.closed = true;
  if (Plat.scriptStop) Plat.closed = true;
  return Plat.closed ? -1 : 0;
}

int ScriptedPad(int) {
  if (!Plat.script.padWord) return 0;
  return Plat.script.padWord(Plat.script.user, Plat.frameIndex);
}
