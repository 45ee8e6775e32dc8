// SPDX-License-Identifier: MIT
// Where the game's data folders are found. The first folder of a game path
// ("resource" of "resource\title.png") is looked for in these places, in
// this order:
//   1. the working directory;
//   2. the folder of the executable, by its real path (a build folder holds
//      a link to the checkout's resource/);
//   3. the installed data folder, fixed at build time relative to the
//      executable's folder (bin/../share/zumbo), so that a moved install
//      tree still finds it.
// The first place holding the folder or its archive ("<folder>.<ext>") is
// the only one read for that folder: an install never fills the gaps of a
// folder found earlier. Backend-neutral, platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The places for an executable at exeRealPath whose data folder lies at
// dataFromBin relative to the executable's folder; "" stands for the
// working directory and comes first. Later places equal to earlier ones are
// left out; an empty exeRealPath leaves only the working directory.
std::vector<std::string> ResourcePlacesFor(const std::string& exeRealPath, const std::string& dataFromBin);

// This process's executable, links resolved (so a link in a bin folder leads
// to the real install); empty when the system will not say (exe_path_*.cpp).
std::string ExecutableRealPath();

// The places of this process (its executable's real path, read once).
const std::vector<std::string>& ResourcePlaces();

struct ResourcePlace {
  bool found = false;
  std::string prefix;               // put before the folder's paths: "" or "<place>/"
  std::vector<std::string> tried;   // places looked in up to the one found, as absolute folders
};

// The first of places holding folder as a directory, or folder.ext when ext
// is not empty (an archive that exists in any form, or cannot even be
// looked at, counts: the archive rule then decides).
ResourcePlace ChooseResourcePlace(const std::string& folder, const std::string& ext,
                                  const std::vector<std::string>& places);

// A game path ("resource\\title.png", '\\' or '/' between parts) taken apart.
struct SplitPath {
  std::string folder;  // leading folder, empty when the path has none
  std::string rest;    // the remainder, joined with '/'
  std::string plain;   // the whole path, joined with '/'
};
// False with a reason for a path that could reach outside the game's folders:
// empty, absolute, or with an empty, ".", ".." or drive-like (':') part.
bool SplitGamePath(const char* gamePath, SplitPath& out, std::string& reason);

// "<name> is larger than N MiB", N the cap of one file.
std::string SizeTooLarge(const std::string& name);
// Reads the regular file at path, whole, if it holds at most the cap of one
// file (input_caps.h), also when it grows while being read. False with a
// reason otherwise; a FIFO or device under the name is refused, never waited on.
bool ReadPlainFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);
