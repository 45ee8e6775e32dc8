// SPDX-License-Identifier: MIT
// Implements: set-up and shutdown; the live window (800 x 600 back buffer,
// resizable, letterboxed when scaled, F11 / Alt+Enter for desktop full
// screen); the renderer choice; the flip with our own 60 Hz pacing (vsync
// only where it is a real 60 Hz display on a real GPU, and watched even
// there); message processing with the pause while unfocused or minimised; the
// offscreen mode and the renderer of scripted shots. A live game runs only on
// a driver that shows a window (display_*.cpp), one copy per display, with the
// game's icon.
// Does not: read pictures, rasterise or read the pad (their own files).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/audio.h"
#include "platform/sdl/input.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/x11_present.h"

SdlState Sdl;

namespace {

bool DisplayIs60Hz() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
  return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

// Vsync is used only while it behaves like a 60 Hz clock; this many presents
// that come back early enough to prove otherwise hand pacing to our clock.
constexpr int VSYNC_EARLY_LIMIT = 8;
bool vsyncPacing = false;
bool refusedAsSecondCopy = false;
int vsyncEarly = 0;
int64_t lastPresentNs = 0;

// The game's icon on its window, from the picture beside the game's others.
void SetWindowIcon() {
  const char* path = "resource\\icon.png";
  DecodedPicture icon;
  std::string reason;
  if (!LoadPictureFile(path, icon, reason)) {
    ReportPictureFailure(path, reason);
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(Sdl.window, surface);
  SDL_FreeSurface(surface);
}

bool InitLive() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    SetPlatError(NoDisplayReason() + " (" + SDL_GetError() + ")");
    return false;
  }
  // With no display SDL falls back to drivers that show nothing; a game
  // running there would be unseen and hold the one-copy guard for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || !ShowsWindows(driver)) {
    SetPlatError(NoDisplayReason() + " (video driver: " + (driver ? driver : "none") + ")");
    return false;
  }
  if (!Plat.allowSecondCopy && !AcquireInstanceGuard("zumbo", DisplayIdentity(driver))) {
    SetPlatError("another copy of the game is running on this display; it has been brought to the front");
    refusedAsSecondCopy = true;
    return false;
  }
  Sdl.softwareRenderer = !WorthAGpuRenderer();
  if (Sdl.softwareRenderer) {
    // Hints before the window: the window's framebuffer must not be backed
    // by OpenGL either, or the software rasteriser comes back in through it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!Plat.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  Sdl.window = SDL_CreateWindow(Plat.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 SCREEN_WIDTH, SCREEN_HEIGHT, flags);
  if (!Sdl.window) {
    SetPlatError(std::string("no window: ") + SDL_GetError());
    return false;
  }
  Sdl.fullscreen = !Plat.windowed;
  uint32_t format = SDL_PIXELFORMAT_ARGB8888;
  SharedPixels shared;
  if (Sdl.softwareRenderer && SharedPresentOpen(Sdl.window, SCREEN_WIDTH, SCREEN_HEIGHT, shared)) {
    Sdl.sharedPresent = true;
    format = shared.format;
  } else if (Sdl.softwareRenderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(Sdl.window);
    if (!surface) {
      SetPlatError(std::string("no window surface: ") + SDL_GetError());
      return false;
    }
    format = surface->format->format;
  }
  if (!CreateRenderer(!Sdl.softwareRenderer, format, shared.pixels, shared.pitch)) return false;
  vsyncPacing = !Sdl.softwareRenderer && DisplayIs60Hz() && Plat.refreshRate == 60 &&
                SDL_RenderSetVSync(Sdl.renderer, 1) == 0;
  InputOpen();
  TextOpenFont();
  PacerReset(Plat.pacer, MonotonicNs());
  return true;
}

bool InitOffscreen() {
  // The renderer draws into memory; no display is needed. Joysticks are
  // there for the tests of the pad.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    SetPlatError(std::string("SDL could not start: ") + SDL_GetError());
    return false;
  }
  InputOpen();
  return CreateRenderer(false, SDL_PIXELFORMAT_ARGB8888);
}

