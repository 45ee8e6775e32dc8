// Implements: turning a frame's list of drawing operations into pixels of the
// 800 x 600 back buffer with SDL's renderer: corner and centred pictures with
// or without their alpha, filled rectangles, blend strength, the clip, text.
// Does not: decide what to draw, or present (window.cpp).
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_state.h"
#include "platform/sdl/turned_blit.h"

namespace {

struct RasterState {
  int alpha = 255;          // strength every drawing is multiplied by
  SDL_Rect area{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};  // the part being redrawn
  SDL_Rect clip{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  bool clipEmpty = false;
};

int AlphaOf(int mode, int value) {
  if (mode != PLAT_BLEND_ALPHA) return 255;
  return std::clamp(value, 0, 255);
}

void ApplyClip(RasterState& state, const ClipRect& c) {
  const int x1 = std::clamp(std::min(c.x1, c.x2), 0, SCREEN_WIDTH);
  const int x2 = std::clamp(std::max(c.x1, c.x2), 0, SCREEN_WIDTH);
  const int y1 = std::clamp(std::min(c.y1, c.y2), 0, SCREEN_HEIGHT);
  const int y2 = std::clamp(std::max(c.y1, c.y2), 0, SCREEN_HEIGHT);
  const SDL_Rect gameClip{x1, y1, x2 - x1, y2 - y1};
  state.clipEmpty = !SDL_IntersectRect(&gameClip, &state.area, &state.clip);
  if (!state.clipEmpty) SDL_RenderSetClipRect(Sdl.renderer, &state.clip);
}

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

void DrawPicture(const DrawOp& op, int alpha) {
  PictureView view;
  if (!FindPicture(op.handle, view)) return;
  SDL_Texture* texture = PrepareTexture(op, view, alpha);
  if (!texture) return;
  const SDL_Rect src{view.sx, view.sy, view.width, view.height};
  const SDL_Rect dst{op.x, op.y, view.width, view.height};
  SDL_RenderCopy(Sdl.renderer, texture, &src, &dst);
}

void DrawRotated(const DrawOp& op, int alpha, const SDL_Rect& clip) {
  PictureView view;
  if (!FindPicture(op.handle, view)) return;
  const bool upright = op.angle == 0.0 && op.scale == 1.0;
  if (!upright && Sdl.backSurface && CanBlitTurned(Sdl.backSurface)) {
    if (const TurnSource* source = TurnSourceOf(view, op.trans != 0)) {
      SDL_RenderFlush(Sdl.renderer);  // keep the order with SDL's own drawing
      BlitTurned(Sdl.backSurface, clip, *source, op.x, op.y, view.width / 2, view.height / 2, op.scale, op.angle,
                 alpha, Plat.filterMode != 0);
      return;
    }
  }
  SDL_Texture* texture = PrepareTexture(op, view, alpha);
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

void DrawRect(const DrawOp& op, int alpha) {
  const int x1 = std::min(op.x, op.x2), x2 = std::max(op.x, op.x2);
  const int y1 = std::min(op.y, op.y2), y2 = std::max(op.y, op.y2);
  if (x1 == x2 || y1 == y2) return;
  SDL_SetRenderDrawBlendMode(Sdl.renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(Sdl.renderer, (op.colour >> 16) & 0xFF, (op.colour >> 8) & 0xFF, op.colour & 0xFF,
                         static_cast<Uint8>(alpha));
  const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
  SDL_RenderFillRect(Sdl.renderer, &rect);
}

void DrawText(const DrawOp& op, int alpha) {
  int width = 0, height = 0;
  SDL_Texture* texture = TextTexture(op.text, &width, &height);
  if (!texture) return;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, (op.colour >> 16) & 0xFF, (op.colour >> 8) & 0xFF, op.colour & 0xFF);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
  const SDL_Rect dst{op.x, op.y, width, height};
  SDL_RenderCopy(Sdl.renderer, texture, nullptr, &dst);
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Whether the frame's first drawing paints every pixel of the area opaquely
// (the title's white screen, the game's background): then the black the
// frame starts from would be painted over at once, and need not be.
bool FirstDrawingCovers(const FrameList& frame, const SDL_Rect& area) {
  int alpha = AlphaOf(frame.startBlendMode, frame.startBlendValue);
  ClipRect clip = frame.startClip;
  for (const DrawOp& op : frame.ops) {
    switch (op.kind) {
      case DrawKind::Blend:
        alpha = AlphaOf(op.mode, op.value);
        continue;
      case DrawKind::Clip:
        clip = ClipRect{op.x, op.y, op.x2, op.y2};
        continue;
      default:
        break;
    }
    const SDL_Rect clipRect{clip.x1, clip.y1, clip.x2 - clip.x1, clip.y2 - clip.y1};
    if (alpha != 255 || !Contains(clipRect, area)) return false;
    if (op.kind == DrawKind::Rect) {
      const SDL_Rect rect{std::min(op.x, op.x2), std::min(op.y, op.y2), std::abs(op.x2 - op.x), std::abs(op.y2 - op.y)};
      return Contains(rect, area);
    }
    PictureView view;
    if (op.kind == DrawKind::Picture && op.trans == 0 && FindPicture(op.handle, view) && view.image->texture) {
      return Contains(SDL_Rect{op.x, op.y, view.width, view.height}, area);
    }
    return false;
  }
  return false;
}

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
  RasterState state;
  state.area = SDL_Rect{area.x, area.y, area.w, area.h};
  // The frame starts from black, as the game cleared it.
  if (!FirstDrawingCovers(frame, state.area)) {
    SDL_RenderSetClipRect(renderer, &state.area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &state.area);
  }

  state.alpha = AlphaOf(frame.startBlendMode, frame.startBlendValue);
  ApplyClip(state, frame.startClip);
  for (const DrawOp& op : frame.ops) {
    switch (op.kind) {
      case DrawKind::Blend:
        state.alpha = AlphaOf(op.mode, op.value);
        continue;
      case DrawKind::Clip:
        ApplyClip(state, ClipRect{op.x, op.y, op.x2, op.y2});
        continue;
      default:
        break;
    }
    if (state.clipEmpty || state.alpha == 0) continue;
    switch (op.kind) {
      case DrawKind::Picture: DrawPicture(op, state.alpha); break;
      case DrawKind::Rotated: DrawRotated(op, state.alpha, state.clip); break;
      case DrawKind::Rect: DrawRect(op, state.alpha); break;
      case DrawKind::Text: DrawText(op, state.alpha); break;
      default: break;
    }
  }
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
