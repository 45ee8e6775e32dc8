// SPDX-License-Identifier: MIT
// Implements: runs without a window for the replay tool and the scenario
// tests: pad words and closes from the script, no pacing, the observer at
// every flip, and shots of the frames asked for (the backend rasterises them).
// Does not: read the keyboard or joypads.
#include <algorithm>
#include <cstdio>

#include "platform/platform_state.h"
#include "platform/scripted.h"

namespace {

bool WantsShot(int64_t frame) {
  const auto& shots = Plat.script.shotFrames;
  return std::find(shots.begin(), shots.end(), frame) != shots.end();
}

}  // namespace

void PlatUseScripted(const ScriptedRun& run) {
  Plat.mode = PlatMode::Scripted;
  Plat.script = run;
}

bool InitScripted() {
  Plat.scriptStop = false;
  return BackendInit();
}

void ScriptedFlip() {
  int shot = 0;
  if (WantsShot(Plat.frameIndex)) {
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(Plat.frameIndex));
    shot = BackendWriteShot(Plat.frameIndex, Plat.script.shotDir + name) ? 1 : -1;
  }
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
