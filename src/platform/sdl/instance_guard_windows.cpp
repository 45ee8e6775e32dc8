// SPDX-License-Identifier: MIT
// Implements: one running copy per logged-in user, through a named mutex in
// the session's namespace ("Local\"), which the system drops when the
// process ends however it ends. A second copy sets a named event the first
// one looks at every frame, and lets it take the foreground (which Windows
// grants only to the program the player just started).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_state.h"

namespace {

HANDLE guard = nullptr;
HANDLE asked = nullptr;

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  return wide;
}

}  // namespace

bool AcquireInstanceGuard(const std::string& name, const std::string& display) {
  if (guard) return true;
  const std::string id = "Local\\" + name + "-" + display;
  asked = CreateEventW(nullptr, FALSE, FALSE, Wide(id + "-show").c_str());
  HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(id).c_str());
  if (!mutex) {
    std::fprintf(stderr, "zumbo: cannot tell whether another copy runs (error %lu); starting anyway\n",
                 GetLastError());
    return true;
  }
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    guard = mutex;
    return true;
  }
  CloseHandle(mutex);
  AllowSetForegroundWindow(ASFW_ANY);
  if (asked) SetEvent(asked);
  ReleaseInstanceGuard();
  return false;
}

bool InstanceGuardAsked() { return asked && guard && WaitForSingleObject(asked, 0) == WAIT_OBJECT_0; }

void ReleaseInstanceGuard() {
  if (guard) {
    ReleaseMutex(guard);
    CloseHandle(guard);
  }
  if (asked) CloseHandle(asked);
  guard = asked = nullptr;
}
