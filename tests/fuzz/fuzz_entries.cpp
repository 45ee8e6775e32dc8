// SPDX-License-Identifier: MIT
#include "fuzz_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sdl/picture_file.h"

namespace {

std::filesystem::path g_startDir;
std::filesystem::path g_workDir;

[[noreturn]] void Broken(const char* what, const std::string& reason) {
  std::fprintf(stderr, "fuzz: %s (reason: \"%s\")\n", what, reason.c_str());
  std::abort();
}

// What every caller of the loaders relies on, checked on every input.
void CheckPicture(bool ok, const DecodedPicture& picture, const std::string& reason) {
  if (!ok) {
    if (reason.empty()) Broken("failure without a reason", reason);
    if (picture.width != 0 || picture.height != 0 || !picture.rgba.empty()) {
      Broken("failure left pixels behind", reason);
    }
    return;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > PICTURE_MAX_SIDE ||
      picture.height > PICTURE_MAX_SIDE) {
    Broken("decoded side outside the limits", reason);
  }
  if (picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4) {
    Broken("pixel buffer does not match the sides", reason);
  }
}

void CheckRead(bool ok, const std::vector<uint8_t>& bytes, const std::string& reason) {
  if (!ok && (reason.empty() || !bytes.empty())) Broken("failed read without reason or with bytes", reason);
  if (bytes.size() > PICTURE_MAX_FILE_BYTES) Broken("read more than the cap", reason);
}

// libpng drops a file at the first chunk whose checksum is wrong, and nearly
// every mutation breaks one; nor can the fuzzer see into libpng to learn the
// checksum. A copy with every chunk's CRC made right lets mutations reach
// the chunk readers and the inflater.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// false when there was no chunk to mend (not a PNG, or nothing after the signature).
bool MendChunkCrcs(std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 + 12 || std::memcmp(png.data(), kSignature, 8) != 0) return false;
  size_t at = 8;
  while (png.size() - at >= 12) {
    const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const uint32_t crc = Crc32(png.data() + at + 4, 4 + size_t(length));
    uint8_t* out = png.data() + at + 8 + length;
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += 12 + size_t(length);
  }
  return true;
}

void DecodeAndCheck(const uint8_t* data, size_t size) {
  DecodedPicture picture;
  std::string reason;
  const bool ok = DecodePng(data, size, picture, reason);
  CheckPicture(ok, picture, reason);
}

void WriteArchive(const uint8_t* data, size_t size) {
  const int fd = open("resource.dat", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Broken("cannot write resource.dat", "");
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) Broken("cannot write resource.dat", "");
    data += put;
    size -= size_t(put);
  }
  close(fd);
}

}  // namespace

int FuzzDecodePng(const uint8_t* data, size_t size) {
  DecodeAndCheck(data, size);
  std::vector<uint8_t> mended(data, data + size);
  if (MendChunkCrcs(mended) && std::memcmp(mended.data(), data, size) != 0) {
    DecodeAndCheck(mended.data(), mended.size());
  }
  return 0;
}

std::string FuzzArchiveSetUp() {
  g_startDir = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "zumbo-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Broken("cannot make a temporary folder", pattern);
  g_workDir = pattern;
  // The lookup works relative to the working directory, as the game does;
  // the folder holds nothing but the archive, so no plain file can answer.
  std::filesystem::current_path(g_workDir);
  SetArchiveExtension("dat");
  return g_workDir.string();
}

int FuzzArchiveLookup(const uint8_t* data, size_t size) {
  WriteArchive(data, size);
  std::string reason;
  DecodedPicture picture;
  CheckPicture(LoadPictureFile("resource\\title.png", picture, reason), picture, reason);

  std::vector<uint8_t> bytes;
  reason.clear();
  CheckRead(ReadGameFile("resource\\missing.png", bytes, reason), bytes, reason);
  reason.clear();
  CheckRead(ReadGameFile("resource/sub/deep/title.png", bytes, reason), bytes, reason);
  return 0;
}

void FuzzArchiveTearDown() {
  if (g_workDir.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path(g_startDir, ignored);
  std::filesystem::remove_all(g_workDir, ignored);
  g_workDir.clear();
}
