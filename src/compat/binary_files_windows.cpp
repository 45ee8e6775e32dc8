// SPDX-License-Identifier: MIT
// Every file the programs open, and their standard streams, in binary mode:
// Windows' C library would otherwise turn "\n" into "\r\n" on the way out and
// stop reading at a 0x1A byte on the way in, and the replay tool's output
// would differ from the Linux tool's. Linked into each executable, so it runs
// before main.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct BinaryFiles {
  BinaryFiles() {
    _fmode = _O_BINARY;
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
} binaryFiles;

}  // namespace
