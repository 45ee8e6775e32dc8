// SPDX-License-Identifier: MIT
// Picture files: from game path to RGBA pixels.
//
// Implements:
//   - game paths with '\' or '/' between folders; absolute paths, drive
//     names and "." / ".." / empty parts are refused, never repaired
//   - the archive rule: "<first folder>.<ext>", when it exists at the place
//     the folder is found (resource_paths.h: the working directory, beside
//     the executable, the install), is the only source of every file under
//     that folder;
//     only a zip is accepted (archive/zip_member.h), and it is opened
//     again on every load
//   - a 64 MiB cap on any file or member, checked before reading, and a cap
//     on the members an archive lists, checked before they are walked
//   - PNG decoding through libpng's simplified API into 8-bit RGBA,
//     non-premultiplied, with side and memory limits checked from the header
// Does not implement:
//   - case-insensitive names (members and files match exactly)
//   - archives that stand in for deeper folders, or more than one per folder
//   - use from more than one thread
#include "platform/sdl/picture_file.h"

#include "platform/archive/zip_member.h"
#include "platform/resource_paths.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

std::string g_archiveExtension;

// libpng sets aside a chunk's declared length before it reads the chunk, so a
// hundred bytes claiming a 2 GiB chunk would cost 2 GiB. No chunk of a sound
// file runs past the end of the data, and checking that bounds every such
// buffer by the file's own size. Files without the PNG signature, and what
// follows IEND, are left to libpng.
bool ChunksFitInData(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
  size_t at = 8;
  while (size - at >= 8) {
    const uint8_t* chunk = data + at;
    const uint32_t length = uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | chunk[3];
    if (length > size - at - 8 || size - at - 8 - length < 4) return false;  // data, then a 4-byte CRC
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    at += 12 + size_t{length};
  }
  return true;
}

}  // namespace

void SetArchiveExtension(const char* ext) { g_archiveExtension = ext != nullptr ? ext : ""; }

ResourcePlace FindGameFolder(const char* gamePath) {
  SplitPath path;
  std::string reason;
  if (!SplitGamePath(gamePath, path, reason) || path.folder.empty()) return ResourcePlace{};
  return ChooseResourcePlace(path.folder, g_archiveExtension, ResourcePlaces());
}

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  SplitPath path;
  if (!SplitGamePath(gamePath, path, reason)) return false;
  if (path.folder.empty()) return ReadPlainFile(path.plain, bytes, reason);
  const ResourcePlace place = ChooseResourcePlace(path.folder, g_archiveExtension, ResourcePlaces());
  if (!place.found) {
    reason = "no " + path.folder + " folder" + (g_archiveExtension.empty() ? "" : " or " + path.folder + "." + g_archiveExtension) +
             " where the game looks";
    return false;
  }
  path.plain = place.prefix + path.plain;
  if (g_archiveExtension.empty()) return ReadPlainFile(path.plain, bytes, reason);

  const std::string archive = place.prefix + path.folder + "." + g_archiveExtension;
  struct stat st {};
  if (stat(archive.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      // It may well exist; we just cannot see it. Falling back to the
      // folder would read files the archive is meant to replace.
      reason = "cannot look for " + archive + ": " + std::strerror(errno);
      return false;
    }
    return ReadPlainFile(path.plain, bytes, reason);
  }
  if (!S_ISREG(st.st_mode)) {
    reason = archive + " is not a regular file";
    return false;
  }
  return ReadZipMember(archive, path.rest, bytes, reason);
}

namespace {

// The shared decoding: header checks, then the pixels in the given libpng
// format into memory the destination hands out.
bool DecodePngAs(const uint8_t* data, size_t size, uint32_t format, const PixelDestination& destination,
                 std::string& reason) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (data == nullptr || size == 0) {
    reason = "empty file";
    return false;
  }
  if (!ChunksFitInData(data, size)) {
    reason = "damaged PNG: a chunk runs past the end of the file";
    return false;
  }
  if (png_image_begin_read_from_memory(&image, data, size) == 0) {
    reason = std::string("not a readable PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Only the header has been read so far: refuse absurd sides before a
  // single pixel buffer exists.
  if (image.width == 0 || image.height == 0 || image.width > PICTURE_MAX_SIDE ||
      image.height > PICTURE_MAX_SIDE) {
    reason = "picture size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " is outside 1.." + std::to_string(PICTURE_MAX_SIDE);
    png_image_free(&image);
    return false;
  }
  image.format = format;
  // A 16-bit file without colour-space chunks is taken as sRGB like an 8-bit
  // one; libpng would otherwise assume linear light and brighten it.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  int pitch = 0;
  std::string why = "no memory for the picture's pixels";
  uint8_t* rows = destination(static_cast<int>(image.width), static_cast<int>(image.height), &pitch, why);
  if (rows == nullptr || pitch < static_cast<int>(PNG_IMAGE_ROW_STRIDE(image))) {
    reason = why;
    png_image_free(&image);
    return false;
  }
  // finish_read releases libpng's state whether it succeeds or not.
  if (png_image_finish_read(&image, nullptr, rows, pitch, nullptr) == 0) {
    reason = std::string("damaged PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedPicture& out, std::string& reason) {
  out = DecodedPicture{};
  DecodedPicture picture;
  const auto intoVector = [&picture](int width, int height, int* pitch, std::string&) {
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<size_t>(width) * height * 4);
    *pitch = width * 4;
    return picture.rgba.data();
  };
  if (!DecodePngAs(data, size, PNG_FORMAT_RGBA, intoVector, reason)) return false;
  out = std::move(picture);
  return true;
}

bool DecodePngBgraInto(const uint8_t* data, size_t size, const PixelDestination& destination, std::string& reason) {
  return DecodePngAs(data, size, PNG_FORMAT_BGRA, destination, reason);
}

namespace {

// Reads the file, then decodes its bytes; a decoding failure names the file.
template <typename Decode>
bool ReadThenDecode(const char* gamePath, std::string& reason, Decode decode) {
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(gamePath, bytes, reason)) return false;
  if (!decode(bytes)) {
    reason = std::string(gamePath) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool LoadPictureFileBgraInto(const char* gamePath, const PixelDestination& destination, std::string& reason) {
  return ReadThenDecode(gamePath, reason, [&](const std::vector<uint8_t>& bytes) {
    return DecodePngBgraInto(bytes.data(), bytes.size(), destination, reason);
  });
}

bool LoadPictureFile(const char* gamePath, DecodedPicture& out, std::string& reason) {
  out = DecodedPicture{};
  return ReadThenDecode(gamePath, reason, [&](const std::vector<uint8_t>& bytes) {
    return DecodePng(bytes.data(), bytes.size(), out, reason);
  });
}
