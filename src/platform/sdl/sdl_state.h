// SPDX-License-Identifier: MIT
// What the SDL backend's files share: its SDL objects, its picture images and
// the functions its files offer one another. Backend-internal.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform_state.h"
#include "platform/sdl/turned_blit.h"

struct SdlState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The 800 x 600 back buffer: a surface the software renderer draws on, or,
  // with a GPU renderer, a render-target texture.
  SDL_Surface* backSurface = nullptr;
  SDL_Texture* backBuffer = nullptr;
  bool softwareRenderer = true;
  bool fullscreen = false;
  SDL_Point click{};     // the last click in back-buffer pixels (BackendTakeClick)
  bool clicked = false;
  bool iconSet = false;      // the window's icon has been looked for
  bool pumpedThisFrame = false;  // the pad read fetched the window system's events
  bool sharedPresent = false;    // the back buffer is the window's shared image
  int quietPumps = 0;            // looks for news without a full pump since the last one
};

extern SdlState Sdl;

// A share of the pixel budget of all pictures (PICTURE_PIXEL_BUDGET), given
// back when its holder goes.
class BudgetShare {
 public:
  BudgetShare() = default;
  BudgetShare(BudgetShare&& other) noexcept;
  BudgetShare& operator=(BudgetShare&& other) noexcept;
  ~BudgetShare();
  // false, taking nothing, when the pixels would pass the budget.
  bool Take(int64_t pixels);
  void Give(int64_t pixels);

 private:
  int64_t pixels_ = 0;
};

// A picture's pixels live once, in its texture (a streaming one, which the
// software renderer keeps as plain memory and a GPU renderer shadows): the
// opaque copy and the turned form are made from it when first needed.
struct BackendImage {
  int width = 0, height = 0;
  SDL_Texture* texture = nullptr;  // null when no renderer exists
  SDL_Texture* opaque = nullptr;
  bool translucent = false;
  bool turnable = false;    // drawn turned in software rather than by SDL
  BudgetShare share;        // its pixels and its opaque copy's
  // Parts prepared for turning in software, made on first use:
  // (x, y, width, height, with alpha) of the part.
  std::map<std::tuple<int, int, int, int, bool>, std::unique_ptr<TurnSource>> turned;
  BudgetShare turnedShare;

  BackendImage() = default;
  BackendImage(const BackendImage&) = delete;
  BackendImage& operator=(const BackendImage&) = delete;
  ~BackendImage();
};

// Rasterising (raster.cpp): draws a frame's list into the back buffer, only
// within area (everything outside it is left as it was).
void RasteriseFrame(const FrameList& frame, const PixelRect& area = FULL_SCREEN);
bool ReadBackBuffer(std::vector<uint32_t>& pixels);
void RasterShutdown();
// Renderer and back buffer: a GPU renderer for the window when gpu is set,
// else the software renderer on a surface of the given pixel format, drawn
// in the given pixels (rows of pitch bytes) when they are not null.
bool CreateRenderer(bool gpu, uint32_t surfaceFormat, void* pixels = nullptr, int pitch = 0);

// The window (window.cpp): brings in the window system's events and the
// pad's state when there can be news; a quiet frame asks nothing.
void PumpWindowSystem();

// Pictures (picture_images.cpp).
// An opaque copy of the picture's texture (alpha forced to 255), made on demand.
SDL_Texture* OpaqueTextureOf(const PictureView& view);
// The picture prepared for turning in software, or null when it kept no pixels.
const TurnSource* TurnSourceOf(const PictureView& view, bool keepAlpha);

// Text (text.cpp).
bool TextOpenFont();
// The font's file (font_file_*.cpp), empty when there is none, and what the
// player can do about that.
std::string FindFontFile();
const char* FontMissingHelp();
void TextCloseFont();
// A white texture of the string, cached; null when there is no font.
SDL_Texture* TextTexture(const std::string& utf8, int* width, int* height);
// Whether the default font has a glyph for every character of the string.
bool TextHasGlyphs(const char* utf8);

// The system's windows (display_*.cpp). Whether SDL's GPU renderer is worth
// having here; whether a video driver shows a window a player sees; why no
// window system could be reached, in a player's words; which display a
// driver's window opens on, for the one-copy guard; and a start that failed
// told where a player looks (stderr has it already).
bool WorthAGpuRenderer();
bool ShowsWindows(const char* driver);
std::string NoDisplayReason();
std::string DisplayIdentity(const char* driver);
void ShowStartFailure(const std::string& reason);

// Instance guard (instance_guard_*.cpp): one copy per user and display. A
// refused copy has asked the holder to bring its window forward.
bool AcquireInstanceGuard(const std::string& name, const std::string& display);
// Whether another copy asked since the last call; never blocks.
bool InstanceGuardAsked();
void ReleaseInstanceGuard();
