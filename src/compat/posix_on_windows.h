// SPDX-License-Identifier: MIT
// Windows' C library (mingw-w64's) has most of POSIX's file calls, but not
// these flags and calls. Included ahead of every source of the Windows build,
// so the desktop's portable file code compiles there unchanged; what needs
// Windows' own means (the player's files, the lock, the one-copy guard) has
// files of its own (*_windows.cpp). Every executable has
// binary_files_windows.cpp, so no file or stream translates line ends.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Nothing the game opens is inherited (it starts no programs); no name is a
// FIFO to wait on or a terminal to become.
#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOCTTY 0
// A folder cannot be opened as a file here: a sync of one fails, and its
// callers take that as "nothing to sync".
#define O_DIRECTORY 0

#define fsync _commit
// The C library sees no links here: a name is what it leads to.
#define lstat stat
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif

#ifdef __cplusplus
#include <climits>
#include <cstdlib>

// Links are not followed (there are none to follow): the absolute path.
inline char* realpath(const char* path, char* resolved) { return _fullpath(resolved, path, PATH_MAX); }

inline ssize_t pwrite(int fd, const void* data, size_t size, off64_t offset) {
  const off64_t was = _lseeki64(fd, 0, SEEK_CUR);
  if (was < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  const int wrote = _write(fd, data, static_cast<unsigned>(size));
  _lseeki64(fd, was, SEEK_SET);
  return wrote;
}
#endif
