// SPDX-License-Identifier: MIT
#include "controls/controls_file.h"

#include <cstdio>

#include "userdata/file_writer.h"
#include "userdata/player_file.h"
#include "userdata/user_files.h"

// An empty dir gives an empty path, which LoadControls reads as the defaults and SaveControls as
// no folder.
std::string ControlsPath(const std::string& dir) { return dir.empty() ? std::string() : dir + "/controls"; }

Controls LoadControls(const std::string& path) {
  Controls controls = DefaultControls();
  if (path.empty()) return controls;
  std::string text, reason;
  // The file is read with a cap of 4096 bytes.
  const ReadStatus status = ReadSmallFile(path, 4096, text, reason);
  if (status == ReadStatus::Missing) return controls;
  // On a read or parse failure the defaults stay, because a failed ParseControls leaves controls
  // unchanged, and one line on stderr says why.
  if (status != ReadStatus::Ok || !ParseControls(text, controls, reason))
    std::fprintf(stderr, "zumbo: %s: %s; controls at their defaults\n", path.c_str(), reason.c_str());
  return controls;
}

bool WriteControls(const std::string& path, const Controls& controls, std::string& reason) {
  return KeepPlayerFile(path, FormatControls(controls), reason);
}

void SaveControls(const std::string& path, const Controls& controls) {
  if (path.empty()) {
    std::fprintf(stderr, "zumbo: no user data folder (neither XDG_DATA_HOME nor HOME); controls not kept\n");
    return;
  }
  PostFileWrite(
      [path, controls] {
        std::string reason;
        if (!WriteControls(path, controls, reason))
          std::fprintf(stderr, "zumbo: cannot keep the controls in %s: %s\n", path.c_str(), reason.c_str());
      },
      "controls " + path);
}
