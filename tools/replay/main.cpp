// SPDX-License-Identifier: MIT
// zumbo-replay: the whole game in scripted mode, one JSON line per frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/frame_json.h"
#include "formats/quote.h"
#include "formats/run_script.h"
#include "overlay/overlay.h"
#include "platform/input_caps.h"
#include "replay/options.h"
#include "shell/session.h"
#include "sound/sound_layer.h"
#include "sound/wav.h"
#include "sound/wav_file.h"
#include "userdata/user_files.h"

namespace {

struct Replay {
  Script script;
  ReplayOptions options;
  JsonWriter json;
  int64_t lastFrame = -1;  // the last frame the run reached
  int outputErrno = 0;     // why standard output failed, 0 while it has not
  int shotsFailed = 0;
  SoundRecording sound;
  std::vector<std::string> soundNames;
  WavFile wav;  // --audio's file, written as the run goes
};

// The frames of sound a WAV file takes, the ring-out after the run included.
constexpr int64_t WAV_MAX_FRAMES =
    static_cast<int64_t>(WAV_MAX_DATA_BYTES / 2 / SOUND_FRAME_SAMPLES) - SOUND_RING_OUT_FRAMES;

// The frame's sound goes to the file: false once it cannot.
bool TakeAudio(Replay& replay) {
  std::vector<int16_t>& audio = replay.sound.audio;
  const bool ok = AppendWavFile(replay.wav, audio.data(), audio.size());
  audio.clear();
  return ok;
}

int32_t PadWord(void* user, int64_t frame) { return static_cast<Replay*>(user)->script.At(frame).pad; }

bool CloseAt(void* user, int64_t frame) { return static_cast<Replay*>(user)->script.At(frame).close; }

bool EndGameAt(void* user, int64_t frame) { return static_cast<Replay*>(user)->script.At(frame).endGame; }

bool Observe(void* user, const ScriptedFrame& frame) {
  Replay& replay = *static_cast<Replay*>(user);
  replay.lastFrame = frame.index;
  if (frame.shot < 0) ++replay.shotsFailed;
  if (!replay.options.quiet) {
    replay.json.Clear();
    const std::vector<std::string>* sounds = nullptr;
    if (replay.options.sounds) {
      replay.soundNames.clear();
      for (const Cue& cue : replay.sound.frameCues) replay.soundNames.push_back(CueName(cue));
      sounds = &replay.soundNames;
    }
    WriteFrameJson(replay.json, frame.index, replay.options.draws ? frame.draws : nullptr, sounds);
    std::string& line = const_cast<std::string&>(replay.json.Text());
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
      // Nobody reads the rest: end the run rather than compute lines that are lost.
      replay.outputErrno = errno != 0 ? errno : EIO;
      return false;
    }
  }
  // A sound that cannot be kept ends the run as a lost output does.
  if (replay.sound.render && !TakeAudio(replay)) return false;
  return replay.options.frames < 0 || frame.index + 1 < replay.options.frames;
}

#ifdef __EMSCRIPTEN__
// Node's raw file system (emscripten 3.1) takes every file it opens for a
// seekable one and reads it at a position, which a pipe refuses: a script
// from a pipe, /dev/stdin or <(...) is read as the stream it is.
EM_JS(void, ReadAsStream, (int fd), {
  const stream = FS.streams[fd];
  if (stream && stream.nfd !== undefined && !require('fs').fstatSync(stream.nfd).isFile()) stream.seekable = false;
});
#else
void ReadAsStream(int) {}
#endif

// Reads a whole script, regular file or stream, up to SCRIPT_MAX_BYTES.
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the script " + QuoteForMessage(path, 200) + ": " + std::strerror(errno);
    return false;
  }
  if (!standardInput) ReadAsStream(fd);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!standardInput) close(fd);
    error = "the script " + QuoteForMessage(path, 200) + " is a folder, not a file";
    return false;
  }
  text.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read the script " + QuoteForMessage(path, 200) + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (text.size() + static_cast<size_t>(got) > SCRIPT_MAX_BYTES) {
      error = "the script " + QuoteForMessage(path, 200) + " is larger than " +
              std::to_string(SCRIPT_MAX_BYTES >> 20) + " MiB";
      ok = false;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  if (!standardInput) close(fd);
  return ok;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zumbo-replay: %s\n", message.c_str());
  return 2;
}

