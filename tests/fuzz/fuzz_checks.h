// SPDX-License-Identifier: MIT
// What every fuzz target holds a parser's refusals to, and how it stops on a
// broken promise: an abort, which libFuzzer and the regression test both see.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void Broken(const char* promise, const std::string& detail) {
  std::fprintf(stderr, "broken promise: %s (%s)\n", promise, detail.c_str());
  std::abort();
}

// Whatever the input, a message must be safe to print as one line.
inline void CheckMessage(const std::string& message) {
  if (message.empty()) Broken("a refusal says why", message);
  if (message.size() > 600) Broken("a message stays short", message.substr(0, 80));
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) Broken("no control character in a message", message);
  }
}
