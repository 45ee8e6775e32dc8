// SPDX-License-Identifier: MIT
// Preloaded into the real game by the end-to-end tests to make the system
// refuse what it rarely refuses on a test machine.
//
// Environment:
//   ZUMBO_FAIL_BIND=N        binding the game's one-copy name (an abstract
//                            Unix socket name starting with "zumbo") fails
//                            with errno N
//   ZUMBO_FAIL_FULLSCREEN=N  the first N full screen switches fail, changing
//                            nothing, as a window system may refuse one
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

static int Setting(const char* name) {
  const char* value = getenv(name);
  return value ? atoi(value) : 0;
}

int bind(int fd, const struct sockaddr* addr, socklen_t length) {
  static int (*real)(int, const struct sockaddr*, socklen_t);
  if (!real) real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "bind");
  const struct sockaddr_un* unix_addr = (const struct sockaddr_un*)addr;
  const int error = Setting("ZUMBO_FAIL_BIND");
  if (error != 0 && addr->sa_family == AF_UNIX && length > sizeof(sa_family_t) + 6 &&
      unix_addr->sun_path[0] == '\0' && strncmp(unix_addr->sun_path + 1, "zumbo", 5) == 0) {
    errno = error;
    return -1;
  }
  return real(fd, addr, length);
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
  static int (*real)(SDL_Window*, Uint32);
  static int failed;
  if (!real) real = (int (*)(SDL_Window*, Uint32))dlsym(RTLD_NEXT, "SDL_SetWindowFullscreen");
  if (failed < Setting("ZUMBO_FAIL_FULLSCREEN")) {
    ++failed;
    return SDL_SetError("the window system refused (a test's fault)");
  }
  return real(window, flags);
}
