// zumbo-replay: the whole game in scripted mode, one JSON line per frame.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame_json.h"
#include "options.h"
#include "script.h"
#include "shell/session.h"

namespace {

struct Replay {
  Script script;
  ReplayOptions options;
  JsonWriter json;
};

int32_t PadWord(void* user, int frame) { return static_cast<Replay*>(user)->script.At(frame).pad; }

bool CloseAt(void* user, int frame) { return static_cast<Replay*>(user)->script.At(frame).close; }

bool Observe(void* user, const ScriptedFrame& frame) {
  Replay& replay = *static_cast<Replay*>(user);
  if (!replay.options.quiet) {
    replay.json.Clear();
    WriteFrameJson(replay.json, frame.index, replay.options.draws ? frame.draws : nullptr);
    std::string& line = const_cast<std::string&>(replay.json.Text());
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return replay.options.frames < 0 || frame.index + 1 < replay.options.frames;
}

bool ReadAll(const std::string& path, std::string& text) {
  if (path == "-") {
    std::ostringstream in;
    in << std::cin.rdbuf();
    text = in.str();
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream in;
  in << file.rdbuf();
  text = in.str();
  return !file.bad();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zumbo-replay: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  static Replay replay;
  std::string error;
  if (!ParseReplayOptions(argc, argv, replay.options, error)) return Fail(error + " (" + REPLAY_USAGE + ")");
  if (!replay.options.scriptPath.empty()) {
    std::string text;
    if (!ReadAll(replay.options.scriptPath, text)) return Fail("cannot read script " + replay.options.scriptPath);
    if (!ParseScript(text, replay.script, error)) return Fail(replay.options.scriptPath + ": " + error);
  }
  if (!replay.options.shotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(replay.options.shotDir, ec);
    if (!std::filesystem::is_directory(replay.options.shotDir)) {
      return Fail("cannot make the shot folder " + replay.options.shotDir);
    }
  }

  ScriptedRun run;
  run.seed = replay.options.seed;
  run.padWord = PadWord;
  run.closeAt = CloseAt;
  run.observer = Observe;
  run.user = &replay;
  run.recordDraws = replay.options.draws;
  run.shotFrames = replay.options.shots;
  run.shotDir = replay.options.shotDir;
  PlatUseScripted(run);

  const int code = RunGame();
  std::fflush(stdout);
  return code & 0xFF;
}
