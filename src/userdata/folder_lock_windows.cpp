// SPDX-License-Identifier: MIT
// The folder's hold on Windows: an exclusive lock on the whole "lock" file,
// which the system lets go of when the handle closes or the process ends.
#include "userdata/folder_lock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

FolderLock::FolderLock(const std::string& dir) {
  const std::string path = dir + "\\lock";
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a file on disk can hold the save up: no device or pipe in its place.
  if (file == INVALID_HANDLE_VALUE) return;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(file);
    return;
  }
  held_ = reinterpret_cast<intptr_t>(file);
}

FolderLock::~FolderLock() {
  // Closing the handle lets go of the lock.
  if (held_ != -1) CloseHandle(reinterpret_cast<HANDLE>(held_));
}
