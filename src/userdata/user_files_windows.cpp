// SPDX-License-Identifier: MIT
// The player's files on Windows: in the roaming application-data folder,
// written beside and then moved over in one step, read only when they are
// plain files on disk. Paths are UTF-8 here and wide at the system's door.
#include "userdata/user_files.h"

#include "userdata/leftover_names.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

// The system's own words for an error, on one line.
std::string SystemWords(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = text ? Narrow(text) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) said.pop_back();
  return said;
}

std::string Why(const std::string& what, DWORD error) { return what + ": " + SystemWords(error); }

bool IsDir(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Six letters for a temporary name, as mkostemp would choose them.
std::string TempLetters() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 pick{std::random_device{}() ^ static_cast<unsigned>(GetCurrentProcessId())};
  std::string out;
  for (int i = 0; i < 6; ++i) out += letters[pick() % (sizeof letters - 1)];
  return out;
}

bool WriteAll(HANDLE file, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(file, content.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace

// %APPDATA%\Zumbo: the roaming folder, so a player's records follow them
// between the machines of a domain.
std::string UserDataDir() {
  wchar_t* folder = nullptr;
  std::string dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder))) {
    dir = Narrow(folder) + "\\Zumbo";
  }
  CoTaskMemFree(folder);
  return dir;
}

bool MakeUserDataDir(const std::string& dir, std::string& reason) {
  if (dir.empty()) {
    reason = "no folder for the player's files (Windows names no application-data folder)";
    return false;
  }
  if (IsDir(dir)) return true;
  // Each missing folder from the drive down; "C:" and "\\server\share"
  // themselves are never made.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && !IsSeparator(dir[at])) continue;
    const std::string part = dir.substr(0, at);
    if (part.back() == ':' || IsDir(part)) continue;
    if (!CreateDirectoryW(Wide(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      const DWORD error = GetLastError();
      if (part.size() > 2 && IsSeparator(part[0]) && IsSeparator(part[1])) continue;  // the share's own parts
      reason = Why("cannot create " + part, error);
      return false;
    }
  }
  if (!IsDir(dir)) {
    reason = dir + " is not a folder";
    return false;
  }
  return true;
}

// The new content is written to a file beside the old and flushed to disk,
// then moved over the old one in one step, the move itself written through
// before it returns: killed at any instant, path has its old or new content.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& reason) {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temp;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = path + PARTIAL_SUFFIX + TempLetters();
    file = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    reason = Why("cannot write beside " + path, GetLastError());
    return false;
  }
  const bool written = WriteAll(file, content) && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!written) {
    reason = Why("cannot write " + temp, error);
    DeleteFileW(Wide(temp).c_str());
    return false;
  }
  if (!MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = Why("cannot replace " + path, GetLastError());
    DeleteFileW(Wide(temp).c_str());
    return false;
  }
  return true;
}

ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& content, std::string& reason) {
  content.clear();
  // Shared for reading, writing and deleting: a copy saving at the same time
  // is never refused by this read, nor this read by it.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      reason = "No such file or directory";
      return ReadStatus::Missing;
    }
    reason = IsDir(path) ? "not a regular file (a folder)" : SystemWords(error);
    return ReadStatus::Failed;
  }
  // A pipe or a device under the name is refused before it is read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    reason = "not a regular file (a device)";
    return ReadStatus::Failed;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return ReadStatus::TooLarge;
  }
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      reason = SystemWords(GetLastError());
      CloseHandle(file);
      content.clear();
      return ReadStatus::Failed;
    }
    if (got == 0) break;
    if (content.size() + got > maxBytes) {
      reason = "larger than " + std::to_string(maxBytes) + " bytes";
      CloseHandle(file);
      content.clear();
      return ReadStatus::TooLarge;
    }
    content.append(buffer, got);
  }
  CloseHandle(file);
  return ReadStatus::Ok;
}

int RemoveLeftoverFiles(const std::string& folder) {
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::string name = Narrow(found.cFileName);
    if (IsLeftoverName(name) && DeleteFileW(Wide(folder + "\\" + name).c_str())) ++removed;
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return removed;
}

bool MoveFileOver(const std::string& temp, const std::string& path) {
  if (MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
  }
  return false;
}
