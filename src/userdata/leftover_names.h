// SPDX-License-Identifier: MIT
// The names of what a write killed midway leaves in the player's folder, the
// same on every system: so a folder carried from one to another is tidied
// all the same.
#pragma once

#include <string>

// A temporary file is its file's name and this, then six letters.
constexpr const char* PARTIAL_SUFFIX = ".partial-";

// Whether a name in the folder is such a leftover: a temporary file, or one
// an earlier version wrote (NAME.XXXXXX of the game's own files only).
bool IsLeftoverName(const std::string& name);
