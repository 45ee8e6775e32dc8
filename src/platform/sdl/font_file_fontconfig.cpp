// SPDX-License-Identifier: MIT
// Implements: the font found through fontconfig, among the system's fonts.
#include <fontconfig/fontconfig.h>

#include "platform/sdl/sdl_state.h"

namespace {

// Characters every font we accept must have: the kana, kanji and punctuation
// the game's texts use.
constexpr const char* REQUIRED_TEXT = "Zumbo(笑)スタート　終了 =[]最大連鎖数得点0123456789";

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

}  // namespace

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

const char* FontMissingHelp() { return "Install the Debian package fonts-ipafont-gothic."; }
