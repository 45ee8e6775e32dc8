#include "replay_entries.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/run_script.h"
#include "replay/options.h"

namespace {

[[noreturn]] void Broken(const char* promise, const std::string& detail) {
  std::fprintf(stderr, "broken promise: %s (%s)\n", promise, detail.c_str());
  std::abort();
}

// Whatever the input, a message must be safe to print as one line.
void CheckMessage(const std::string& message) {
  if (message.empty()) Broken("a refusal says why", message);
  if (message.size() > 600) Broken("a message stays short", message.substr(0, 80));
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) Broken("no control character in a message", message);
  }
}

}  // namespace

int FuzzReplayScript(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    CheckMessage(error);
    if (error.rfind("line ", 0) != 0) Broken("a script error names its line", error);
    return 0;
  }
  int64_t start = 0;
  for (size_t i = 0; i < script.entries.size() && i < 64; ++i) {
    const ScriptEntry& entry = script.entries[i];
    if (entry.count < 1) Broken("every entry lasts a frame or more", std::to_string(entry.count));
    const ScriptEntry got = script.At(start);
    if (got.pad != entry.pad || got.close != entry.close) Broken("an entry's first frame is that entry", "");
    if (entry.count > INT64_MAX - start) break;
    start += entry.count;
  }
  script.At(INT64_MAX);
  script.At(0);
  script.At(INT64_MAX);
  return 0;
}

int FuzzReplayOptions(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"zumbo-replay"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ReplayOptions options;
  std::string error;
  if (!ParseReplayOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
    CheckMessage(error);
    return 0;
  }
  if (options.frames != -1 && options.frames < 1) Broken("frames are -1 or 1 or more", std::to_string(options.frames));
  if (options.shotDir.empty() != options.shots.empty()) Broken("shots come with their folder", options.shotDir);
  for (const int64_t frame : options.shots) {
    if (frame < 0) Broken("shot frames are 0 or more", std::to_string(frame));
  }
  return 0;
}
