// SPDX-License-Identifier: MIT
// What a frame costs the software renderer: the title's frame drawn whole,
// and only the part a rocking entry changes, as the live window does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_state.h"

namespace {

struct TitlePictures {
  int title, start, exit;
};

TitlePictures Load() {
  return {PlatLoadPicture("resource\\title.png"), PlatLoadPicture("resource\\start.png"),
          PlatLoadPicture("resource\\exit.png")};
}

void DrawTitleFrame(const TitlePictures& p, int frame) {
  PlatClear();
  PlatSetBlendMode(PLAT_BLEND_NONE, 0);
  PlatFillRect(0, 0, 800, 600, 0xFFFFFF);
  PlatDrawPictureRotated(400, 150, 1.0, 0.0, p.title, 1);
  PlatDrawPictureRotated(400, 350, 1.0, std::sin(frame / 10.0) / 5.0, p.start, 1);
  PlatDrawPictureRotated(400, 450, 1.0, 0.0, p.exit, 1);
  PlatDrawText(0, 0, "Zumbo(笑)", 0xFFFFFF, 0);
  PlatDrawText(0, 16, " =[         ]=", 0xFFFFFF, 0);
}

void BM_TitleFrameWhole(benchmark::State& state) {
  PlatUseOffscreen();
  PlatInit();
  const TitlePictures p = Load();
  int frame = 0;
  for (auto _ : state) {
    DrawTitleFrame(p, ++frame);
    RasteriseFrame(Plat.frame);
  }
  PlatShutdown();
}
BENCHMARK(BM_TitleFrameWhole)->Unit(benchmark::kMicrosecond);

void BM_TitleFrameDamageOnly(benchmark::State& state) {
  PlatUseOffscreen();
  PlatInit();
  const TitlePictures p = Load();
  int frame = 0;
  FrameList shown;
  for (auto _ : state) {
    DrawTitleFrame(p, ++frame);
    RasteriseFrame(Plat.frame, FrameDamage(shown, Plat.frame));
    shown = Plat.frame;
  }
  PlatShutdown();
}
BENCHMARK(BM_TitleFrameDamageOnly)->Unit(benchmark::kMicrosecond);

// As the live game meets it: between two frames other programs have run and
// the pictures and the back buffer have left the caches (here: 16 MiB
// written between frames, outside the timing).
void BM_TitleFrameDamageOnlyCold(benchmark::State& state) {
  PlatUseOffscreen();
  PlatInit();
  const TitlePictures p = Load();
  int frame = 0;
  FrameList shown;
  std::vector<uint8_t> other(16 << 20);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(frame + i);
    benchmark::DoNotOptimize(other.data());
    state.ResumeTiming();
    DrawTitleFrame(p, ++frame);
    RasteriseFrame(Plat.frame, FrameDamage(shown, Plat.frame));
    shown = Plat.frame;
  }
  PlatShutdown();
}
BENCHMARK(BM_TitleFrameDamageOnlyCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
