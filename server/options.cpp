// SPDX-License-Identifier: MIT
#include "options.h"

#include <charconv>
#include <cstring>

// main appends this to every parse error.
const char* const SERVER_USAGE =
    "usage: zumbo-server --data DIR [--bind ADDR] [--port N] [--web DIR] [--database postgresql://...]"
    " [--workers N] [--queue N] [--rate N] [--trust-proxy]";

namespace {

// The whole text must be a number: from_chars stops at "80x" before the x, so ptr differs from end
// and the result is false. *text rejects an empty value, and a value past the range of long long
// fails through ec.
bool Number(const char* text, long long min, long long max, long long& out) {
  const char* end = text + std::strlen(text);
  const auto r = std::from_chars(text, end, out);
  return *text && r.ec == std::errc() && r.ptr == end && out >= min && out <= max;
}

}  // namespace

bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Flags without a value come first; every other argument takes the next one as its value.
    if (arg == "--verifier") {
      options.verifier = true;
      continue;
    }
    if (arg == "--trust-proxy") {
      options.trustProxy = true;
      continue;
    }
    // When the last argument needs a value, "--port" gives "--port needs a value", while a stray
    // "foo" gives "unexpected argument foo".
    if (i + 1 >= argc) {
      error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unexpected argument " + arg;
      return false;
    }
    const char* value = argv[++i];
    long long n = 0;
    if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--bind") {
      options.bind = value;
    } else if (arg == "--web") {
      options.webDir = value;
    } else if (arg == "--database") {
      options.databaseUrl = value;
    } else if (arg == "--port") {
      // The comma expression sets the error and returns false in one statement.
      if (!Number(value, 0, 65535, n)) return error = "--port takes 0 to 65535", false;
      options.port = static_cast<int>(n);
    } else if (arg == "--workers") {
      if (!Number(value, 1, 256, n)) return error = "--workers takes 1 to 256", false;
      options.workers = static_cast<int>(n);
    } else if (arg == "--queue") {
      // 0 is accepted and main passes it on as given, unlike -1, which stands for the default of
      // four per worker.
      if (!Number(value, 0, 100000, n)) return error = "--queue takes 0 to 100000", false;
      options.queue = static_cast<int>(n);
    } else if (arg == "--rate") {
      if (!Number(value, 1, 1000000, n)) return error = "--rate takes 1 to 1000000 submissions a minute", false;
      options.ratePerMinute = static_cast<double>(n);
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Options repeated on the line simply overwrite earlier ones; only the data folder is checked at
  // the end, and a worker does not need one.
  if (!options.verifier && options.dataDir.empty()) {
    error = "--data DIR is required";
    return false;
  }
  return true;
}
