// SPDX-License-Identifier: MIT
// Implements: the default font — a fixed-pitch Japanese font (where it is
// found: font_file_*.cpp), 16 px high, half-width glyphs 8 px and full-width 16 px wide —
// and a cache of rendered strings, white, tinted at draw time, so a string
// drawn every frame is rasterised once.
// Does not: fall back to other fonts per glyph (SDL_ttf has no fallback; the
// font is chosen for covering every character the game draws), draw edges.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "platform/sdl/sdl_state.h"

namespace {

constexpr int FONT_PIXELS = 16;
// The cache holds the texts of a few screens; beyond that the least recently
// drawn go.
constexpr size_t TEXT_CACHE_LIMIT = 256;

TTF_Font* font = nullptr;
bool fontTried = false;

struct CachedText {
  SDL_Texture* texture;
  int width, height;
  uint64_t lastUse;
};
std::unordered_map<std::string, CachedText> cache;
uint64_t useClock = 0;

void EvictOldest() {
  auto oldest = cache.begin();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->second.lastUse < oldest->second.lastUse) oldest = it;
  }
  SDL_DestroyTexture(oldest->second.texture);
  cache.erase(oldest);
}

}  // namespace

bool TextOpenFont() {
  if (font) return true;
  if (fontTried) return false;
  fontTried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const std::string file = FindFontFile();
  if (!file.empty()) font = TTF_OpenFont(file.c_str(), FONT_PIXELS);
  if (!font) {
    std::fprintf(stderr, "zumbo: no fixed-pitch Japanese font found; texts are not drawn. %s\n",
                 FontMissingHelp());
    return false;
  }
  // Normal hinting snaps the stems to the pixel grid at this small size and
  // keeps the advances at exactly 8 and 16 pixels.
  TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
  int half = 0, full = 0;
  TTF_GlyphMetrics32(font, 'A', nullptr, nullptr, nullptr, nullptr, &half);
  TTF_GlyphMetrics32(font, 0x7B11, nullptr, nullptr, nullptr, nullptr, &full);  // 笑
  if (half != 8 || full != 16) {
    std::fprintf(stderr, "zumbo: the font %s draws %d and %d px wide characters, not 8 and 16\n",
                 file.c_str(), half, full);
  }
  return true;
}

void TextCloseFont() {
  for (auto& [text, entry] : cache) SDL_DestroyTexture(entry.texture);
  cache.clear();
  if (font) TTF_CloseFont(font);
  font = nullptr;
  fontTried = false;
  if (TTF_WasInit()) TTF_Quit();
}

SDL_Texture* TextTexture(const std::string& utf8, int* width, int* height) {
  if (utf8.empty() || !Sdl.renderer || !TextOpenFont()) return nullptr;
  ++useClock;
  auto found = cache.find(utf8);
  if (found != cache.end()) {
    found->second.lastUse = useClock;
    *width = found->second.width;
    *height = found->second.height;
    return found->second.texture;
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(Sdl.renderer, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  if (cache.size() >= TEXT_CACHE_LIMIT) EvictOldest();
  cache.emplace(utf8, CachedText{texture, w, h, useClock});
  *width = w;
  *height = h;
  return texture;
}

namespace {

// The character at p and its length in bytes; 0 for a malformed sequence
// (a stray continuation byte, one cut short, an overlong or surrogate form).
int NextCharacter(const unsigned char* p, uint32_t& ch) {
  int len = 0;
  uint32_t least = 0;
  if (p[0] < 0x80) {
    ch = p[0];
    return 1;
  } else if ((p[0] & 0xE0) == 0xC0) {
    ch = p[0] & 0x1F, len = 2, least = 0x80;
  } else if ((p[0] & 0xF0) == 0xE0) {
    ch = p[0] & 0x0F, len = 3, least = 0x800;
  } else if ((p[0] & 0xF8) == 0xF0) {
    ch = p[0] & 0x07, len = 4, least = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    ch = ch << 6 | (p[i] & 0x3F);
  }
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool TextHasGlyphs(const char* utf8) {
  if (!TextOpenFont()) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t ch = 0;
    const int len = NextCharacter(p, ch);
    if (len <= 0 || !TTF_GlyphIsProvided32(font, ch)) return false;
    p += len;
  }
  return true;
}

bool BackendTextSize(const std::string& utf8, int* width, int* height) {
  return TextTexture(utf8, width, height) != nullptr;
}
