// SPDX-License-Identifier: MIT
// Implements: the font shipped with the game, in the font folder beside its
// pictures (Windows has no fontconfig, and its own Japanese fonts differ from
// one version to the next).
#include "platform/sdl/picture_file.h"
#include "platform/sdl/sdl_state.h"

namespace {

constexpr const char* FONT_PATH = "font\\ipag.ttf";

}  // namespace

std::string FindFontFile() {
  const ResourcePlace place = FindGameFolder(FONT_PATH);
  return place.found ? place.prefix + "font/ipag.ttf" : "";
}

const char* FontMissingHelp() { return "The file font\\ipag.ttf beside zumbo.exe is missing: install the game again."; }
