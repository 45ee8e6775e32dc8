// SPDX-License-Identifier: MIT
// The same cues played two ways through the same SDL audio device (mono,
// 16-bit, 48 kHz, 512-sample blocks): our mixer in SDL's callback, or
// SDL2_mixer's channels. A third way opens the device and plays nothing, the
// cost both share. A fourth, pulse, runs our mixer in a PulseAudio stream of
// our own (libpulse's threaded main loop, no SDL audio thread), a client
// tried beside SDL's audio, which the game uses: a buffer of at most 512
// samples, asked for in requests as large as the server allows (REQUEST
// samples, unless told). Run by sound_live.py
// under a private PulseAudio.
//
//     sound_paths silent|ours|sdl_mixer|pulse RESOURCE_DIR [REQUEST] < SCHEDULE
//
// SCHEDULE holds "FRAME NAME" lines (a cue's sound resource/NAME.wav, played at
// FRAME / 60 s). Frames 0 to 960 are paced against the clock; from frame 120
// to 900 the process's CPU is measured. Prints "cpu_pct X", "vmhwm_mib X" and
// "latency_ms X": the median time from a play call to the end of the first
// block rendered with it (what follows, the device's own queue, is the same
// for both ways).
#include <SDL.h>
#include <SDL_mixer.h>
#include <pulse/pulseaudio.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_settings.h"
#include "sound/wav.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FRAMES = 960, FIRST_MEASURED = 120, LAST_MEASURED = 900;

enum class Way { Silent, Ours, SdlMixer, Pulse };

Mixer mixer;
std::atomic<int64_t> playedAt{0};  // ns of the last play call not yet rendered, 0 when none
std::vector<double> latencies;     // the audio thread's own until the end

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

void NoteRendered() {
  const int64_t at = playedAt.exchange(0);
  if (at) latencies.push_back((NowNs() - at) / 1e6);
}

void SDLCALL OursPull(void*, Uint8* stream, int length) {
  MixerRender(mixer, reinterpret_cast<int16_t*>(stream), length / 2);
  NoteRendered();
}

// Our own stream's side: the main loop thread renders straight into the
// server's request, one wake per request.
struct PulseOut {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
};
PulseOut pulse;

void PulseWrite(pa_stream* stream, size_t bytes, void*) {
  while (bytes > 0) {
    void* data = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(stream, &data, &size) < 0 || size < 2) return;
    size &= ~size_t{1};
    MixerRender(mixer, static_cast<int16_t*>(data), static_cast<int>(size / 2));
    pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= std::min(bytes, size);
  }
  NoteRendered();
}

void PulseSignal(pa_context*, void*) { pa_threaded_mainloop_signal(pulse.loop, 0); }
void PulseStreamSignal(pa_stream*, void*) { pa_threaded_mainloop_signal(pulse.loop, 0); }

