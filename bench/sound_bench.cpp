// SPDX-License-Identifier: MIT
// The mixer's cost: one 512-sample block (what the audio thread asks for
// every 10.7 ms) with a few voices and with every voice busy. The share of
// one core is the time per block over 10.7 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sound/mixer.h"

namespace {

void MixBlock(benchmark::State& state) {
  std::vector<int16_t> tone(48000);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(20000 * std::sin(6.283185307179586 * 523.25 * static_cast<double>(i) / 48000));
  Mixer mixer;
  int16_t block[512];
  const int voices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Keep the voices sounding: restart any that has ended.
    for (int v = static_cast<int>(MixerBusy(mixer) ? voices : 0); v < voices; ++v) MixerPlay(mixer, tone);
    MixerRender(mixer, block, 512);
    benchmark::DoNotOptimize(block);
  }
  // Time per block over the block's 512 / 48000 s, in per cent of one core.
  state.counters["core_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) * 512.0 / 48000.0 / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixBlock)->Arg(0)->Arg(2)->Arg(MIXER_VOICES);

}  // namespace

BENCHMARK_MAIN();
