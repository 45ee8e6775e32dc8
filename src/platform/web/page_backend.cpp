// SPDX-License-Identifier: MIT
// The page's backend: the game live in a web page, compiled with emscripten
// and linked with -sASYNCIFY. Its browser half is page_platform.js.
//
// Implements:
//   - the live mode on a canvas of 800 x 600 (page_canvas.cpp draws on it),
//     redrawing only the part of the screen a frame changed
//   - pictures and data files fetched and decoded by the browser before the
//     game starts; a game path names the fetched file ('\' or '/' between
//     folders; absolute paths and ".", ".." or empty parts refused)
//   - 60 game frames a second on requestAnimationFrame with a fixed step:
//     the flip yields to the browser until the next frame is due; a stall is
//     not followed by a burst of frames
//   - keys by KeyboardEvent.code at the desktop game's positions (or the
//     player's controls, by the same positions), the on-screen buttons, the first gamepad (35 % dead zone; Start pauses,
//     Back quits)
//   - a hidden or unfocused page stands still as an unfocused window does
//   - sound through WebAudio: the mixer is pulled at every frame end, just
//     enough to keep a short queue ahead of the browser's audio thread
//     (page_platform.js); it starts on the player's first key or touch (the
//     browsers' autoplay rule) and stands still with the game
// Does not implement:
//   - archives (it ships plain
//     folders), shots, reading pixels back, the scripted and offscreen
//     modes (the replay tool's web build has its own backend,
//     web_backend.cpp)
#include <emscripten.h>

#include "platform/input_caps.h"
#include "platform/platform_state.h"
#include "platform/resource_paths.h"
#include "platform/web/page_canvas.h"

// clang-format off
EM_JS(int, PageInit, (), { return Module.zumboPlatform.init() ? 1 : 0; });

// The picture table's id of a fetched picture, or -1 with the reason.
EM_JS(int, PagePicture, (const char* path, int* width, int* height, char* reason, int reasonSize), {
  const id = Module.zumboPlatform.pictureId(UTF8ToString(path));
  if (typeof id === 'string') { stringToUTF8(id, reason, reasonSize); return -1; }
  const picture = Module.zumboPlatform.state.pictures[id];
  HEAP32[width >> 2] = picture.width;
  HEAP32[height >> 2] = picture.height;
  return id;
});

// A fetched file's length, or -1 with the reason.
EM_JS(int, PageFileLength, (const char* path, char* reason, int reasonSize), {
  const entry = Module.zumboPlatform.fileEntry(UTF8ToString(path));
  if (entry.error) { stringToUTF8(entry.error, reason, reasonSize); return -1; }
  return entry.bytes.length;
});

EM_JS(void, PageFileCopy, (const char* path, uint8_t* to), {
  HEAPU8.set(Module.zumboPlatform.fileEntry(UTF8ToString(path)).bytes, to);
});

EM_JS(int, PageReadPad, (int keyboard, int pad), { return Module.zumboPlatform.readPad(keyboard, pad); });
EM_JS(int, PageTakeExtraKeys, (), { return Module.zumboPlatform.takeExtraKeys(); });
EM_JS(void, PageSetControls, (const int* keys, int keyCount, const int* buttons, int buttonCount), {
  Module.zumboPlatform.setControls(Array.from(HEAP32.subarray(keys >> 2, (keys >> 2) + 2 * keyCount)),
                                   Array.from(HEAP32.subarray(buttons >> 2, (buttons >> 2) + 2 * buttonCount)));
});
EM_JS(void, PageTakeRawPress, (int* key, int* button), {
  const press = Module.zumboPlatform.takeRawPress();
  HEAP32[key >> 2] = press[0];
  HEAP32[button >> 2] = press[1];
});
EM_JS(int, PageTakeClick, (int* x, int* y), {
  const click = Module.zumboPlatform.takeClick();
  if (!click) return 0;
  HEAP32[x >> 2] = click.x;
  HEAP32[y >> 2] = click.y;
  return 1;
});
EM_JS(int, PageTakeWentAway, (), { return Module.zumboPlatform.takeWentAway() ? 1 : 0; });
EM_JS(int, PageActive, (), { return Module.zumboPlatform.active() ? 1 : 0; });
EM_JS(void, PageResetClock, (), { Module.zumboPlatform.resetClock(); });
EM_JS(int, PageTakeRedraw, (), { return Module.zumboPlatform.takeRedraw() ? 1 : 0; });

