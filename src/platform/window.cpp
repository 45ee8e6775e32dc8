// Implements: set-up and shutdown; the live window (800 x 600 back buffer,
// resizable, letterboxed when scaled, F11 / Alt+Enter for desktop full
// screen); the renderer choice; the flip with our own 60 Hz pacing (vsync
// only where it is a real 60 Hz display on a real GPU, and watched even
// there); message processing with the pause while unfocused or minimised; the
// window-less modes (scripted, offscreen). A live game runs only on a driver
// that shows a window (X11, Wayland), one copy per display, with the game's
// icon; a refused start says why on stderr.
// Does not: read pictures, rasterise or read the pad (their own files).
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/picture_file.h"
#include "platform/platform_state.h"
#include "platform/scripted.h"

PlatformState Plat;

namespace {

// A real GPU exposes a render node; without one, SDL's OpenGL path runs in a
// software rasteriser costing far more CPU and memory than SDL's own
// software renderer.
bool HasRenderNode() { return access("/dev/dri/renderD128", R_OK | W_OK) == 0; }

bool DisplayIs60Hz() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
  return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

// Vsync is used only while it behaves like a 60 Hz clock; this many presents
// that come back early enough to prove otherwise hand pacing to our clock.
constexpr int VSYNC_EARLY_LIMIT = 8;
bool vsyncPacing = false;
int vsyncEarly = 0;
int64_t lastPresentNs = 0;

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Why no window system could be reached, in a player's words.
std::string NoDisplayReason() {
  const std::string x11 = EnvOrEmpty("DISPLAY"), wayland = EnvOrEmpty("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display to open the window on (DISPLAY is not set)";
  if (!x11.empty()) return "no display server answers at DISPLAY=" + x11;
  return "no Wayland display answers at WAYLAND_DISPLAY=" + wayland;
}

// Which display the window opens on, for the one-copy guard: ":0" and
// ":0.0" are the same X display; a Wayland display is a socket in the
// user's runtime folder.
std::string DisplayIdentity(const char* driver) {
  if (std::strcmp(driver, "wayland") == 0) {
    std::string name = EnvOrEmpty("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    return "wayland:" + (name[0] == '/' ? name : EnvOrEmpty("XDG_RUNTIME_DIR") + "/" + name);
  }
  std::string display = EnvOrEmpty("DISPLAY");
  const size_t colon = display.rfind(':');
  const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) display.erase(dot);
  return "x11:" + display;
}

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
  SDL_SetWindowIcon(Plat.window, surface);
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
  if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
    SetPlatError(NoDisplayReason() + " (video driver: " + (driver ? driver : "none") + ")");
    return false;
  }
  if (!Plat.allowSecondCopy && !AcquireInstanceGuard("zumbo", DisplayIdentity(driver))) {
    SetPlatError("another copy of the game is running on this display; it has been brought to the front");
    return false;
  }
  Plat.softwareRenderer = !HasRenderNode();
  if (Plat.softwareRenderer) {
    // Hints before the window: the window's framebuffer must not be backed
    // by OpenGL either, or the software rasteriser comes back in through it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!Plat.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  Plat.window = SDL_CreateWindow(Plat.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 SCREEN_WIDTH, SCREEN_HEIGHT, flags);
  if (!Plat.window) {
    SetPlatError(std::string("no window: ") + SDL_GetError());
    return false;
  }
  Plat.fullscreen = !Plat.windowed;
  uint32_t format = SDL_PIXELFORMAT_ARGB8888;
  if (Plat.softwareRenderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(Plat.window);
    if (!surface) {
      SetPlatError(std::string("no window surface: ") + SDL_GetError());
      return false;
    }
    format = surface->format->format;
  }
  if (!CreateRenderer(!Plat.softwareRenderer, format)) return false;
  vsyncPacing = !Plat.softwareRenderer && DisplayIs60Hz() && Plat.refreshRate == 60 &&
                SDL_RenderSetVSync(Plat.renderer, 1) == 0;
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
  SDL_Renderer* renderer = Plat.renderer;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int outW = SCREEN_WIDTH, outH = SCREEN_HEIGHT;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const SDL_Rect dst = Letterbox(outW, outH);
  SDL_RenderCopy(renderer, Plat.backBuffer, nullptr, &dst);
  SDL_RenderPresent(renderer);
  SDL_SetRenderTarget(renderer, Plat.backBuffer);
}

// Copies the damaged part of the back buffer to the window and shows only
// that part; a resized window gets the whole picture scaled into it.
void PresentSoftware(const PixelRect& damage) {
  SDL_Surface* window = SDL_GetWindowSurface(Plat.window);
  if (!window) return;
  SDL_Surface* back = Plat.backSurface;
  if (window->w == SCREEN_WIDTH && window->h == SCREEN_HEIGHT && window->format->format == back->format->format) {
    if (damage.Empty()) return;
    SDL_Rect area{damage.x, damage.y, damage.w, damage.h};
    SDL_Rect to = area;
    SDL_BlitSurface(back, &area, window, &to);
    SDL_UpdateWindowSurfaceRects(Plat.window, &area, 1);
    return;
  }
  SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
  SDL_Rect dst = Letterbox(window->w, window->h);
  if (window->format->format != back->format->format || SDL_SoftStretchLinear(back, nullptr, window, &dst) != 0) {
    SDL_BlitScaled(back, nullptr, window, &dst);
  }
  SDL_UpdateWindowSurface(Plat.window);
}

void PresentLive() {
  // At the first present rather than at start: the game names its archive
  // extension only after the platform has started, and the icon may be in
  // the archive.
  if (!Plat.iconSet) {
    Plat.iconSet = true;
    SetWindowIcon();
  }
  if (!Plat.softwareRenderer) {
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
  if (Plat.softwareRenderer) {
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
  Plat.fullscreen = !Plat.fullscreen;
  SDL_SetWindowFullscreen(Plat.window, Plat.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
  if (SDL_GetWindowFlags(Plat.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(Plat.window);
  SDL_RaiseWindow(Plat.window);
}

// How long the paused game sleeps on the window system before it looks
// whether another copy asked to be shown.
constexpr int PAUSED_WAKE_MS = 200;

int ProcessLiveMessages() {
  SDL_Event event;
  if (!Plat.pumpedThisFrame) SDL_PumpEvents();
  Plat.pumpedThisFrame = false;
  while (!Plat.closed && NextQueuedEvent(event)) HandleEvent(event);
  ShowWhenAsked();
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

}  // namespace

void SetPlatError(const std::string& reason) { Plat.lastError = reason; }
const char* PlatLastError() { return Plat.lastError.c_str(); }

void PlatAllowSecondCopy(bool allowed) { Plat.allowSecondCopy = allowed; }
void PlatSetWindowed(bool windowed) { Plat.windowed = windowed; }
void PlatSetLogOutput(bool) {}
void PlatSetWindowTitle(const char* utf8Title) { Plat.title = utf8Title ? utf8Title : ""; }
void PlatSetScreenMode(int, int, int, int refreshRate) { Plat.refreshRate = refreshRate; }

void PlatUseOffscreen() { Plat.mode = PlatMode::Offscreen; }

namespace {

// Descriptors the game opens as it runs, beyond those of its start: a
// picture read from an archive holds two at once (the archive's and the
// member's), and a player's file written safely two more (the file and its
// folder).
constexpr int SPARE_DESCRIPTORS = 4;

// Whether that many more descriptors can be opened. Short of them every
// picture would fail to load and the game would run blank.
bool HasSpareDescriptors(int count) {
  int opened[SPARE_DESCRIPTORS];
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

}  // namespace

int PlatInit() {
  if (Plat.initialised) return 0;
  bool ok = true;
  switch (Plat.mode) {
    case PlatMode::Live: ok = InitLive(); break;
    case PlatMode::Offscreen: ok = InitOffscreen(); break;
    case PlatMode::Scripted: ok = InitScripted(); break;
  }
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
  PlatCloseAudio();
  ReleaseAllPictures();
  TextCloseFont();
  RasterShutdown();
  if (Plat.window) SDL_DestroyWindow(Plat.window);
  Plat.window = nullptr;
  InputClose();
  CloseArchives();
  if (SDL_WasInit(0)) SDL_Quit();
  ReleaseInstanceGuard();
  const PlatMode mode = Plat.mode;
  const ScriptedRun script = Plat.script;
  Plat = PlatformState{};
  // The mode is chosen once per process, before PlatInit; keep it so a run
  // that starts the platform again starts it the same way.
  Plat.mode = mode;
  Plat.script = script;
}

void PlatSetArchiveExtension(const char* ext) { SetArchiveExtension(ext ? ext : ""); }

void PlatSetTextureFilter(int mode) {
  Plat.filterMode = mode;
  Plat.redrawAll = true;
  ApplyTextureFilter();
}

void PlatSetDrawTarget(int) {
  // Drawing state set during start-up is configuration, not part of the
  // first frame: the first frame's list starts here, with that state.
  PlatClear();
}

void PlatFlip() {
  switch (Plat.mode) {
    case PlatMode::Live:
      PresentLive();
      WaitForNextFrame();
      break;
    case PlatMode::Scripted:
      ScriptedFlip();
      break;
    case PlatMode::Offscreen:
      break;
  }
}

int PlatProcessMessages() {
  int result = 0;
  switch (Plat.mode) {
    case PlatMode::Live: result = ProcessLiveMessages(); break;
    case PlatMode::Scripted: result = ScriptedMessages(); break;
    case PlatMode::Offscreen: {
      SDL_Event event;
      while (SDL_PollEvent(&event)) HandleEvent(event);
      result = Plat.closed ? -1 : 0;
      break;
    }
  }
  ++Plat.frameIndex;
  return result;
}

int PlatReadPad(int selector) {
  if (Plat.mode == PlatMode::Scripted) return ScriptedPad(selector);
  Plat.pumpedThisFrame = true;  // the read asks the window system for news
  return InputReadPad(selector);
}

bool PlatCaptureBackBuffer(std::vector<uint32_t>& pixels) {
  if (!Plat.renderer) return false;
  RasteriseFrame(Plat.frame);
  return ReadBackBuffer(pixels);
}

uint32_t PlatReadExtraKeys() {
  if (Plat.mode == PlatMode::Scripted)
    return Plat.script.extraKeys ? Plat.script.extraKeys(Plat.script.user) : 0;
  uint32_t keys = InputTakeExtraKeys();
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
    case PlatMode::Live: {
      PresentLive();
      SDL_Event event;
      if (!Plat.closed && SDL_WaitEventTimeout(&event, timeoutMs)) {
        HandleEvent(event);
        while (!Plat.closed && SDL_PollEvent(&event)) HandleEvent(event);
      }
      ShowWhenAsked();
      // Whatever follows starts its frames from now: no catch-up burst.
      PacerReset(Plat.pacer, MonotonicNs());
      break;
    }
  }
  return Plat.closed ? -1 : 0;
}

void PlatRequestClose() { Plat.closed = true; }
