// SPDX-License-Identifier: MIT
// Implements: the default font — a fixed-pitch Japanese font found through
// fontconfig, 16 px high, half-width glyphs 8 px and full-width 16 px wide —
// and a cache of rendered strings, white, tinted at draw time, so a string
// drawn every frame is rasterised once.
// Does not: fall back to other fonts per glyph (SDL_ttf has no fallback; the
// font is chosen for covering every character the game draws), draw edges.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <unordered_map>

#include "platform/sdl/sdl_state.h"

namespace {

constexpr int FONT_PIXELS = 16;
// The cache holds the texts of a few screens; beyond that the least recently
// drawn go.
constexpr size_t TEXT_CACHE_LIMIT = 256;

// Characters every font we accept must have: the kana, kanji and punctuation
// the game's texts use.
constexpr const char* REQUIRED_TEXT = "Zumbo(笑)スタート　終了 =[]最大連鎖数得点0123456789";

TTF_Font* font = nullptr;
bool fontTried = false;

struct CachedText {
  SDL_Texture* texture;
  int width, height;
  uint64_t lastUse;
};
std::unordered_map<std::string, CachedText> cache;
uint64_t useClock = 0;

bool CoversRequiredText(FcPattern* pattern) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  const char* p = REQUIRED_TEXT;
  while (*p) {
    FcChar32 ch;
    const int len = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(p), &ch, 8);
    if (len <= 0) return false;
    if (!FcCharSetHasChar(charset, ch)) return false;
    p += len;
  }
  return true;
}

// The first of our preferred families that fontconfig has and that covers
// the game's characters, else any fixed-pitch Japanese font.
std::string FindFontFile() {
  if (!FcInit()) return {};
  const char* const queries[] = {"IPAGothic", "IPAexGothic", "monospace:lang=ja:spacing=mono"};
  std::string file;
  for (const char* query : queries) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) continue;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) continue;
    FcChar8* path = nullptr;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    // Dual-width (half and full) is what a Japanese fixed-pitch font reports.
    if (spacing >= FC_DUAL && CoversRequiredText(match) &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
    if (!file.empty()) break;
  }
  // Nothing else asks fontconfig anything: its configuration and caches go
  // (a few hundred kilobytes, and no leak for the sanitizer to find).
  FcFini();
  return file;
}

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
    std::fprintf(stderr,
                 "zumbo: no fixed-pitch Japanese font found; texts are not drawn. "
                 "Install the Debian package fonts-ipafont-gothic.\n");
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

bool TextHasGlyphs(const char* utf8) {
  if (!TextOpenFont()) return false;
  const char* p = utf8;
  while (*p) {
    FcChar32 ch;
    const int len = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(p), &ch, 8);
    if (len <= 0 || !TTF_GlyphIsProvided32(font, ch)) return false;
    p += len;
  }
  return true;
}

bool BackendTextSize(const std::string& utf8, int* width, int* height) {
  return TextTexture(utf8, width, height) != nullptr;
}