bool PulseOpen(uint32_t minreqFrames) {
  pulse.loop = pa_threaded_mainloop_new();
  pulse.context = pa_context_new(pa_threaded_mainloop_get_api(pulse.loop), "sound_paths");
  pa_context_set_state_callback(pulse.context, PulseSignal, nullptr);
  if (pa_context_connect(pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  pa_threaded_mainloop_lock(pulse.loop);
  pa_threaded_mainloop_start(pulse.loop);
  pa_context_state_t state;
  while ((state = pa_context_get_state(pulse.context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
    pa_threaded_mainloop_wait(pulse.loop);
  if (state != PA_CONTEXT_READY) {
    pa_threaded_mainloop_unlock(pulse.loop);
    return false;
  }
  const pa_sample_spec format{PA_SAMPLE_S16NE, SOUND_RATE, 1};
  pulse.stream = pa_stream_new(pulse.context, "sound", &format, nullptr);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = 512 * 2;
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = minreqFrames * 2;
  attr.fragsize = static_cast<uint32_t>(-1);
  pa_stream_set_state_callback(pulse.stream, PulseStreamSignal, nullptr);
  pa_stream_set_write_callback(pulse.stream, PulseWrite, nullptr);
  pa_stream_connect_playback(pulse.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
  pa_stream_state_t stream_state;
  while ((stream_state = pa_stream_get_state(pulse.stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(stream_state))
    pa_threaded_mainloop_wait(pulse.loop);
  if (stream_state == PA_STREAM_READY) {
    const pa_buffer_attr* got = pa_stream_get_buffer_attr(pulse.stream);
    std::fprintf(stderr, "sound_paths: the server gave tlength %u minreq %u prebuf %u samples\n", got->tlength / 2,
                 got->minreq / 2, got->prebuf / 2);
  }
  pa_threaded_mainloop_unlock(pulse.loop);
  return stream_state == PA_STREAM_READY;
}

void PulseClose() {
  pa_threaded_mainloop_lock(pulse.loop);
  if (pulse.stream) {
    pa_stream_disconnect(pulse.stream);
    pa_stream_unref(pulse.stream);
  }
  pa_context_disconnect(pulse.context);
  pa_context_unref(pulse.context);
  pa_threaded_mainloop_unlock(pulse.loop);
  pa_threaded_mainloop_stop(pulse.loop);
  pa_threaded_mainloop_free(pulse.loop);
}

void SDLCALL SilentPull(void*, Uint8* stream, int length) { std::memset(stream, 0, length); }

void SDLCALL AfterMix(void*, Uint8*, int) { NoteRendered(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double VmHwmMib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

bool ReadSound(const std::string& path, std::vector<int16_t>& samples) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  if (!DecodeWav(bytes.data(), bytes.size(), samples, reason)) {
    std::fprintf(stderr, "sound_paths: %s: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: sound_paths silent|ours|sdl_mixer|pulse RESOURCE_DIR [REQUEST] < SCHEDULE\n");
    return 2;
  }
  const std::string mode = argv[1], resource = argv[2];
  const Way way = mode == "ours"        ? Way::Ours
                  : mode == "sdl_mixer" ? Way::SdlMixer
                  : mode == "pulse"     ? Way::Pulse
                                        : Way::Silent;
  if (mode != "ours" && mode != "sdl_mixer" && mode != "silent" && mode != "pulse") return 2;
  // The game's: the sink keeps at least 0.5 ms, the stream two requests.
  const uint32_t minreq = argc == 4 ? static_cast<uint32_t>(std::stoul(argv[3])) : (512 - 24) / 2;

  std::multimap<int, std::string> schedule;
  int frame;
  std::string name;
  while (std::cin >> frame >> name) schedule.emplace(frame, name);

  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound_paths: %s\n", SDL_GetError());
    return 1;
  }
  const float gain = SoundVolumeGain(SOUND_VOLUME_DEFAULT);
  std::map<std::string, std::vector<int16_t>> ours;
  std::map<std::string, Mix_Chunk*> chunks;
  SDL_AudioDeviceID device = 0;
  latencies.reserve(4096);
  if (way == Way::SdlMixer) {
    if (Mix_OpenAudioDevice(SOUND_RATE, AUDIO_S16SYS, 1, 512, nullptr, 0) != 0) {
      std::fprintf(stderr, "sound_paths: %s\n", Mix_GetError());
      return 1;
    }
    Mix_AllocateChannels(MIXER_VOICES);
    Mix_Volume(-1, static_cast<int>(gain * MIX_MAX_VOLUME + 0.5f));
    for (const auto& [at, cue] : schedule) {
      if (chunks.count(cue)) continue;
      Mix_Chunk* chunk = Mix_LoadWAV((resource + "/" + cue + ".wav").c_str());
      if (!chunk) {
        std::fprintf(stderr, "sound_paths: %s\n", Mix_GetError());
        return 1;
      }
      chunks[cue] = chunk;
    }
    Mix_SetPostMix(AfterMix, nullptr);
  } else if (way == Way::Pulse) {
    for (const auto& [at, cue] : schedule)
      if (!ours.count(cue) && !ReadSound(resource + "/" + cue + ".wav", ours[cue])) return 1;
    MixerSetVolume(mixer, gain);
    mixer.gain = mixer.volume;
    if (!PulseOpen(minreq)) {
      std::fprintf(stderr, "sound_paths: no PulseAudio stream: %s\n",
                   pa_strerror(pa_context_errno(pulse.context)));
      return 1;
    }
  } else {
    for (const auto& [at, cue] : schedule)
      if (!ours.count(cue) && !ReadSound(resource + "/" + cue + ".wav", ours[cue])) return 1;
    MixerSetVolume(mixer, gain);
    mixer.gain = mixer.volume;
    SDL_AudioSpec want{}, have{};
    want.freq = SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = way == Way::Ours ? OursPull : SilentPull;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
      std::fprintf(stderr, "sound_paths: %s\n", SDL_GetError());
      return 1;
    }
    SDL_PauseAudioDevice(device, 0);
  }

  const Clock::time_point start = Clock::now();
  double cpu0 = 0, cpu1 = 0;
  Clock::time_point wall0, wall1;
  for (int f = 0; f < FRAMES; ++f) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t{f} * 1000000 / 60));
    if (f == FIRST_MEASURED) cpu0 = CpuSeconds(), wall0 = Clock::now();
    if (f == LAST_MEASURED) cpu1 = CpuSeconds(), wall1 = Clock::now();
    const auto [from, to] = schedule.equal_range(f);
    for (auto it = from; it != to; ++it) {
      // The time is taken before the call: a block rendered between the
      // call and the note would be missed, and one later counted instead.
      const int64_t now = NowNs();
      if (way == Way::SdlMixer) {
        Mix_PlayChannel(-1, chunks[it->second], 0);
        playedAt = now;
      } else if (way == Way::Ours) {
        SDL_LockAudioDevice(device);
        MixerPlay(mixer, ours[it->second]);
        playedAt = now;
        SDL_UnlockAudioDevice(device);
      } else if (way == Way::Pulse) {
        pa_threaded_mainloop_lock(pulse.loop);
        MixerPlay(mixer, ours[it->second]);
        playedAt = now;
        pa_threaded_mainloop_unlock(pulse.loop);
      }
    }
  }
  if (way == Way::SdlMixer) {
    Mix_CloseAudio();
  } else if (way == Way::Pulse) {
    PulseClose();
  } else {
    SDL_CloseAudioDevice(device);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("cpu_pct %.3f\n", 100 * (cpu1 - cpu0) / std::chrono::duration<double>(wall1 - wall0).count());
  std::printf("vmhwm_mib %.3f\n", VmHwmMib());
  if (!latencies.empty()) std::printf("latency_ms %.3f\n", latencies[latencies.size() / 2]);
  for (auto& [cue, chunk] : chunks) Mix_FreeChunk(chunk);
  SDL_Quit();
  return 0;
}
