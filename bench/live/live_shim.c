// SPDX-License-Identifier: MIT
// Preloaded into a live run of the game to time it from the outside: the
// game itself keeps no clock of its own and writes no files.
//
// Wraps the present (SDL_RenderPresent, SDL_UpdateWindowSurface,
// SDL_UpdateWindowSurfaceRects, and XShmPutImage, by which the game presents
// its shared image on X11) and the frame wait (an absolute
// clock_nanosleep on CLOCK_MONOTONIC from the presenting thread). Records
// stay in memory while the game runs, so the measurement costs no I/O per
// frame, and are written once when the process exits.
//
// Environment:
//   ZUMBO_LIVE_OUT    file the records go to (nothing is recorded without it)
//   ZUMBO_LIVE_PROBE  up to 4 regions "x,y,w,h;x,y,w,h" of the window whose
//                     pixels are hashed at each present, so a script can tell
//                     which present first showed an input's effect
//   ZUMBO_LIVE_CALLS  when set, the thread CPU spent inside each wrapped
//                     drawing and event call is summed (costs two clock
//                     reads per call, so the frame figures come from runs
//                     without it)
//
// Output lines (times in ns of CLOCK_MONOTONIC, CPU in ns of
// CLOCK_PROCESS_CPUTIME_ID):
//   loaded <t>
//   present <t_enter> <t_exit> <cpu_enter> <probe_cpu> <hash>...
//   wait <t_enter> <t_exit> <cpu_enter> <cpu_exit> <deadline>
//   call <name> <count> <thread_cpu>
#define _GNU_SOURCE
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MAX_PROBES = 4, MAX_RECORDS = 1 << 16 };

typedef struct {
  int64_t enter, exit, cpuEnter, probeCpu;
  uint64_t hash[MAX_PROBES];
} PresentRecord;

typedef struct {
  int64_t enter, exit, cpuEnter, cpuExit, deadline;
} WaitRecord;

static const char* outPath;
static int64_t loadedNs;
static SDL_Rect probes[MAX_PROBES];
static int probeCount;
static uint32_t* probePixels;
// Allocated lazily by the kernel: only the pages of records actually written
// count towards the game's resident memory.
static PresentRecord* presents;
static WaitRecord* waits;
static int presentCount, waitCount;
static int callTiming;
static pthread_t presenter;
static int presenterKnown;

