// SPDX-License-Identifier: MIT
// Reading a picture file the game names into RGBA pixels: the archive rule,
// the byte limits and PNG decoding. Platform-internal; fuzzed and table-tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input_caps.h"
#include "platform/resource_paths.h"

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, R G B A, rows top to bottom
};

// Extension of the archives that stand in for folders ("dat": resource.dat
// stands in for resource/). Empty turns the archive lookup off.
void SetArchiveExtension(const char* ext);

// Reads the whole file for a game path such as "resource\title.png" ('\' or
// '/' between folders), its first folder looked for where resource_paths.h
// says. When "<first folder>.<ext>" exists there it is the only source: a
// zip whose member is the rest of the path. Absolute paths and "..", "." or empty parts are
// refused. false + reason on any failure; never more than
// PICTURE_MAX_FILE_BYTES read.
bool ReadGameFile(const char* gamePath, std::vector<uint8_t>& bytes, std::string& reason);

// Where ReadGameFile looks for a game path's first folder: the places tried
// and the one that holds it, if any (not found for a path without a folder).
ResourcePlace FindGameFolder(const char* gamePath);

// Decodes PNG bytes. false + reason for anything but a sound picture.
bool DecodePng(const uint8_t* data, size_t size, DecodedPicture& out, std::string& reason);

// Where decoded rows go, asked for once the size is known: the first row's
// address and the bytes from one row to the next; null refuses the picture,
// with why (preset to "no memory ...") as the reason.
using PixelDestination = std::function<uint8_t*(int width, int height, int* pitch, std::string& why)>;

// Decodes PNG bytes straight into the caller's memory (a texture's pixels,
// say), four bytes a pixel in the order B G R A: no second copy of a large
// picture exists on the way.
bool DecodePngBgraInto(const uint8_t* data, size_t size, const PixelDestination& destination, std::string& reason);

// ReadGameFile then DecodePngBgraInto.
bool LoadPictureFileBgraInto(const char* gamePath, const PixelDestination& destination, std::string& reason);

// ReadGameFile then DecodePng.
bool LoadPictureFile(const char* gamePath, DecodedPicture& out, std::string& reason);