// The largest 4:3 rectangle that fits the output, centred.
SDL_Rect Letterbox(int outW, int outH) {
  int w = outW, h = outW * SCREEN_HEIGHT / SCREEN_WIDTH;
  if (h > outH) {
    h = outH;
    w = outH * SCREEN_WIDTH / SCREEN_HEIGHT;
  }
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void PresentGpu() {
  SDL_Renderer* renderer = Sdl.renderer;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int outW = SCREEN_WIDTH, outH = SCREEN_HEIGHT;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const SDL_Rect dst = Letterbox(outW, outH);
  SDL_RenderCopy(renderer, Sdl.backBuffer, nullptr, &dst);
  SDL_RenderPresent(renderer);
  SDL_SetRenderTarget(renderer, Sdl.backBuffer);
}

// Copies the damaged part of the back buffer to the window and shows only
// that part; a resized window gets the whole picture scaled into it.
void PresentSoftware(const PixelRect& damage) {
  if (Sdl.sharedPresent) {
    int w = 0, h = 0;
    SDL_GetWindowSize(Sdl.window, &w, &h);
    if (w == SCREEN_WIDTH && h == SCREEN_HEIGHT) {
      SharedPresent(damage);
      return;
    }
  }
  SDL_Surface* window = SDL_GetWindowSurface(Sdl.window);
  if (!window) return;
  SDL_Surface* back = Sdl.backSurface;
  if (window->w == SCREEN_WIDTH && window->h == SCREEN_HEIGHT && window->format->format == back->format->format) {
    if (damage.Empty()) return;
    SDL_Rect area{damage.x, damage.y, damage.w, damage.h};
    SDL_Rect to = area;
    SDL_BlitSurface(back, &area, window, &to);
    SDL_UpdateWindowSurfaceRects(Sdl.window, &area, 1);
    return;
  }
  SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
  SDL_Rect dst = Letterbox(window->w, window->h);
  if (window->format->format != back->format->format || SDL_SoftStretchLinear(back, nullptr, window, &dst) != 0) {
    SDL_BlitScaled(back, nullptr, window, &dst);
  }
  SDL_UpdateWindowSurface(Sdl.window);
}

void PresentLive() {
  // At the first present rather than at start: the game names its archive
  // extension only after the platform has started, and the icon may be in
  // the archive.
  if (!Sdl.iconSet) {
    Sdl.iconSet = true;
    SetWindowIcon();
  }
  if (!Sdl.softwareRenderer) {
    RasteriseFrame(Plat.frame);
    PresentGpu();
  } else {
    const PixelRect damage = Plat.redrawAll ? FULL_SCREEN : FrameDamage(Plat.shown, Plat.frame);
    RasteriseFrame(Plat.frame, damage);
    PresentSoftware(damage);
  }
  Plat.shown = Plat.frame;
  Plat.redrawAll = false;
}

void ShowAgain() {
  if (Sdl.softwareRenderer) {
    PresentSoftware(FULL_SCREEN);
  } else {
    PresentGpu();
  }
}

void WaitForNextFrame() {
  const int64_t now = MonotonicNs();
  if (vsyncPacing) {
    // A present that returns well inside a 60 Hz period did not wait for
    // the retrace: from then on the clock paces.
    if (lastPresentNs != 0 && now - lastPresentNs < 12000000) {
      if (++vsyncEarly >= VSYNC_EARLY_LIMIT) {
        vsyncPacing = false;
        PacerReset(Plat.pacer, now);
      }
    } else {
      vsyncEarly = 0;
    }
    lastPresentNs = now;
    if (vsyncPacing) return;
  }
  PacerWait(Plat.pacer);
}

void ToggleFullscreen() {
  // The flag follows the window: a switch that fails leaves both as they were,
  // so the next press tries the same switch again.
  if (SDL_SetWindowFullscreen(Sdl.window, Sdl.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "zumbo: cannot switch full screen %s: %s\n", Sdl.fullscreen ? "off" : "on", SDL_GetError());
    told = true;
    return;
  }
  Sdl.fullscreen = !Sdl.fullscreen;
}

// A click in window points, kept in back-buffer pixels (the picture may be
// scaled and letterboxed); one outside the picture is none.
void TakeClick(int x, int y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(Sdl.window, &w, &h);
  const SDL_Rect picture = Letterbox(w, h);
  if (picture.w <= 0 || picture.h <= 0) return;
  const int bx = (x - picture.x) * SCREEN_WIDTH / picture.w, by = (y - picture.y) * SCREEN_HEIGHT / picture.h;
  if (bx < 0 || by < 0 || bx >= SCREEN_WIDTH || by >= SCREEN_HEIGHT) return;
  Sdl.click = {bx, by};
  Sdl.clicked = true;
}

void HandleEvent(const SDL_Event& event) {
  InputHandleEvent(event);
  AudioHandleEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      Plat.closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Plat.closed = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Plat.focusLost = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Plat.focusLost = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: Plat.minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: Plat.minimised = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Plat.redrawAll = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          Plat.redrawAll = true;
          // While paused nothing else repaints the window.
          if (Plat.focusLost || Plat.minimised) ShowAgain();
          break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) TakeClick(event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat &&
          (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
           (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
        ToggleFullscreen();
      }
      break;
    default:
      break;
  }
}

// Takes what is queued; the window system is asked for news only when the
// pad read of this frame has not just done so (one round a frame is enough,
// and each one costs more than the rest of a quiet frame).
bool NextQueuedEvent(SDL_Event& event) {
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// Another copy was started on this display: show the window it would have
// opened, ours.
void ShowWhenAsked() {
  if (!InstanceGuardAsked()) return;
  if (SDL_GetWindowFlags(Sdl.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(Sdl.window);
  // Windows grants the foreground only to the program the player started
  // last; the forceful raise (top-most for a moment, the foreground thread's
  // input joined) is what puts the window in front of the one in use.
  SDL_SetHint(SDL_HINT_FORCE_RAISEWINDOW, "1");
  SDL_RaiseWindow(Sdl.window);
}

// A quiet frame (no events read, no bytes on the connection, no pad open)
// skips SDL's pump, a dozen system calls; this many in a row are followed by
// a full one all the same, for what has no bytes on the connection: a pad
// plugged in, a signal, another copy asking for the window.
constexpr int QUIET_PUMPS_LIMIT = 15;

}  // namespace

void PumpWindowSystem() {
  if (Sdl.sharedPresent && !InputPadOpen() && Sdl.quietPumps < QUIET_PUMPS_LIMIT && !SharedPresentHasNews()) {
    ++Sdl.quietPumps;
    return;
  }
  Sdl.quietPumps = 0;
  SDL_PumpEvents();
}

namespace {

// How long the paused game sleeps on the window system before it looks
// whether another copy asked to be shown.
constexpr int PAUSED_WAKE_MS = 200;

int ProcessLiveMessages() {
  SDL_Event event;
  if (!Sdl.pumpedThisFrame) PumpWindowSystem();
  Sdl.pumpedThisFrame = false;
  while (!Plat.closed && NextQueuedEvent(event)) HandleEvent(event);
  if (Sdl.quietPumps == 0) ShowWhenAsked();
  if (!Plat.closed && (Plat.focusLost || Plat.minimised)) {
    // The game stands still in the background: it sleeps on the window
    // system, waking a few times a second only to hear another copy.
    Plat.wentAway = true;
    AudioApplyPause();
    while (!Plat.closed && (Plat.focusLost || Plat.minimised)) {
      if (SDL_WaitEventTimeout(&event, PAUSED_WAKE_MS)) HandleEvent(event);
      ShowWhenAsked();
    }
    while (!Plat.closed && SDL_PollEvent(&event)) HandleEvent(event);
    AudioApplyPause();
    PacerReset(Plat.pacer, MonotonicNs());
  }
  return Plat.closed ? -1 : 0;
}

bool InitScriptedShots() {
  // Shots need the renderer (in memory); a run without them needs nothing.
  if (Plat.script.shotFrames.empty()) return true;
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    SetPlatError(std::string("SDL could not start: ") + SDL_GetError());
    return false;
  }
  return CreateRenderer(false, SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

bool BackendInit() {
  switch (Plat.mode) {
    case PlatMode::Live:
      refusedAsSecondCopy = false;
      if (InitLive()) return true;
      // A second copy that raised the first has nothing to complain of.
      if (!refusedAsSecondCopy) ShowStartFailure(Plat.lastError);
      return false;
    case PlatMode::Offscreen: return InitOffscreen();
    case PlatMode::Scripted: return InitScriptedShots();
  }
  return false;
}

void BackendShutdown() {
  TextCloseFont();
  RasterShutdown();
  SharedPresentClose();
  if (Sdl.window) SDL_DestroyWindow(Sdl.window);
  Sdl.window = nullptr;
  InputClose();
  if (SDL_WasInit(0)) SDL_Quit();
  ReleaseInstanceGuard();
  Sdl = SdlState{};
}

void BackendPresent() {
  PresentLive();
  WaitForNextFrame();
}

int BackendMessages() {
  if (Plat.mode == PlatMode::Live) return ProcessLiveMessages();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  return Plat.closed ? -1 : 0;
}

int BackendReadPad(int selector) {
  Sdl.pumpedThisFrame = true;  // the read asks the window system for news
  return InputReadPad(selector);
}

bool BackendCapture(std::vector<uint32_t>& pixels) {
  if (!Sdl.renderer) return false;
  RasteriseFrame(Plat.frame);
  return ReadBackBuffer(pixels);
}

void BackendSetArchiveExtension(const char* ext) { SetArchiveExtension(ext); }

uint32_t BackendTakeExtraKeys() { return InputTakeExtraKeys(); }

void BackendSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons) {
  InputSetControls(keys, buttons);
}

void BackendTakeRawPress(int* key, int* button) { InputTakeRawPress(key, button); }

bool BackendTakeClick(int* x, int* y) {
  if (!Sdl.clicked) return false;
  Sdl.clicked = false;
  *x = Sdl.click.x;
  *y = Sdl.click.y;
  return true;
}

void BackendShowAndWait(int timeoutMs) {
  PresentLive();
  SDL_Event event;
  if (!Plat.closed && SDL_WaitEventTimeout(&event, timeoutMs)) {
    HandleEvent(event);
    while (!Plat.closed && SDL_PollEvent(&event)) HandleEvent(event);
  }
  ShowWhenAsked();
  // Whatever follows starts its frames from now: no catch-up burst.
  PacerReset(Plat.pacer, MonotonicNs());
}
