// SPDX-License-Identifier: MIT
#include "replay/options.h"

#include <charconv>
#include <string_view>

#include "formats/quote.h"

namespace {

// Succeeds only when the whole text is one base-10 number that fits T: empty text, a trailing
// character (as in "12x") or a value too large for T all give false. A leading '-' is accepted for
// signed types, but a '+' or whitespace is not.
template <typename T>
bool ParseDecimal(std::string_view text, T& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Appends each comma-separated frame to shots, so repeated --shot options add up and duplicates
// are kept. An empty piece, as in "3,,5" or "3,", fails the whole list, and frames parsed before
// the bad piece stay in shots.
bool ParseShotList(std::string_view text, std::vector<int64_t>& shots) {
  while (true) {
    const size_t comma = text.find(',');
    int64_t frame = 0;
    // With no comma left, substr(0, npos) takes the rest of the text as the last frame.
    if (!ParseDecimal(text.substr(0, comma), frame) || frame < 0) return false;
    shots.push_back(frame);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

// Options may come in any order and may repeat. A later --seed, --script, --frames, --audio or
// --shots replaces the earlier value, while --shot accumulates.
bool ParseReplayOptions(int argc, const char* const* argv, ReplayOptions& options, std::string& error) {
  bool haveSeed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--seed" || arg == "--script" || arg == "--frames" || arg == "--shots" ||
                            arg == "--shot" || arg == "--audio";
    if (takesValue && i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    // Skipping past the value keeps it from being read as an option. So "--seed --quiet" takes
    // "--quiet" as the seed and fails the number check.
    const std::string_view value = takesValue ? std::string_view(argv[++i]) : std::string_view();
    // An empty name would read as "no script" or the working folder.
    if ((arg == "--script" || arg == "--shots") && value.empty()) {
      error = std::string(arg) + (arg == "--script" ? " needs a file name" : " needs a folder name");
      return false;
    }
    if (arg == "--seed") {
      if (!ParseDecimal(value, options.seed)) {
        // The range in the message is simply int32_t's range, enforced by the parse overflowing.
        error = "--seed must be a decimal number from -2147483648 to 2147483647, not " + QuoteForMessage(value);
        return false;
      }
      haveSeed = true;
    } else if (arg == "--script") {
      options.scriptPath = value;
    } else if (arg == "--frames") {
      // The default of -1 for frames can only come from leaving --frames out.
      if (!ParseDecimal(value, options.frames) || options.frames < 1) {
        error = "--frames must be a decimal number of 1 or more, not " + QuoteForMessage(value);
        return false;
      }
    } else if (arg == "--draws") {
      options.draws = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--overlay") {
      options.overlay = true;
    } else if (arg == "--sounds") {
      options.sounds = true;
    } else if (arg == "--audio") {
      if (value.empty()) {
        error = "--audio needs a file name";
        return false;
      }
      options.audioPath = value;
    } else if (arg == "--shots") {
      options.shotDir = value;
    } else if (arg == "--shot") {
      if (!ParseShotList(value, options.shots)) {
        error = "--shot takes frame numbers separated by commas, not " + QuoteForMessage(value);
        return false;
      }
    } else {
      error = "unknown option " + QuoteForMessage(arg);
      return false;
    }
  }
  // A script may carry its seed on its first line; whether it does is known
  // once it is read.
  if (!haveSeed && options.scriptPath.empty()) {
    error = "--seed is required";
    return false;
  }
  // When this is false, the seed must come from the script.
  options.seedGiven = haveSeed;
  // Either both options are given or neither is. For example, "--shot 10" without "--shots DIR"
  // fails.
  if (options.shotDir.empty() != options.shots.empty()) {
    error = "--shots DIR and --shot LIST go together";
    return false;
  }
  return true;
}
