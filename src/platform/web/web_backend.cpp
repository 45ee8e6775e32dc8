// SPDX-License-Identifier: MIT
// The browser build's backend, compiled with emscripten.
//
// Implements:
//   - the scripted mode under node (the replay tool's web build): pictures
//     and data files read from the working directory through node's file
//     system, a picture's size taken from its PNG header, no canvas
//   - the file lookup's rule for game paths ('\' or '/' between folders;
//     absolute paths and ".", ".." or empty parts refused), plain folders only
// Does not implement:
//   - archives standing in for folders (the web build ships plain folders)
//   - decoding pixels: nothing is drawn in the scripted mode, so a picture is
//     checked as far as its header and no further
//   - the live mode (a window in the page), sound, shots of frames
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/input_caps.h"
#include "platform/platform_state.h"
#include "platform/resource_paths.h"

struct BackendImage {
  int width = 0, height = 0;
};

namespace {

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>& bytes, std::string& reason) {
  SplitPath path;
  return SplitGamePath(gamePath, path, reason) && ReadPlainFile(path.plain, bytes, reason);
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The size from a PNG file's header: the signature, then IHDR first.
bool PngSize(const std::vector<uint8_t>& bytes, int& width, int& height, std::string& reason) {
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.empty()) {
    reason = "empty file";
    return false;
  }
  if (bytes.size() < 33 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0 || BigEndian32(&bytes[8]) != 13 ||
      std::memcmp(&bytes[12], "IHDR", 4) != 0) {
    reason = "not a readable PNG";
    return false;
  }
  const uint32_t w = BigEndian32(&bytes[16]), h = BigEndian32(&bytes[20]);
  if (w == 0 || h == 0 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE) {
    reason = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " is outside 1.." +
             std::to_string(PICTURE_MAX_SIDE);
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

bool BackendInit() {
  if (Plat.mode == PlatMode::Scripted) return true;
  SetPlatError("this build runs only the scripted mode");
  return false;
}

void BackendShutdown() {}
void BackendPresent() {}
int BackendMessages() { return Plat.closed ? -1 : 0; }
int BackendReadPad(int) { return 0; }
uint32_t BackendTakeExtraKeys() { return 0; }
bool BackendTakeClick(int*, int*) { return false; }
void BackendSetControls(const std::vector<PlatBinding>&, const std::vector<PlatBinding>&) {}
void BackendTakeRawPress(int*, int*) {}
void BackendShowAndWait(int) {}
bool BackendCapture(std::vector<uint32_t>&) { return false; }

bool BackendWriteShot(int64_t frame, const std::string&) {
  std::fprintf(stderr, "zumbo: frame %lld not shot: this build draws no pixels\n", static_cast<long long>(frame));
  return false;
}

std::shared_ptr<BackendImage> BackendLoadImage(const char* path, int* width, int* height, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(path, bytes, reason)) return nullptr;
  auto image = std::make_shared<BackendImage>();
  if (!PngSize(bytes, image->width, image->height, reason)) {
    reason = std::string(path) + ": " + reason;
    return nullptr;
  }
  *width = image->width;
  *height = image->height;
  return image;
}

ResourcePlace BackendFindGameFolder(const char*) { return ResourcePlace{}; }
void BackendFilterChanged() {}
void BackendSetArchiveExtension(const char*) {}
bool BackendTextSize(const std::string&, int*, int*) { return false; }

bool PlatOpenAudio(PlatAudioFill, void*) { return false; }
bool PlatAudioOpen() { return false; }
void PlatLockAudio() {}
void PlatUnlockAudio() {}
void PlatWakeAudio() {}
void PlatSetSoundPaused(bool) {}
void PlatCloseAudio() {}

bool PlatReadGameFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  return ReadGameFile(path, bytes, reason);
}
