// SPDX-License-Identifier: MIT
// Implements: turning a frame's list of drawing operations into pixels of the
// 800 x 600 back buffer with SDL's renderer: corner and centred pictures with
// or without their alpha, filled rectangles, blend strength, the clip, text.
// Does not: decide what to draw, or present (window.cpp).
#include <SDL.h>

#include <cmath>

#include "platform/raster_walk.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/turned_blit.h"

namespace {

SDL_Rect ToSdl(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// Picks the texture and sets its blending for one draw; null: nothing to draw.
SDL_Texture* PrepareTexture(const DrawOp& op, const PictureView& view, int alpha) {
  SDL_Texture* texture = view.image->texture;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  if (!op.trans) {
    if (alpha == 255) {
      blend = SDL_BLENDMODE_NONE;
    } else {
      texture = OpaqueTextureOf(view);
    }
  }
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  return texture;
}

// SDL's draw calls for the frame's walk (raster_walk.h). The strength goes
// with each drawing, so a change of it alone does nothing here.
struct SdlDraw {
  void Alpha(int) {}

  void Clip(const PixelRect& clip) {
    const SDL_Rect rect = ToSdl(clip);
    SDL_RenderSetClipRect(Sdl.renderer, &rect);
  }

  void Picture(const DrawOp& op, const DrawPen& pen) {
    PictureView view;
    if (!FindPicture(op.handle, view)) return;
    SDL_Texture* texture = PrepareTexture(op, view, pen.alpha);
    if (!texture) return;
    const SDL_Rect src{view.sx, view.sy, view.width, view.height};
    const SDL_Rect dst{op.x, op.y, view.width, view.height};
    SDL_RenderCopy(Sdl.renderer, texture, &src, &dst);
  }

  void Rotated(const DrawOp& op, const DrawPen& pen) {
    PictureView view;
    if (!FindPicture(op.handle, view)) return;
    const bool upright = op.angle == 0.0 && op.scale == 1.0;
    if (!upright && Sdl.backSurface && CanBlitTurned(Sdl.backSurface)) {
      if (const TurnSource* source = TurnSourceOf(view, op.trans != 0)) {
        SDL_RenderFlush(Sdl.renderer);  // keep the order with SDL's own drawing
        BlitTurned(Sdl.backSurface, ToSdl(pen.clip), *source, op.x, op.y, view.width / 2, view.height / 2, op.scale,
                   op.angle, pen.alpha, Plat.filterMode != 0);
        return;
      }
    }
    SDL_Texture* texture = PrepareTexture(op, view, pen.alpha);
    if (!texture) return;
    if (upright) {
      // Upright and unscaled: a plain copy, many times cheaper in software
      // and the same pixels.
      const SDL_Rect src{view.sx, view.sy, view.width, view.height};
      const SDL_Rect dst{op.x - view.width / 2, op.y - view.height / 2, view.width, view.height};
      SDL_RenderCopy(Sdl.renderer, texture, &src, &dst);
      return;
    }
    // The turning centre is half the picture's size rounded down, as the game
    // places its pictures by that point.
    const double cx = view.width / 2;
    const double cy = view.height / 2;
    const SDL_Rect src{view.sx, view.sy, view.width, view.height};
    const SDL_FRect dst{static_cast<float>(op.x - cx * op.scale), static_cast<float>(op.y - cy * op.scale),
                        static_cast<float>(view.width * op.scale), static_cast<float>(view.height * op.scale)};
    const SDL_FPoint centre{static_cast<float>(cx * op.scale), static_cast<float>(cy * op.scale)};
    // Screen y grows downward, so SDL's positive degrees already turn clockwise.
    SDL_RenderCopyExF(Sdl.renderer, texture, &src, &dst, op.angle * (180.0 / M_PI), &centre, SDL_FLIP_NONE);
  }

  void Rect(const DrawOp& op, const DrawPen& pen) {
    SDL_SetRenderDrawBlendMode(Sdl.renderer, pen.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(Sdl.renderer, (op.colour >> 16) & 0xFF, (op.colour >> 8) & 0xFF, op.colour & 0xFF,
                           static_cast<Uint8>(pen.alpha));
    const SDL_Rect rect = ToSdl(RectOf(op));
    SDL_RenderFillRect(Sdl.renderer, &rect);
  }

  void Text(const DrawOp& op, const DrawPen& pen) {
    int width = 0, height = 0;
    SDL_Texture* texture = TextTexture(op.text, &width, &height);
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, (op.colour >> 16) & 0xFF, (op.colour >> 8) & 0xFF, op.colour & 0xFF);
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(pen.alpha));
    const SDL_Rect dst{op.x, op.y, width, height};
    SDL_RenderCopy(Sdl.renderer, texture, nullptr, &dst);
  }
};

bool Contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Whether the frame's first drawing paints every pixel of the area opaquely
// (the title's white screen, the game's background): then the black the
// frame starts from would be painted over at once, and need not be. Walked
// as the drawing is, so it sees the first drawing that leaves a mark.
struct FirstDrawingCovers {
  PixelRect area;
  bool done = false;
  bool covers = false;

