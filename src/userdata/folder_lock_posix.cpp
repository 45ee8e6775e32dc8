// SPDX-License-Identifier: MIT
#include "userdata/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FolderLock::FolderLock(const std::string& dir) {
  // No FIFO or link put in its place can hold the save up or lead elsewhere.
  const int fd = open((dir + "/lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  held_ = fd;
}

FolderLock::~FolderLock() {
  // Closing the file lets go of the lock.
  if (held_ >= 0) close(static_cast<int>(held_));
}
