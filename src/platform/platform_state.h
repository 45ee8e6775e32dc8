// What the platform's files share: the mode it runs in, the SDL objects, the
// game's drawing state and the frame's list of drawing operations.
// Platform-internal.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

enum class PlatMode { Live, Scripted, Offscreen };

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;

struct ClipRect {
  int x1 = 0, y1 = 0, x2 = SCREEN_WIDTH, y2 = SCREEN_HEIGHT;
};

// Blend and clip are sticky across frames, so every frame's list carries the
// state it started from: any single frame can then be rasterised on its own.
struct FrameList {
  int startBlendMode = PLAT_BLEND_ALPHA;
  int startBlendValue = 255;
  ClipRect startClip;
  std::vector<DrawOp> ops;
};

struct PlatformState {
  PlatMode mode = PlatMode::Live;
  bool initialised = false;

  // Configuration given before PlatInit.
  bool allowSecondCopy = true;
  bool windowed = true;
  std::string title = "Zumbo";
  int refreshRate = 60;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The 800 x 600 back buffer: a surface the software renderer draws on, or,
  // with a GPU renderer, a render-target texture.
  SDL_Surface* backSurface = nullptr;
  SDL_Texture* backBuffer = nullptr;
  bool softwareRenderer = true;
  bool fullscreen = false;
  bool iconSet = false;      // the window's icon has been looked for
  int filterMode = 1;

  bool closed = false;       // sticky: once closed, always closed
  bool focusLost = false;    // told so by the window system
  bool minimised = false;
  bool pumpedThisFrame = false;  // the pad read fetched the window system's events

  int blendMode = PLAT_BLEND_ALPHA;
  int blendValue = 255;
  ClipRect clip;
  FrameList frame;
  FrameList shown;           // the frame last presented in the window
  FrameList held;            // PlatHoldFrame's copy, with the state in force then
  int heldBlendMode = PLAT_BLEND_ALPHA, heldBlendValue = 255;
  ClipRect heldClip;
  bool wentAway = false;     // stood still in the background since the last extra-key read
  bool redrawAll = true;     // the next present redraws and shows everything
  int64_t frameIndex = 0;

  ScriptedRun script;
  bool scriptStop = false;   // the observer asked to end the run

  FramePacer pacer;
  std::string lastError;
  std::set<std::string> reportedPictures;  // failed pictures already named on stderr
  bool reportedNoPictures = false;         // the folder was nowhere, and we said so
};

extern PlatformState Plat;

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};
constexpr PixelRect FULL_SCREEN{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

// Rasterising (raster.cpp): draws a frame's list into the back buffer, only
// within area (everything outside it is left as it was).
void RasteriseFrame(const FrameList& frame, const PixelRect& area = FULL_SCREEN);
bool ReadBackBuffer(std::vector<uint32_t>& pixels);
void RasterShutdown();
// Renderer and back buffer: a GPU renderer for the window when gpu is set,
// else the software renderer on a surface of the given pixel format.
bool CreateRenderer(bool gpu, uint32_t surfaceFormat);

// Damage (damage.cpp): the area in which frame now can differ from frame
// before, as pixels; empty when both draw the same.
PixelRect FrameDamage(const FrameList& before, const FrameList& now);

// Pictures (pictures.cpp).
struct PictureView {
  SDL_Texture* texture;  // null when no renderer exists
  int sx, sy, width, height;
  const std::string* name;
  bool hasTranslucency;
  uint32_t serial;       // unique per load: a reused handle gets a new one
};
bool FindPicture(int handle, PictureView& view);
// An opaque copy of the picture's texture (alpha forced to 255), made on demand.
SDL_Texture* OpaqueTextureOf(int handle);
void ReleaseAllPictures();
// The picture prepared for turning in software, or null when it kept no pixels.
struct TurnSource;
const TurnSource* TurnSourceOf(int handle, bool keepAlpha);
void ApplyTextureFilter();

// Text (text.cpp).
bool TextOpenFont();
void TextCloseFont();
// A white texture of the string, cached; null when there is no font.
SDL_Texture* TextTexture(const std::string& utf8, int* width, int* height);

// Instance guard (instance_guard.cpp): one copy per user and display. A
// refused copy has asked the holder to bring its window forward.
bool AcquireInstanceGuard(const std::string& name, const std::string& display);
// Whether another copy asked since the last call; never blocks.
bool InstanceGuardAsked();
void ReleaseInstanceGuard();

void SetPlatError(const std::string& reason);
// Names a picture that could not be loaded on stderr, once a run (pictures.cpp).
void ReportPictureFailure(const char* path, const std::string& reason);

// Whether the default font has a glyph for every character of the string.
bool TextHasGlyphs(const char* utf8);