  void Answer(bool answer) {
    covers = answer;
    done = true;
  }
  // The clip is cut to the area already: it leaves all of it when it holds it.
  bool Opaque(const DrawPen& pen) const { return pen.alpha == 255 && Contains(pen.clip, area); }

  void Alpha(int) {}
  void Clip(const PixelRect&) {}
  void Picture(const DrawOp& op, const DrawPen& pen) {
    PictureView view;
    Answer(Opaque(pen) && op.trans == 0 && FindPicture(op.handle, view) && view.image->texture &&
           Contains(PixelRect{op.x, op.y, view.width, view.height}, area));
  }
  void Rotated(const DrawOp&, const DrawPen&) { Answer(false); }
  void Rect(const DrawOp& op, const DrawPen& pen) { Answer(Opaque(pen) && Contains(RectOf(op), area)); }
  void Text(const DrawOp&, const DrawPen&) { Answer(false); }
};

}  // namespace

bool CreateRenderer(bool gpu, uint32_t surfaceFormat, void* pixels, int pitch) {
  if (gpu) {
    Sdl.renderer = SDL_CreateRenderer(Sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (Sdl.renderer) {
      Sdl.backBuffer = SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          SCREEN_WIDTH, SCREEN_HEIGHT);
      if (!Sdl.backBuffer) {
        SetPlatError(std::string("no back buffer: ") + SDL_GetError());
        return false;
      }
      // Scaled to a resized window, smoothly.
      SDL_SetTextureScaleMode(Sdl.backBuffer, SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(Sdl.backBuffer, SDL_BLENDMODE_NONE);
      SDL_SetRenderTarget(Sdl.renderer, Sdl.backBuffer);
    }
  } else {
    // Drawn in the window's own pixel format, the back buffer reaches the
    // window by plain copies of the parts that changed.
    Sdl.backSurface = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, SCREEN_WIDTH, SCREEN_HEIGHT, 32, pitch,
                                                                  surfaceFormat)
                             : SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, surfaceFormat);
    if (Sdl.backSurface) {
      SDL_SetSurfaceBlendMode(Sdl.backSurface, SDL_BLENDMODE_NONE);
      Sdl.renderer = SDL_CreateSoftwareRenderer(Sdl.backSurface);
    }
  }
  if (!Sdl.renderer) {
    SetPlatError(std::string("no renderer: ") + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawColor(Sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(Sdl.renderer);
  return true;
}

void RasteriseFrame(const FrameList& frame, const PixelRect& area) {
  if (!Sdl.renderer || area.Empty()) return;
  SDL_Renderer* renderer = Sdl.renderer;
  if (Sdl.backBuffer) SDL_SetRenderTarget(renderer, Sdl.backBuffer);
  // The frame starts from black, as the game cleared it.
  FirstDrawingCovers cover{area};
  WalkFrame(frame, area, cover);
  if (!cover.covers) {
    const SDL_Rect whole = ToSdl(area);
    SDL_RenderSetClipRect(renderer, &whole);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &whole);
  }
  SdlDraw draw;
  WalkFrame(frame, area, draw);
  SDL_RenderSetClipRect(renderer, nullptr);
}

bool ReadBackBuffer(std::vector<uint32_t>& pixels) {
  if (!Sdl.renderer) return false;
  pixels.assign(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
  if (Sdl.backBuffer) SDL_SetRenderTarget(Sdl.renderer, Sdl.backBuffer);
  return SDL_RenderReadPixels(Sdl.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                              SCREEN_WIDTH * 4) == 0;
}

void RasterShutdown() {
  if (Sdl.backBuffer) SDL_DestroyTexture(Sdl.backBuffer);
  if (Sdl.renderer) SDL_DestroyRenderer(Sdl.renderer);
  if (Sdl.backSurface) SDL_FreeSurface(Sdl.backSurface);
  Sdl.backBuffer = nullptr;
  Sdl.renderer = nullptr;
  Sdl.backSurface = nullptr;
}
