// SPDX-License-Identifier: MIT
// Sound output through SDL's audio.
//
// Implements
//   - One output stream: mono, signed 16-bit, 48 kHz, pulled in blocks of 512
//     samples (about 11 ms) from the game's fill function on SDL's audio
//     thread. It is the form the mixer renders and the form SDL's PulseAudio
//     client hands the server as it is: nothing converts or resamples on our
//     side (the server spreads it over its sink's channels).
//   - A device that sleeps. An open stream costs its client four wake-ups
//     per block (the server asks for a quarter of the buffer at a time), also
//     while it plays silence, about 2 % of a core here; opening one costs
//     about 2 ms of CPU once. So after IDLE_MS of silence the device is
//     closed, and the next sound opens it again; while the game is suspended
//     (paused, focus lost, minimised) it is closed as well.
//   - Starting SDL's sound, opening and closing on a thread of ours, the
//     device thread, never the game's: starting connects to the sound server
//     (25 ms here), a close waits for SDL's audio thread and the server (tens
//     of ms), an open for the server. A sound played meanwhile waits in the
//     mixer and starts with its first sample once the device is there.
//   - The descriptors the game needs as it runs kept from sound: sound
//     starts and opens only while those and its own share are free (a
//     PulseAudio client held up to 10 here, its connections, shared memory
//     and wake-up pipes), else it says so once and the game plays on
//     silently with its pictures and its records.
//   - No driver, or SDL's dummy or disk driver (which play nothing to
//     anyone): one line on stderr and the game plays on silently. A device
//     that cannot be opened, or is lost while playing (its server went away,
//     a headset unplugged): one line, and silence until sound is started
//     again.
//
// Does not implement
//   - Choosing a device, reopening one that came back by itself, recording.

#include "platform/sdl/audio.h"

#include <SDL.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/sdl_state.h"

namespace {

// Silence before the device sleeps. A sleep and a wake cost about what 80 ms
// of an open device does; cues in play often come a few hundred ms apart.
constexpr int IDLE_MS = 150;
constexpr int IDLE_BLOCKS = IDLE_MS * PLAT_AUDIO_RATE / 1000 / PLAT_AUDIO_BLOCK;

constexpr uint64_t NEVER = ~uint64_t{0};

// What sound may hold of the process's descriptors at once, beyond
// SPARE_DESCRIPTORS: PulseAudio's client was seen holding 10.
constexpr int SOUND_DESCRIPTORS = 16;

struct AudioState {
  PlatAudioFill fill = nullptr;  // set before the device thread opens anything
  void* user = nullptr;
  std::mutex fillLock;           // fill, and the game between PlatLockAudio and PlatUnlockAudio

  // What the device thread acts on; under `deviceLock`, and each change
  // signalled on `deviceNews`.
  std::mutex deviceLock;
  std::condition_variable deviceNews;
  bool enabled = false;        // the game wants sound
  bool gameSuspended = false;  // paused, focus lost or minimised
  bool failed = false;         // a device could not be opened or went away (said once)
  bool quit = false;
  uint64_t wakes = 0;          // PlatWakeAudio calls so far
  uint64_t idleAt = NEVER;     // `wakes` as it was when the audio thread found silence
  std::thread deviceThread;

