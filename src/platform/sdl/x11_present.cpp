// SPDX-License-Identifier: MIT
// Implements: the shared image (MIT-SHM) of an X11 window, presents of one
// rectangle without a round trip, and a look for news on the connection.
// Does not: scale (a window of another size goes through SDL), or wait for
// the server to finish reading: a present that the server reads late shows
// newer pixels in places the next present sends anyway.
#include "platform/sdl/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

struct SharedImage {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
};
SharedImage shared;

bool attachRefused = false;
int NoteAttachRefused(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

}  // namespace

bool SharedPresentOpen(SDL_Window* window, int width, int height, SharedPixels& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!XShmQueryExtension(display)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  const Visual* visual = attributes.visual;
  if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF) {
    return false;
  }
  shared.display = display;
  shared.window = info.info.x11.window;
  shared.segment.shmid = -1;
  shared.image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &shared.segment, width, height);
  if (!shared.image || shared.image->bits_per_pixel != 32) {
    SharedPresentClose();
    return false;
  }
  shared.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shared.image->bytes_per_line) * height,
                                IPC_CREAT | 0600);
  if (shared.segment.shmid < 0) {
    SharedPresentClose();
    return false;
  }
  void* memory = shmat(shared.segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    SharedPresentClose();
    return false;
  }
  shared.segment.shmaddr = shared.image->data = static_cast<char*>(memory);
  shared.segment.readOnly = False;
  // A server on another machine refuses the attach with an error, which
  // arrives only after a round trip; the error handler is ours meanwhile.
  XSync(display, False);
  attachRefused = false;
  auto* const previous = XSetErrorHandler(NoteAttachRefused);
  const bool sent = XShmAttach(display, &shared.segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  // Both sides hold it now (or the server never will): marked for removal,
  // the kernel frees it when both have let go, however the game ends.
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);
  if (!sent || attachRefused) {
    SharedPresentClose();
    return false;
  }
  shared.attached = true;
  shared.gc = XCreateGC(display, shared.window, 0, nullptr);
  out.pixels = memory;
  out.pitch = shared.image->bytes_per_line;
  out.format = SDL_PIXELFORMAT_RGB888;
  return true;
}

void SharedPresent(const PixelRect& area) {
  if (!shared.attached || area.Empty()) return;
  XShmPutImage(shared.display, shared.window, shared.gc, shared.image, area.x, area.y, area.x, area.y,
               static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), False);
  XFlush(shared.display);
}

bool SharedPresentHasNews() {
  if (!shared.attached) return true;
  // After reading, not only already: a flush may have read events from the
  // connection into the library's own queue, where a look at the socket
  // would no longer find them. One read that finds nothing, no flush.
  return XEventsQueued(shared.display, QueuedAfterReading) > 0;
}

void SharedPresentClose() {
  if (shared.attached) {
    XShmDetach(shared.display, &shared.segment);
    XSync(shared.display, False);
  }
  if (shared.gc) XFreeGC(shared.display, shared.gc);
  if (shared.image) {
    shared.image->data = nullptr;  // not Xlib's to free
    XDestroyImage(shared.image);
  }
  if (shared.segment.shmaddr) shmdt(shared.segment.shmaddr);
  shared = SharedImage{};
}
