// SPDX-License-Identifier: MIT
// Implements: the window systems of a Linux desktop (X11, Wayland), as the
// window's set-up asks about them (sdl_state.h).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_state.h"

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// A real GPU exposes a render node; without one, SDL's OpenGL path runs in a
// software rasteriser costing far more CPU and memory than SDL's own
// software renderer.
bool WorthAGpuRenderer() { return access("/dev/dri/renderD128", R_OK | W_OK) == 0; }

bool ShowsWindows(const char* driver) {
  return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0;
}

std::string NoDisplayReason() {
  const std::string x11 = EnvOrEmpty("DISPLAY"), wayland = EnvOrEmpty("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display to open the window on (DISPLAY is not set)";
  if (!x11.empty()) return "no display server answers at DISPLAY=" + x11;
  return "no Wayland display answers at WAYLAND_DISPLAY=" + wayland;
}

// ":0" and ":0.0" are the same X display; a Wayland display is a socket in
// the user's runtime folder.
std::string DisplayIdentity(const char* driver) {
  if (std::strcmp(driver, "wayland") == 0) {
    std::string name = EnvOrEmpty("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    return "wayland:" + (name[0] == '/' ? name : EnvOrEmpty("XDG_RUNTIME_DIR") + "/" + name);
  }
  std::string display = EnvOrEmpty("DISPLAY");
  const size_t colon = display.rfind(':');
  const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) display.erase(dot);
  return "x11:" + display;
}

// Started from a desktop's menu, stderr goes to the session's log; that is
// where the desktop's players look.
void ShowStartFailure(const std::string&) {}
