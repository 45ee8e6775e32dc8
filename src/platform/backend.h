// SPDX-License-Identifier: MIT
// The fixed list of functions every backend implements (sdl/: SDL2 and the
// libraries beside it; web/: the browser's APIs through emscripten). The
// core — platform.cpp, draw.cpp, pictures.cpp, scripted.cpp, damage.cpp,
// frame_pacer.cpp, clock.cpp — calls nothing else of a backend, and a backend
// reaches the game's state only through PlatformState and the picture table.
// Besides these, each backend implements the sound calls of platform.h
// (PlatOpenAudio to PlatCloseAudio) and PlatReadGameFile itself.
// Platform-internal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/resource_paths.h"

// A decoded picture in the backend's own form (a texture, a canvas image).
struct BackendImage;

// Set-up for Plat.mode (live, offscreen, or scripted: scripted needs no more
// than shots ask for). false after SetPlatError; PlatShutdown follows.
bool BackendInit();
// Undoes whatever BackendInit got done; pictures are released before it.
void BackendShutdown();

// Live mode: shows Plat.frame, then returns at the next frame's time.
void BackendPresent();
// Live and offscreen modes: takes the window system's news (close, focus,
// minimise); while the game is in the background it returns only when the
// game may go on. -1 once closed, else 0.
int BackendMessages();
// Live and offscreen modes: the pad and keyboard as PlatReadPad describes.
int BackendReadPad(int selector);
// Live and offscreen modes: PLAT_KEY_* pressed since the last call (without
// PLAT_KEY_AWAY, which the core adds).
uint32_t BackendTakeExtraKeys();
// The player's controls, as PlatSetControls describes (live and offscreen modes).
void BackendSetControls(const std::vector<PlatBinding>& keys, const std::vector<PlatBinding>& buttons);
// Live and offscreen modes: as PlatTakeRawPress.
void BackendTakeRawPress(int* key, int* button);
// Live mode: the last click of the main button since the last call, in
// back-buffer pixels; false when none.
bool BackendTakeClick(int* x, int* y);
// Live mode: shows Plat.frame, then waits up to timeoutMs for news from the
// window system and takes it; the frame pacing starts again from now.
void BackendShowAndWait(int timeoutMs);

// Rasterises Plat.frame and reads back the 800 x 600 0xAARRGGBB pixels;
// false without a renderer.
bool BackendCapture(std::vector<uint32_t>& pixels);
// Scripted mode with shots: writes Plat.frame (frame number frame) as a PNG
// file at path; false, said on stderr, when it could not.
bool BackendWriteShot(int64_t frame, const std::string& path);

// Reads and decodes a picture file the game names; null + reason on failure.
std::shared_ptr<BackendImage> BackendLoadImage(const char* path, int* width, int* height, std::string& reason);
// Where the file lookup looks for a game path's first folder, and the place
// that holds it (resource_paths.h); nothing tried where the backend has no
// such places.
ResourcePlace BackendFindGameFolder(const char* gamePath);
// Plat.filterMode changed: loaded pictures follow it.
void BackendFilterChanged();
// The archive extension of the file lookup ("" turns archives off).
void BackendSetArchiveExtension(const char* ext);
// The pixel size of a string in the default font; false when nothing is drawn.
bool BackendTextSize(const std::string& utf8, int* width, int* height);
