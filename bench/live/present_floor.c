// SPDX-License-Identifier: MIT
/* The least a 60 Hz animation in an SDL window costs on this machine: a
 * window that pumps its events once a frame, changes one rectangle the size
 * of the title's rocking entry and presents it through SDL's window surface,
 * paced by absolute sleeps as the game is. "present_floor pump" presents
 * nothing (the wake-ups and the pump alone). The title comparison runs it
 * beside the games, so the figure every animated title pays for being shown
 * is in the same table.
 */
#include <SDL.h>
#include <errno.h>
#include <string.h>
#include <time.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
  const int present = !(argc > 1 && strcmp(argv[1], "pump") == 0);
  /* The game's software path: no OpenGL behind the window surface. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("present floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
  if (!surface) return 1;
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 255, 255, 255));
  SDL_UpdateWindowSurface(window);
  const long long base = now_ns();
  int running = 1;
  for (long long frame = 1; running; ++frame) {
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      if (event.type == SDL_QUIT) running = 0;
    if (present) {
      /* About the box the rocking entry damages. */
      SDL_Rect box = {280, 290, 248, 130};
      SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 255, frame & 0xFF, 255));
      SDL_UpdateWindowSurfaceRects(window, &box, 1);
    }
    const long long deadline = base + frame * 1000000000LL / 60;
    struct timespec ts = {deadline / 1000000000LL, deadline % 1000000000LL};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) == EINTR) {
    }
  }
  SDL_Quit();
  return 0;
}
