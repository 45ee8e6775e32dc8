// SPDX-License-Identifier: MIT
// Implements: the set-up calls, the frame end and the pad read of
// platform.h for every mode, handing the mode's work to the scripted mode
// (scripted.cpp) or to the backend (backend.h).
// Does not: touch any library; that is the backend's work.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/platform_state.h"
#include "platform/scripted.h"

PlatformState Plat;

void SetPlatError(const std::string& reason) { Plat.lastError = reason; }
const char* PlatLastError() { return Plat.lastError.c_str(); }

void PlatAllowSecondCopy(bool allowed) { Plat.allowSecondCopy = allowed; }
void PlatSetWindowed(bool windowed) { Plat.windowed = windowed; }
void PlatSetLogOutput(bool) {}
void PlatSetWindowTitle(const char* utf8Title) { Plat.title = utf8Title ? utf8Title : ""; }
void PlatSetScreenMode(int, int, int, int refreshRate) { Plat.refreshRate = refreshRate; }

void PlatUseOffscreen() { Plat.mode = PlatMode::Offscreen; }

bool HasSpareDescriptors(int count) {
  int opened[MAX_DESCRIPTORS_ASKED];
  count = std::min(count, MAX_DESCRIPTORS_ASKED);
  int got = 0;
  bool enough = true;
  for (; got < count; ++got) {
    opened[got] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened[got] < 0) {
      enough = errno != EMFILE && errno != ENFILE;
      break;
    }
  }
  for (int i = 0; i < got; ++i) close(opened[i]);
  return enough;
}

int PlatInit() {
  if (Plat.initialised) return 0;
  bool ok = Plat.mode == PlatMode::Scripted ? InitScripted() : BackendInit();
  if (ok && !HasSpareDescriptors(SPARE_DESCRIPTORS)) {
    SetPlatError("too few file descriptors left to load the pictures; raise the limit (ulimit -n)");
    ok = false;
  }
  if (!ok) {
    const std::string reason = Plat.lastError;
    // A live start that fails leaves the player nothing else to go by.
    if (Plat.mode == PlatMode::Live) std::fprintf(stderr, "zumbo: %s\n", reason.c_str());
    PlatShutdown();
    SetPlatError(reason);
    return -1;
  }
  Plat.initialised = true;
  Plat.closed = false;
  Plat.frameIndex = 0;
  return 0;
}

void PlatShutdown() {
  // Sound and images may hold the backend's objects: they go before the
  // backend does.
  PlatCloseAudio();
  ReleaseAllPictures();
  BackendShutdown();
  const PlatMode mode = Plat.mode;
  const ScriptedRun script = Plat.script;
  const bool watching = Plat.watching;
  Plat = PlatformState{};
  Plat.watching = watching;
  // The mode is chosen once per process, before PlatInit; keep it so a run
  // that starts the platform again starts it the same way.
  Plat.mode = mode;
  Plat.script = script;
}

void PlatSetArchiveExtension(const char* ext) { BackendSetArchiveExtension(ext ? ext : ""); }

void PlatSetTextureFilter(int mode) {
  Plat.filterMode = mode;
  Plat.redrawAll = true;
  BackendFilterChanged();
}

void PlatSetDrawTarget(int) {
  // Drawing state set during start-up is configuration, not part of the
  // first frame: the first frame's list starts here, with that state.
  PlatClear();
}

void PlatFlip() {
  switch (Plat.mode) {
    case PlatMode::Live:
      if (PlatFrameUnseen()) break;
      // Fast forward: only the last frame of each group is shown and waited for.
      if (Plat.fastForward > 1 && Plat.frameIndex % Plat.fastForward != Plat.fastForward - 1) break;
      BackendPresent();
      break;
    case PlatMode::Scripted: ScriptedFlip(); break;
    case PlatMode::Offscreen: break;
  }
}

int PlatProcessMessages() {
  int result = Plat.mode == PlatMode::Scripted ? ScriptedMessages() : BackendMessages();
  // A watched run closes where the saved one did.
  if (Plat.watching && Plat.script.closeAt && Plat.script.closeAt(Plat.script.user, Plat.frameIndex)) {
    Plat.closed = true;
    result = -1;
  }
  bool endGame = Plat.endGameAsked;
  Plat.endGameAsked = false;
  if ((Plat.mode == PlatMode::Scripted || Plat.watching) && Plat.script.endGameAt)
    endGame = endGame || Plat.script.endGameAt(Plat.script.user, Plat.frameIndex);
  if (result == 0 && endGame) result = PLAT_MESSAGES_END_GAME;
  if (!Plat.fedPad.empty()) Plat.fedPad.erase(Plat.fedPad.begin());
  ++Plat.frameIndex;
  return result;
}

int PlatReadPad(int selector) {
  // The frame that ends the game reads no pad, as its script entry says.
  if (Plat.endGameAsked) return 0;
  const int fed = Plat.fedPad.empty() ? 0 : Plat.fedPad.front();
  if (Plat.mode == PlatMode::Scripted || Plat.watching) return ScriptedPad(selector) | fed;
  return BackendReadPad(selector) | fed;
}

void PlatSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons) {
  BackendSetControls(keys, buttons);
}

void PlatTakeRawPress(int* key, int* button) {
  *key = *button = 0;
  if (Plat.mode != PlatMode::Scripted) BackendTakeRawPress(key, button);
}

void PlatFeedPad(const int* words, int count) { Plat.fedPad.assign(words, words + count); }

bool PlatTakeClick(int* x, int* y) { return Plat.mode != PlatMode::Scripted && BackendTakeClick(x, y); }

void PlatUseWatch(const ScriptedRun& run) {
  Plat.mode = PlatMode::Live;
  Plat.watching = true;
  Plat.script = run;
}

int PlatReadViewerPad(int selector) {
  if (Plat.mode == PlatMode::Scripted) return 0;
  return BackendReadPad(selector);
}

void PlatSetFastForward(int factor) { Plat.fastForward = factor < 1 ? 1 : factor; }

int PlatFastForward() { return Plat.fastForward; }

void PlatShowFramesFrom(int64_t frame) { Plat.showFrom = frame; }

bool PlatFrameUnseen() { return Plat.mode == PlatMode::Live && Plat.frameIndex < Plat.showFrom; }

void PlatUseLive() {
  Plat.mode = PlatMode::Live;
  Plat.watching = false;
  Plat.script = ScriptedRun{};
}

bool PlatCaptureBackBuffer(std::vector<uint32_t>& pixels) { return BackendCapture(pixels); }

uint32_t PlatReadExtraKeys() {
  if (Plat.mode == PlatMode::Scripted)
    return Plat.script.extraKeys ? Plat.script.extraKeys(Plat.script.user) : 0;
  uint32_t keys = BackendTakeExtraKeys();
  if (Plat.wentAway) keys |= PLAT_KEY_AWAY;
  Plat.wentAway = false;
  return keys;
}

int PlatShowAndWait(int timeoutMs) {
  switch (Plat.mode) {
    case PlatMode::Scripted:
      // Between a frame's message processing and its clear: the frame shown
      // is the one just counted.
      --Plat.frameIndex;
      ScriptedFlip();
      ++Plat.frameIndex;
      if (Plat.scriptStop) Plat.closed = true;
      return Plat.closed ? -1 : 0;
    case PlatMode::Offscreen:
      break;
    case PlatMode::Live:
      BackendShowAndWait(timeoutMs);
      break;
  }
  return Plat.closed ? -1 : 0;
}

void PlatRequestClose() { Plat.closed = true; }

void PlatRequestEndGame() { Plat.endGameAsked = true; }