// Exit code 1 and a message for every output the run was asked for and did
// not give: a failed standard output, shots not written or never reached.
int OutputFailures(Replay& replay) {
  int failures = 0;
  errno = 0;
  if (replay.outputErrno == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    replay.outputErrno = errno != 0 ? errno : EIO;
  }
  if (replay.outputErrno != 0) {
    std::fprintf(stderr, "zumbo-replay: cannot write the output: %s\n", std::strerror(replay.outputErrno));
    ++failures;
  }
  if (replay.shotsFailed > 0) {
    std::fprintf(stderr, "zumbo-replay: %d shot(s) could not be written to %s\n", replay.shotsFailed,
                 QuoteForMessage(replay.options.shotDir, 200).c_str());
    ++failures;
  }
  for (const int64_t frame : replay.options.shots) {
    if (frame > replay.lastFrame) {
      std::fprintf(stderr, "zumbo-replay: no shot of frame %lld: the run ended after frame %lld\n",
                   static_cast<long long>(frame), static_cast<long long>(replay.lastFrame));
      ++failures;
    }
  }
  return failures > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  static Replay replay;
  std::string error;
  if (!ParseReplayOptions(argc, argv, replay.options, error)) return Fail(error + " (" + REPLAY_USAGE + ")");
  if (!replay.options.scriptPath.empty()) {
    std::string text;
    if (!ReadScript(replay.options.scriptPath, text, error)) return Fail(error);
    if (!ParseScript(text, replay.script, error)) {
      return Fail(QuoteForMessage(replay.options.scriptPath, 200) + ": " + error);
    }
    // A saved run names its seed on its first line; --seed given wins.
    if (!replay.options.seedGiven && !ScriptSeedLine(text, replay.options.seed)) {
      return Fail("--seed is required: " + QuoteForMessage(replay.options.scriptPath, 200) +
                  " has no \"# seed S\" first line (" + REPLAY_USAGE + ")");
    }
  }
  if (!replay.options.shotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(replay.options.shotDir, ec);
    if (!std::filesystem::is_directory(replay.options.shotDir)) {
      return Fail("cannot make the shot folder " + QuoteForMessage(replay.options.shotDir, 200) +
                  (ec ? ": " + ec.message() : std::string()));
    }
  }

  if (!replay.options.audioPath.empty()) {
    // Refused before the run rather than found out after it.
    const std::string shown = QuoteForMessage(replay.options.audioPath, 200);
    if (replay.options.frames > WAV_MAX_FRAMES) {
      return Fail("--frames " + std::to_string(replay.options.frames) + " with --audio: a WAV file holds the sound of " +
                  std::to_string(WAV_MAX_FRAMES) + " frames at most");
    }
    if (!OpenWavFile(replay.wav, replay.options.audioPath, error)) {
      return Fail("cannot write the sound to " + shown + ": " + error);
    }
  }

  ScriptedRun run;
  run.seed = replay.options.seed;
  run.padWord = PadWord;
  run.closeAt = CloseAt;
  run.endGameAt = EndGameAt;
  run.observer = Observe;
  run.user = &replay;
  run.recordDraws = replay.options.draws;
  run.shotFrames = replay.options.shots;
  run.shotDir = replay.options.shotDir;
  PlatUseScripted(run);
  if (replay.options.overlay) {
    // Shows the player's records as the game would, and never writes them.
    OverlayOptions overlay;
    overlay.dataDir = UserDataDir();
    overlay.keepFiles = false;
    overlay.recordRun = false;
    AddOverlayLayers(overlay);
  }

  // Sound is a layer around the game: only these flags add it.
  replay.sound.render = !replay.options.audioPath.empty();
  if (replay.options.sounds || replay.sound.render) AddSoundRecordingLayer(replay.sound);

  const int code = RunGame();
  if (code < 0) std::fprintf(stderr, "zumbo-replay: the game could not start: %s\n", PlatLastError());
  const int outputCode = OutputFailures(replay);
  if (replay.sound.render && code < 0) AbandonWavFile(replay.wav);
  if (replay.sound.render && code >= 0) {
    FinishSoundRecording(replay.sound);
    TakeAudio(replay);
    if (!FinishWavFile(replay.wav, error)) {
      std::fprintf(stderr, "zumbo-replay: cannot write the sound to %s: %s\n",
                   QuoteForMessage(replay.options.audioPath, 200).c_str(), error.c_str());
      return 1;
    }
  }
  // A failed start-up keeps its own code; any other run that lost output is a failure.
  if (code == 0 && outputCode != 0) return outputCode;
  return code & 0xFF;
}
