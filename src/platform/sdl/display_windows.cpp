// SPDX-License-Identifier: MIT
// Implements: Windows' one window system, as the window's set-up asks about
// it (sdl_state.h), and a failed start told in a message box: a game started
// from the Start menu has no console to read.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/sdl/sdl_state.h"

// The frame is drawn by our own rasteriser; all that is left is a copy to the
// window, which GDI does well everywhere (a remote desktop, a virtual machine,
// Wine), at the same pixels as the Linux game's software path.
bool WorthAGpuRenderer() { return false; }

bool ShowsWindows(const char* driver) { return std::strcmp(driver, "windows") == 0; }

std::string NoDisplayReason() { return "the window system could not be reached"; }

// One desktop per logged-in user: the one-copy guard's name is per session.
std::string DisplayIdentity(const char*) { return "desktop"; }

void ShowStartFailure(const std::string& reason) {
  const std::string text = "Zumbo could not start:\n\n" + reason;
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  MessageBoxW(nullptr, wide.c_str(), L"Zumbo(\u7b11)", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