static int64_t ReadClock(clockid_t id) {
  struct timespec ts;
  clock_gettime(id, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static int64_t Now(void) { return ReadClock(CLOCK_MONOTONIC); }
static int64_t ProcessCpu(void) { return ReadClock(CLOCK_PROCESS_CPUTIME_ID); }
static int64_t ThreadCpu(void) { return ReadClock(CLOCK_THREAD_CPUTIME_ID); }

// Stores the next definition of NAME into the function pointer at SLOT
// (through memcpy: ISO C has no cast from object to function pointer).
static void BindReal(void* slot, const char* name) {
  void* fn = dlsym(RTLD_NEXT, name);
  if (!fn) {
    fprintf(stderr, "live_shim: no %s to wrap\n", name);
    abort();
  }
  memcpy(slot, &fn, sizeof fn);
}

static uint64_t Fnv1a(uint64_t h, const void* data, size_t size) {
  const unsigned char* p = data;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

__attribute__((constructor)) static void ShimLoad(void) {
  loadedNs = Now();
  outPath = getenv("ZUMBO_LIVE_OUT");
  if (!outPath) return;
  presents = calloc(MAX_RECORDS, sizeof *presents);
  waits = calloc(MAX_RECORDS, sizeof *waits);
  const char* probeText = getenv("ZUMBO_LIVE_PROBE");
  int largest = 0;
  while (probeText && *probeText && probeCount < MAX_PROBES) {
    SDL_Rect r;
    int used = 0;
    if (sscanf(probeText, "%d,%d,%d,%d%n", &r.x, &r.y, &r.w, &r.h, &used) != 4 || r.w <= 0 || r.h <= 0) {
      fprintf(stderr, "live_shim: bad ZUMBO_LIVE_PROBE near \"%s\"\n", probeText);
      abort();
    }
    probes[probeCount++] = r;
    if (r.w * r.h > largest) largest = r.w * r.h;
    probeText += used;
    if (*probeText == ';') ++probeText;
  }
  if (largest) probePixels = malloc((size_t)largest * 4);
  callTiming = getenv("ZUMBO_LIVE_CALLS") != NULL;
}

// Where a frame's CPU goes, by SDL call. The software renderer draws at the
// call itself when the game chose the renderer by name (no batching), so a
// call's cost is its own drawing.
#define CALL_LIST(X)                                                                      \
  X(SDL_RenderPresent) X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects)        \
  X(SDL_RenderClear) X(SDL_RenderFillRect) X(SDL_RenderCopy) X(SDL_RenderCopyExF)       \
  X(SDL_SetRenderTarget) X(SDL_UpdateTexture) X(SDL_CreateTexture) X(SDL_PollEvent)      \
  X(SDL_PumpEvents) X(XShmPutImage)
#define CALL_ID(name) CALL_##name,
enum { CALL_LIST(CALL_ID) CALL_COUNT };
#define CALL_NAME(name) #name,
static const char* const callNames[] = {CALL_LIST(CALL_NAME)};
static int64_t callCount[CALL_COUNT], callCpu[CALL_COUNT];

static int64_t CallStart(void) { return callTiming ? ThreadCpu() : 0; }
static void CallEnd(int id, int64_t start) {
  if (!callTiming) return;
  __atomic_add_fetch(&callCount[id], 1, __ATOMIC_RELAXED);
  __atomic_add_fetch(&callCpu[id], ThreadCpu() - start, __ATOMIC_RELAXED);
}

#define WRAP_INT(name, params, args)         \
  int name params {                          \
    static int (*real) params;               \
    if (!real) BindReal(&real, #name);       \
    const int64_t start = CallStart();       \
    const int result = real args;            \
    CallEnd(CALL_##name, start);             \
    return result;                           \
  }

WRAP_INT(SDL_RenderClear, (SDL_Renderer * r), (r))
WRAP_INT(SDL_RenderFillRect, (SDL_Renderer * r, const SDL_Rect* rect), (r, rect))
WRAP_INT(SDL_RenderCopy, (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d), (r, t, s, d))
WRAP_INT(SDL_RenderCopyExF,
         (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d, const double angle,
          const SDL_FPoint* c, const SDL_RendererFlip f),
         (r, t, s, d, angle, c, f))
WRAP_INT(SDL_SetRenderTarget, (SDL_Renderer * r, SDL_Texture* t), (r, t))
WRAP_INT(SDL_UpdateTexture, (SDL_Texture * t, const SDL_Rect* rect, const void* pixels, int pitch),
         (t, rect, pixels, pitch))
WRAP_INT(SDL_PollEvent, (SDL_Event * e), (e))

SDL_Texture* SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
  static SDL_Texture* (*real)(SDL_Renderer*, Uint32, int, int, int);
  if (!real) BindReal(&real, "SDL_CreateTexture");
  const int64_t start = CallStart();
  SDL_Texture* result = real(r, format, access, w, h);
  CallEnd(CALL_SDL_CreateTexture, start);
  return result;
}

void SDL_PumpEvents(void) {
  static void (*real)(void);
  if (!real) BindReal(&real, "SDL_PumpEvents");
  const int64_t start = CallStart();
  real();
  CallEnd(CALL_SDL_PumpEvents, start);
}

static PresentRecord* BeginPresent(void) {
  if (!outPath || presentCount >= MAX_RECORDS) return NULL;
  if (!presenterKnown) {
    presenter = pthread_self();
    presenterKnown = 1;
  }
  PresentRecord* rec = &presents[presentCount++];
  rec->enter = Now();
  rec->cpuEnter = ProcessCpu();
  return rec;
}

// The renderer's current target at the present is the window, holding what
// is about to be shown.
static void ProbeRenderer(PresentRecord* rec, SDL_Renderer* renderer) {
  if (!rec || !probeCount) return;
  const int64_t start = ThreadCpu();
  for (int i = 0; i < probeCount; ++i) {
    const SDL_Rect* r = &probes[i];
    if (SDL_RenderReadPixels(renderer, r, SDL_PIXELFORMAT_ARGB8888, probePixels, r->w * 4) != 0) {
      rec->hash[i] = 0;
      continue;
    }
    rec->hash[i] = Fnv1a(1469598103934665603ull, probePixels, (size_t)r->w * r->h * 4);
  }
  rec->probeCpu = ThreadCpu() - start;
}

// Drawing straight into the window surface: its pixels are the frame.
static void ProbeSurface(PresentRecord* rec, SDL_Window* window) {
  if (!rec || !probeCount) return;
  const int64_t start = ThreadCpu();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  for (int i = 0; i < probeCount; ++i) {
    const SDL_Rect* r = &probes[i];
    uint64_t h = 1469598103934665603ull;
    if (!surface || r->x + r->w > surface->w || r->y + r->h > surface->h) {
      rec->hash[i] = 0;
      continue;
    }
    const int bpp = surface->format->BytesPerPixel;
    SDL_LockSurface(surface);
    for (int y = r->y; y < r->y + r->h; ++y) {
      const unsigned char* row = (const unsigned char*)surface->pixels + (size_t)y * surface->pitch;
      h = Fnv1a(h, row + (size_t)r->x * bpp, (size_t)r->w * bpp);
    }
    SDL_UnlockSurface(surface);
    rec->hash[i] = h;
  }
  rec->probeCpu = ThreadCpu() - start;
}

static void EndPresent(PresentRecord* rec) {
  if (rec) rec->exit = Now();
}

// The two ways the game presents, each wrapped on its own: they differ in the
// real function's type and in what is probed before the call.
void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) BindReal(&real, "SDL_RenderPresent");
  PresentRecord* rec = BeginPresent();
  ProbeRenderer(rec, renderer);
  const int64_t start = CallStart();
  real(renderer);
  CallEnd(CALL_SDL_RenderPresent, start);
  EndPresent(rec);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (!real) BindReal(&real, "SDL_UpdateWindowSurface");
  PresentRecord* rec = BeginPresent();
  ProbeSurface(rec, window);
  const int64_t start = CallStart();
  const int result = real(window);
  CallEnd(CALL_SDL_UpdateWindowSurface, start);
  EndPresent(rec);
  return result;
}

// The shared image the game draws in: its pixels are the frame.
static void ProbeImage(PresentRecord* rec, const XImage* image) {
  if (!rec || !probeCount) return;
  const int64_t start = ThreadCpu();
  for (int i = 0; i < probeCount; ++i) {
    const SDL_Rect* r = &probes[i];
    uint64_t h = 1469598103934665603ull;
    if (image->bits_per_pixel != 32 || r->x + r->w > image->width || r->y + r->h > image->height) {
      rec->hash[i] = 0;
      continue;
    }
    for (int y = r->y; y < r->y + r->h; ++y) {
      const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
      h = Fnv1a(h, row + (size_t)r->x * 4, (size_t)r->w * 4);
    }
    rec->hash[i] = h;
  }
  rec->probeCpu = ThreadCpu() - start;
}

Bool XShmPutImage(Display* display, Drawable d, GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                  unsigned int width, unsigned int height, Bool sendEvent) {
  static Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool);
  if (!real) BindReal(&real, "XShmPutImage");
  PresentRecord* rec = BeginPresent();
  ProbeImage(rec, image);
  const int64_t start = CallStart();
  const Bool result = real(display, d, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
  CallEnd(CALL_XShmPutImage, start);
  EndPresent(rec);
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  static int (*real)(SDL_Window*, const SDL_Rect*, int);
  if (!real) BindReal(&real, "SDL_UpdateWindowSurfaceRects");
  PresentRecord* rec = BeginPresent();
  ProbeSurface(rec, window);
  const int64_t start = CallStart();
  const int result = real(window, rects, numrects);
  CallEnd(CALL_SDL_UpdateWindowSurfaceRects, start);
  EndPresent(rec);
  return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain) {
  static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
  if (!real) BindReal(&real, "clock_nanosleep");
  // Only the frame wait: other threads and relative sleeps pass untouched.
  if (!outPath || !presenterKnown || clock != CLOCK_MONOTONIC || !(flags & TIMER_ABSTIME) ||
      !pthread_equal(pthread_self(), presenter) || waitCount >= MAX_RECORDS) {
    return real(clock, flags, request, remain);
  }
  WaitRecord* rec = &waits[waitCount];
  // A wait cut short by a signal and resumed is still the same frame wait.
  const int resumed = waitCount > 0 && waits[waitCount - 1].deadline ==
                                           (int64_t)request->tv_sec * 1000000000 + request->tv_nsec &&
                      waits[waitCount - 1].exit == -1;
  if (resumed) rec = &waits[waitCount - 1];
  if (!resumed) {
    rec->cpuEnter = ProcessCpu();
    rec->enter = Now();
    rec->deadline = (int64_t)request->tv_sec * 1000000000 + request->tv_nsec;
    ++waitCount;
  }
  const int result = real(clock, flags, request, remain);
  rec->exit = result == 0 ? Now() : -1;
  rec->cpuExit = ProcessCpu();
  return result;
}

__attribute__((destructor)) static void ShimUnload(void) {
  if (!outPath) return;
  FILE* out = fopen(outPath, "w");
  if (!out) {
    perror("live_shim: ZUMBO_LIVE_OUT");
    return;
  }
  fprintf(out, "loaded %" PRId64 "\n", loadedNs);
  for (int i = 0; i < presentCount; ++i) {
    const PresentRecord* p = &presents[i];
    fprintf(out, "present %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64, p->enter, p->exit, p->cpuEnter,
            p->probeCpu);
    for (int k = 0; k < probeCount; ++k) fprintf(out, " %016" PRIx64, p->hash[k]);
    fputc('\n', out);
  }
  for (int i = 0; i < waitCount; ++i) {
    const WaitRecord* w = &waits[i];
    fprintf(out, "wait %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", w->enter, w->exit,
            w->cpuEnter, w->cpuExit, w->deadline);
  }
  for (int i = 0; i < CALL_COUNT && callTiming; ++i) {
    if (callCount[i]) fprintf(out, "call %s %" PRId64 " %" PRId64 "\n", callNames[i], callCount[i], callCpu[i]);
  }
  fclose(out);
}
