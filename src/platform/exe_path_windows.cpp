// SPDX-License-Identifier: MIT
// Implements: the executable's path as Windows knows it, in UTF-8 (the
// game's files are opened with UTF-8 names: the program's manifest asks
// Windows for that code page).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/resource_paths.h"

std::string ExecutableRealPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}