EM_JS(int, PageAudioStart, (), { return Module.zumboPlatform.sound.start() ? 1 : 0; });
EM_JS(int, PageAudioWanted, (), { return Module.zumboPlatform.sound.wanted(); });
EM_JS(void, PageAudioPush, (const int16_t* samples, int count), {
  Module.zumboPlatform.sound.push(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, PageAudioHold, (int asleep, int paused), { Module.zumboPlatform.sound.hold(asleep !== 0, paused !== 0); });
EM_JS(void, PageAudioClose, (), { Module.zumboPlatform.sound.close(); });
EM_JS(void, PageHeld, (int held), { Module.zumboPlatform.held(held !== 0); });

EM_ASYNC_JS(void, PageWaitFrame, (), { await Module.zumboPlatform.waitFrame(); });
EM_ASYNC_JS(void, PageWaitNews, (int timeoutMs), { await Module.zumboPlatform.waitNews(timeoutMs); });
EM_ASYNC_JS(void, PageWaitActive, (), { await Module.zumboPlatform.waitActive(); });

// clang-format on

struct BackendImage {
  int id = -1;  // the page's picture table
  int width = 0, height = 0;
};

namespace {

// The sound as the game sees it. The page has one thread: fill runs only in
// PumpAudio, between two frames, so the lock calls have nothing to do.
struct PageAudio {
  PlatAudioFill fill = nullptr;
  void* user = nullptr;
  bool open = false;
  bool paused = false;        // the pause screen
  bool asleep = false;        // silent for a while: the browser's audio rests
  int silentSamples = 0;
  int16_t block[PLAT_AUDIO_BLOCK];
};
PageAudio audio;

// After this much silence the page lets the browser's audio rest (longer than
// the desktop device's sleep: waking the browser's audio takes longer).
constexpr int AUDIO_SLEEP_SAMPLES = PLAT_AUDIO_RATE;

// Brings the browser's queue up to its length with the mixer's next samples.
// Before the player's first key the browser plays nothing, and the mixer's
// samples are dropped at the game's pace, so a cue of the title is not
// heard late all at once.
void PumpAudio() {
  if (!audio.open || audio.paused || audio.asleep) return;
  int wanted = PageAudioWanted();
  const bool drop = wanted < 0;
  if (drop) wanted = -wanted;
  while (wanted > 0) {
    const int count = wanted < PLAT_AUDIO_BLOCK ? wanted : PLAT_AUDIO_BLOCK;
    const bool heard = audio.fill(audio.user, audio.block, count);
    if (!drop) PageAudioPush(audio.block, count);
    wanted -= count;
    audio.silentSamples = heard ? 0 : audio.silentSamples + count;
    if (audio.silentSamples >= AUDIO_SLEEP_SAMPLES) {
      audio.asleep = true;
      PageAudioHold(audio.asleep, audio.paused);
      return;
    }
  }
}

void Present() {
  // The browser may have dropped the canvas's pixels (a page in the
  // background, a lost context): the whole frame is drawn again.
  if (PageTakeRedraw()) Plat.redrawAll = true;
  const PixelRect damage = Plat.redrawAll ? FULL_SCREEN : FrameDamage(Plat.shown, Plat.frame);
  RasteriseFrame(Plat.frame, damage);
  Plat.shown = Plat.frame;
  Plat.redrawAll = false;
}

}  // namespace

bool BackendInit() {
  if (Plat.mode != PlatMode::Live) {
    SetPlatError("the page runs only the live game");
    return false;
  }
  if (!PageInit()) {
    SetPlatError("the page has no canvas to draw on");
    return false;
  }
  Plat.redrawAll = true;
  return true;
}

void BackendShutdown() {}

void BackendPresent() {
  Present();
  PumpAudio();
  PageWaitFrame();
}

int BackendMessages() {
  if (PageTakeWentAway()) Plat.wentAway = true;
  if (!Plat.closed && !PageActive()) {
    // Hidden or unfocused: the game stands still until the page is back.
    Plat.wentAway = true;
    Plat.focusLost = true;
    PageWaitActive();
    Plat.focusLost = false;
    PageTakeWentAway();
    PageResetClock();
  }
  return Plat.closed ? -1 : 0;
}

int BackendReadPad(int selector) {
  constexpr int SELECT_PAD_1 = 0x0001, SELECT_KEYBOARD = 0x1000;
  if (selector != (SELECT_PAD_1 | SELECT_KEYBOARD) && selector != SELECT_PAD_1 && selector != SELECT_KEYBOARD)
    return 0;
  return PageReadPad((selector & SELECT_KEYBOARD) != 0, (selector & SELECT_PAD_1) != 0);
}

uint32_t BackendTakeExtraKeys() { return static_cast<uint32_t>(PageTakeExtraKeys()); }
bool BackendTakeClick(int* x, int* y) { return PageTakeClick(x, y) != 0; }

void BackendSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons) {
  // Flat pairs (input, bits), as the page's half takes them.
  std::vector<int> k, b;
  for (const PlatBinding& key : keys) k.insert(k.end(), {key.input, key.bits});
  for (const PlatBinding& button : buttons) b.insert(b.end(), {button.input, button.bits});
  PageSetControls(k.data(), static_cast<int>(keys.size()), b.data(), static_cast<int>(buttons.size()));
}

void BackendTakeRawPress(int* key, int* button) { PageTakeRawPress(key, button); }

void BackendShowAndWait(int timeoutMs) {
  Present();
  if (!Plat.closed) PageWaitNews(timeoutMs);
  if (PageTakeWentAway()) Plat.wentAway = true;
  PageResetClock();
}

bool BackendCapture(std::vector<uint32_t>&) { return false; }

bool BackendWriteShot(int64_t, const std::string&) { return false; }

std::shared_ptr<BackendImage> BackendLoadImage(const char* path, int* width, int* height, std::string& reason) {
  SplitPath split;
  if (!SplitGamePath(path, split, reason)) return nullptr;
  auto image = std::make_shared<BackendImage>();
  char why[200] = "";
  image->id = PagePicture(split.plain.c_str(), &image->width, &image->height, why, sizeof why);
  if (image->id < 0) {
    reason = split.plain + " " + why;
    return nullptr;
  }
  if (image->width > PICTURE_MAX_SIDE || image->height > PICTURE_MAX_SIDE) {
    reason = split.plain + ": picture size " + std::to_string(image->width) + " x " +
             std::to_string(image->height) + " is outside 1.." + std::to_string(PICTURE_MAX_SIDE);
    return nullptr;
  }
  *width = image->width;
  *height = image->height;
  return image;
}

int PageImageId(const BackendImage& image) { return image.id; }

ResourcePlace BackendFindGameFolder(const char*) { return ResourcePlace{}; }
void BackendFilterChanged() {}
void BackendSetArchiveExtension(const char*) {}

bool PlatOpenAudio(PlatAudioFill fill, void* user) {
  if (audio.open) return true;
  // A page without WebAudio says so once on the console and plays on.
  if (!PageAudioStart()) return false;
  audio.fill = fill;
  audio.user = user;
  audio.open = true;
  audio.asleep = false;
  audio.silentSamples = 0;
  PageAudioHold(audio.asleep, audio.paused);
  return true;
}

bool PlatAudioOpen() { return audio.open; }
void PlatLockAudio() {}
void PlatUnlockAudio() {}

void PlatWakeAudio() {
  audio.silentSamples = 0;
  if (!audio.open || !audio.asleep) return;
  audio.asleep = false;
  PageAudioHold(audio.asleep, audio.paused);
}

void PlatSetSoundPaused(bool paused) {
  audio.paused = paused;
  if (audio.open) PageAudioHold(audio.asleep, audio.paused);
  // The game stands still on a screen of its own (the pause): the page
  // offers the buttons that screen answers to.
  PageHeld(paused);
}

void PlatCloseAudio() {
  if (!audio.open) return;
  audio.open = false;
  PageAudioClose();
}

bool PlatReadGameFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  SplitPath split;
  if (!SplitGamePath(path, split, reason)) return false;
  char why[200] = "";
  const int length = PageFileLength(split.plain.c_str(), why, sizeof why);
  if (length < 0) {
    reason = split.plain + " " + why;
    return false;
  }
  if (static_cast<size_t>(length) > PICTURE_MAX_FILE_BYTES) {
    reason = split.plain + " is larger than " + std::to_string(PICTURE_MAX_FILE_BYTES >> 20) + " MiB";
    return false;
  }
  bytes.resize(static_cast<size_t>(length));
  if (length > 0) PageFileCopy(split.plain.c_str(), bytes.data());
  return true;
}
