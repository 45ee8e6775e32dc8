// SPDX-License-Identifier: MIT
#include "userdata/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FolderLock::FolderLock(const std::string& dir) {
  // No FIFO or link put in its place can hold the save up or lead elsewhere.
  fd_ = open((dir + "/lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd_ < 0) return;
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd_);
    fd_ = -1;
    return;
  }
  while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  // Closing the file lets go of the lock.
  if (fd_ >= 0) close(fd_);
}
