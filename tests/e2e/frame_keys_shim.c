// SPDX-License-Identifier: MIT
// Preloaded into the real game by the sound test: plays a replay script's pad
// words in a real window, frame-exactly, and tells when each frame ended.
//
// The game paces every frame with one absolute clock_nanosleep on
// CLOCK_MONOTONIC from its main thread, right after the frame's present. When
// frame n's wait returns, the keys of script entry n + 1 are pushed as SDL key
// events (the game's key table sees them as they enter the queue), so the pad
// read of frame n + 1 sees exactly that word, however busy the machine is.
// The first time() the game itself asks for returns 0: the run's seed word is
// then 0, as with `zumbo-replay --seed 0`.
//
// Environment:
//   ZUMBO_KEYS_SCRIPT  the replay script (HEX, HEX*COUNT, comments, blanks)
//   ZUMBO_FRAMES_OUT   written line by line: "frame <n> <CLOCK_MONOTONIC ns>"
//                      at the entry of frame n's wait
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MAX_FRAMES = 1 << 16 };

static uint8_t pads[MAX_FRAMES];
static long frames;        // script entries read
static long waits;         // frame waits seen
static uint8_t held;       // pad word the pushed keys hold now
static pthread_t mainThread;
static FILE* out;
static int seedGiven;
static uintptr_t gameBase;

static const SDL_Scancode KEYS[8] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,
                                     SDL_SCANCODE_Z,    SDL_SCANCODE_X,    SDL_SCANCODE_C,     SDL_SCANCODE_A};

static int FirstObject(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  *(uintptr_t*)data = info->dlpi_addr;
  return 1;  // the first one listed is the program itself
}

__attribute__((constructor)) static void Start(void) {
  mainThread = pthread_self();
  dl_iterate_phdr(FirstObject, &gameBase);
  const char* path = getenv("ZUMBO_KEYS_SCRIPT");
  FILE* in = path ? fopen(path, "r") : NULL;
  char line[256];
  while (in && fgets(line, sizeof line, in)) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '#' || *p == '\n' || *p == '\r' || *p == 0) continue;
    unsigned word = 0;
    long count = 1;
    if (sscanf(p, "%x*%ld", &word, &count) < 1) continue;
    for (long i = 0; i < count && frames < MAX_FRAMES; ++i) pads[frames++] = (uint8_t)word;
  }
  if (in) fclose(in);
  const char* log = getenv("ZUMBO_FRAMES_OUT");
  if (log) {
    out = fopen(log, "w");
    if (out) setvbuf(out, NULL, _IOLBF, 0);
  }
}

time_t time(time_t* t) {
  static time_t (*real)(time_t*);
  if (!real) real = (time_t(*)(time_t*))dlsym(RTLD_NEXT, "time");
  Dl_info info;
  if (!seedGiven && dladdr(__builtin_return_address(0), &info) && (uintptr_t)info.dli_fbase == gameBase) {
    seedGiven = 1;
    if (t) *t = 0;
    return 0;
  }
  return real(t);
}

static void Hold(uint8_t word) {
  static int (*push)(SDL_Event*);
  if (!push) push = (int (*)(SDL_Event*))dlsym(RTLD_DEFAULT, "SDL_PushEvent");
  if (!push) return;
  for (int bit = 0; bit < 8; ++bit) {
    const int was = (held >> bit) & 1, now = (word >> bit) & 1;
    if (was == now) continue;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = now ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = now ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = KEYS[bit];
    push(&event);
  }
  held = word;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain) {
  static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
  static int interrupted;  // the pacer calls again for the same frame after EINTR
  if (!real) real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
  const int frameWait = clock == CLOCK_MONOTONIC && (flags & TIMER_ABSTIME) && pthread_equal(pthread_self(), mainThread);
  if (frameWait && !interrupted && out) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "frame %ld %lld\n", waits, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  }
  const int result = real(clock, flags, request, remain);
  if (frameWait) {
    interrupted = result == EINTR;
    if (!interrupted) {
      ++waits;
      Hold(waits < frames ? pads[waits] : 0);
    }
  }
  return result;
}
