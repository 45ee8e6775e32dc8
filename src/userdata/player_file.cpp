// SPDX-License-Identifier: MIT
#include "userdata/player_file.h"

#include "userdata/folder_lock.h"
#include "userdata/user_files.h"

// The folder is made before the lock is taken, since FolderLock needs it to exist; the lock lasts
// until the write returns.
bool KeepPlayerFile(const std::string& path, const std::string& content, std::string& reason) {
  const std::string dir = path.substr(0, path.rfind('/'));
  if (!MakeUserDataDir(dir, reason)) return false;
  FolderLock hold(dir);
  return WriteFileAtomically(path, content, reason);
}