  // The device thread's own, but read by the game's thread to match removal events.
  std::atomic<SDL_AudioDeviceID> device{0};
  std::atomic<uint64_t> wakesNow{0};  // `wakes`, for the audio thread
  bool driverStarted = false;  // the device thread's own
  // The audio thread's own (reset by the device thread before each open).
  int silentBlocks = 0;
  uint64_t reported = NEVER;
  // The game's thread only.
  bool gamePaused = false;
};
AudioState audio;

void WakeDeviceThread() { audio.deviceNews.notify_one(); }

// Each trouble is told once a run: sound switched on again asks for the
// device again, and a player pressing M or + must not fill the terminal.
void ReportNoSound(const char* what, const char* detail) {
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> hold(lock);
  if (!said.insert(what).second) return;
  std::fprintf(stderr, "zumbo: %s%s%s; playing on without sound\n", what, detail && *detail ? ": " : "",
               detail ? detail : "");
}

void SDLCALL Pull(void*, Uint8* stream, int length) {
  // Read before the fill: a wake that comes after is newer than the silence
  // found here, whatever the order the two locks are taken in.
  const uint64_t wakes = audio.wakesNow.load(std::memory_order_acquire);
  bool sounding;
  {
    std::lock_guard<std::mutex> lock(audio.fillLock);
    sounding = audio.fill(audio.user, reinterpret_cast<int16_t*>(stream), length / 2);
  }
  if (sounding) {
    audio.silentBlocks = 0;
    return;
  }
  if (++audio.silentBlocks < IDLE_BLOCKS || audio.reported == wakes) return;
  audio.reported = wakes;
  {
    std::lock_guard<std::mutex> lock(audio.deviceLock);
    audio.idleAt = wakes;
  }
  WakeDeviceThread();
}

bool OpenDevice(std::string& error) {
  SDL_AudioSpec want{};
  want.freq = PLAT_AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = PLAT_AUDIO_BLOCK;
  want.callback = Pull;
  SDL_AudioSpec have{};
  audio.silentBlocks = 0;
  audio.reported = NEVER;
  // No changes allowed: should a device take another form, SDL converts to
  // it, so the mixer always sees the block and rate it was made for.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) {
    error = SDL_GetError();
    return false;
  }
  audio.device = device;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice() {
  const SDL_AudioDeviceID device = audio.device.exchange(0);
  if (device) SDL_CloseAudioDevice(device);
}

// On the device thread: SDL's sound started if it is not, then a device
// opened. false with the trouble and its detail.
bool StartAndOpen(const char*& trouble, std::string& detail) {
  if (!HasSpareDescriptors(SPARE_DESCRIPTORS + SOUND_DESCRIPTORS)) {
    trouble = "too few file descriptors for sound (ulimit -n)";
    return false;
  }
  if (!audio.driverStarted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      trouble = "no sound driver";
      detail = SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) {
      trouble = "no sound device";
      detail = std::string("SDL's ") + driver + " driver";
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    audio.driverStarted = true;
  }
  trouble = "no sound device";
  return OpenDevice(detail);
}

void RunDeviceThread() {
  pthread_setname_np(pthread_self(), "zumbo-sound");  // for top and perf
  std::unique_lock<std::mutex> lock(audio.deviceLock);
  while (!audio.quit) {
    const bool want = audio.enabled && !audio.gameSuspended && !audio.failed && audio.idleAt != audio.wakes;
    if (want == (audio.device != 0)) {
      audio.deviceNews.wait(lock);
      continue;
    }
    // The audio thread takes this lock to report silence, and a close waits
    // for that thread: never hold it across an open or a close.
    lock.unlock();
    const char* trouble = nullptr;
    std::string detail;
    const bool opened = want ? StartAndOpen(trouble, detail) : (CloseDevice(), true);
    lock.lock();
    if (!opened && !audio.failed) {
      audio.failed = true;
      ReportNoSound(trouble, detail.c_str());
    }
  }
  lock.unlock();
  CloseDevice();
  if (audio.driverStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio.driverStarted = false;
}

}  // namespace

bool PlatOpenAudio(PlatAudioFill fill, void* user) {
  if (Plat.mode != PlatMode::Live || !Plat.initialised || !fill) return false;
  if (audio.deviceThread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(audio.deviceLock);
      audio.enabled = true;
      audio.failed = false;
      audio.idleAt = NEVER;
    }
    WakeDeviceThread();
    return true;
  }
  audio.fill = fill;
  audio.user = user;
  audio.enabled = true;
  audio.failed = false;
  audio.quit = false;
  audio.idleAt = NEVER;
  audio.gameSuspended = audio.gamePaused || Plat.focusLost || Plat.minimised;
  audio.deviceThread = std::thread(RunDeviceThread);
  return true;
}

bool PlatAudioOpen() {
  std::lock_guard<std::mutex> lock(audio.deviceLock);
  return audio.enabled && !audio.failed;
}

void PlatLockAudio() { audio.fillLock.lock(); }

void PlatUnlockAudio() { audio.fillLock.unlock(); }

void PlatWakeAudio() {
  {
    std::lock_guard<std::mutex> lock(audio.deviceLock);
    ++audio.wakes;
    audio.wakesNow.store(audio.wakes, std::memory_order_release);
  }
  WakeDeviceThread();
}

void PlatSetSoundPaused(bool paused) {
  audio.gamePaused = paused;
  AudioApplyPause();
}

void PlatCloseAudio() {
  if (audio.deviceThread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(audio.deviceLock);
      audio.quit = true;
    }
    WakeDeviceThread();
    audio.deviceThread.join();
  }
  audio.enabled = false;
  audio.failed = false;
  audio.quit = false;
}

void AudioApplyPause() {
  if (!audio.deviceThread.joinable()) return;
  const bool suspended = audio.gamePaused || Plat.focusLost || Plat.minimised;
  {
    std::lock_guard<std::mutex> lock(audio.deviceLock);
    if (suspended == audio.gameSuspended) return;
    audio.gameSuspended = suspended;
  }
  WakeDeviceThread();
}

void AudioHandleEvent(const SDL_Event& event) {
  if (event.type != SDL_AUDIODEVICEREMOVED || event.adevice.iscapture || event.adevice.which == 0 ||
      event.adevice.which != audio.device)
    return;
  {
    std::lock_guard<std::mutex> lock(audio.deviceLock);
    if (audio.failed) return;
    audio.failed = true;
    ReportNoSound("the sound device went away", nullptr);
  }
  WakeDeviceThread();
}

bool PlatReadGameFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  return ReadGameFile(path, bytes, reason);
}
