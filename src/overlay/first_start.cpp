// SPDX-License-Identifier: MIT
#include "overlay/first_start.h"

#include <cstdio>

#include "userdata/file_writer.h"
#include "userdata/player_file.h"
#include "userdata/user_files.h"

namespace {

std::string MarkerPath(const std::string& dir) { return dir + "/welcomed"; }

}  // namespace

bool PlayerIsNew(const std::string& dir) {
  if (dir.empty()) return false;
  std::string text, reason;
  // Only a Missing status makes the player new; a marker that is there, or one that fails to read
  // for any other reason, counts as welcomed, so How to play does not open again.
  return ReadSmallFile(MarkerPath(dir), 4096, text, reason) == ReadStatus::Missing;
}

void MarkPlayerWelcomed(const std::string& dir) {
  if (dir.empty()) return;
  PostFileWrite(
      [dir] {
        std::string reason;
        if (KeepPlayerFile(MarkerPath(dir), "how to play shown\n", reason)) return;
        std::fprintf(stderr, "zumbo: cannot keep %s: %s\n", MarkerPath(dir).c_str(), reason.c_str());
      },
      "welcomed " + dir);
}
