// Sound output through SDL's audio.
//
// Implements
//   - One output stream: mono, signed 16-bit, 48 kHz, pulled in blocks of 512
//     samples (about 11 ms) from the game's fill function on SDL's audio
//     thread. SDL converts to whatever the device takes.
//   - No device, no driver, or SDL's dummy or disk driver (which play nothing
//     to anyone): one line on stderr and the game plays on silently.
//   - A device lost while playing (its server went away, a headset unplugged):
//     the device is closed, one line on stderr, the game plays on silently.
//   - The stream holds while the game is paused, the window has lost its
//     focus or is minimised.
//
// Does not implement
//   - Choosing a device, reopening one that came back, recording.

#include "platform/sdl/audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/picture_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_state.h"

namespace {

struct AudioState {
  SDL_AudioDeviceID device = 0;
  PlatAudioFill fill = nullptr;
  void* user = nullptr;
  bool gamePaused = false;
  bool held = false;  // what the device was last told
};
AudioState audio;

void SDLCALL Pull(void*, Uint8* stream, int length) {
  audio.fill(audio.user, reinterpret_cast<int16_t*>(stream), length / 2);
}

void Say(const char* what, const char* detail) {
  std::fprintf(stderr, "zumbo: %s%s%s; playing on without sound\n", what, detail && *detail ? ": " : "",
               detail ? detail : "");
}

}  // namespace

bool PlatOpenAudio(PlatAudioFill fill, void* user) {
  if (Plat.mode != PlatMode::Live || !Plat.initialised || !fill) return false;
  if (audio.device) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Say("no sound driver", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) {
    Say("no sound device", (std::string("SDL's ") + driver + " driver").c_str());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = PLAT_AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = PLAT_AUDIO_BLOCK;
  want.callback = Pull;
  SDL_AudioSpec have{};
  audio.fill = fill;
  audio.user = user;
  // No changes allowed: SDL converts the stream to the device's own format, so
  // the mixer always sees the block and rate it was made for.
  audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!audio.device) {
    Say("no sound device", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audio.held = true;  // devices open paused
  AudioApplyPause();
  return true;
}

bool PlatAudioOpen() { return audio.device != 0; }

void PlatLockAudio() {
  if (audio.device) SDL_LockAudioDevice(audio.device);
}

void PlatUnlockAudio() {
  if (audio.device) SDL_UnlockAudioDevice(audio.device);
}

void PlatSetSoundPaused(bool paused) {
  audio.gamePaused = paused;
  AudioApplyPause();
}

void PlatCloseAudio() {
  if (audio.device) SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
  audio.held = false;
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioApplyPause() {
  if (!audio.device) return;
  const bool hold = audio.gamePaused || Plat.focusLost || Plat.minimised;
  if (hold == audio.held) return;
  SDL_PauseAudioDevice(audio.device, hold ? 1 : 0);
  audio.held = hold;
}

void AudioHandleEvent(const SDL_Event& event) {
  if (event.type != SDL_AUDIODEVICEREMOVED || event.adevice.iscapture || !audio.device ||
      event.adevice.which != audio.device)
    return;
  Say("the sound device went away", nullptr);
  PlatCloseAudio();
}

bool PlatReadGameFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  return ReadGameFile(path, bytes, reason);
}
