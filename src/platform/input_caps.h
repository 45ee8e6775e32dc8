// SPDX-License-Identifier: MIT
// The bounds on what any file or argument from outside can make the game or
// its tools do. Every cap on outside input lives here, so that the worst
// case of each is read in one place. Past a cap the input is refused with a
// message and treated as missing.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest side of a picture; checked from the header, before any pixel memory.
constexpr int PICTURE_MAX_SIDE = 8192;

// Largest picture file or archive member we read; larger ones are refused unread.
constexpr size_t PICTURE_MAX_FILE_BYTES = size_t{64} << 20;

// Pixels held for all pictures at once: decoded ones, and the copies made
// from them when they are drawn opaque at part strength or turned. At four
// bytes a pixel this is 64 MiB: twenty times what the game's own pictures
// need, and a quarter of a picture of the largest sides. A picture that
// would pass it is refused before its pixels exist.
constexpr int64_t PICTURE_PIXEL_BUDGET = int64_t{16} << 20;

// Members an archive may list. Opening an archive walks its whole directory,
// so the cost of a load grows with this count, not with what the game reads;
// the game's own archive holds a handful.
constexpr uint64_t ARCHIVE_MAX_MEMBERS = 1024;

// Largest script the replay tool reads (its every line may become an entry:
// 8 Mi one-frame lines, or any number of frames as runs).
constexpr size_t SCRIPT_MAX_BYTES = size_t{16} << 20;

// Longest sound file we accept, in samples (ten seconds at 48 kHz): far beyond
// any cue, and checked from the header before any sample memory.
constexpr size_t SOUND_MAX_SAMPLES = size_t{48000} * 10;
