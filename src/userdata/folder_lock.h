// SPDX-License-Identifier: MIT
// One save at a time in the player's folder, whichever copy of the game (or
// tab of the page) makes it: a save reads the files it merges with, writes
// them and lets go, all while it holds the folder. On the desktop the hold is
// a flock on the folder's "lock" file; in a page it brings the files other
// tabs kept in the browser's storage into the page's folder first and puts
// its own back in the end. On Windows it is LockFileEx on the same file.
#pragma once

#include <cstdint>
#include <string>

class FolderLock {
 public:
  // Waits for the folder (which must exist); a lock file that cannot be made
  // leaves the save unguarded rather than not made.
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  intptr_t held_ = -1;  // the lock file's descriptor, or handle on Windows
};
