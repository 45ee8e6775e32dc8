// SPDX-License-Identifier: MIT
#include "shell/link_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/quote.h"
#include "formats/run_script.h"
#include "links/run_link.h"
#include "links/submit_run.h"
#include "userdata/user_files.h"

namespace {

constexpr const char* LINK_USAGE =
    "usage: zumbo --link FILE [--page URL] | zumbo --submit FILE --server URL [--name NAME]";
// 16 MiB, the same limit that main.cpp uses when watching a run.
constexpr size_t RUN_MAX_BYTES = size_t{16} << 20;

// Exit code 2 is for bad arguments and unreadable runs; a submission the server does not store
// exits 1 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zumbo: %s\n", message.c_str());
  return 2;
}

// A saved run read and checked as --watch checks one.
bool ReadRun(const std::string& path, std::string& text, std::string& error) {
  const std::string shown = QuoteForMessage(path, 200);
  std::string reason;
  switch (ReadSmallFile(path, RUN_MAX_BYTES, text, reason)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: error = shown + ": no such file"; return false;
    case ReadStatus::TooLarge:
    case ReadStatus::Failed: error = shown + ": " + reason; return false;
  }
  // ScriptSeedLine and ParseScript only check the text here; text is passed on unchanged.
  int32_t seed = 0;
  Script script;
  if (!ScriptSeedLine(text, seed)) {
    error = shown + ": not a saved run (no \"# seed S\" first line)";
    return false;
  }
  if (!ParseScript(text, script, error)) {
    error = shown + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

bool IsRunLink(const std::string& argument) { return argument.find("#run=") != std::string::npos; }

bool RunLinkCommand(int argc, char** argv, int& code) {
  // Returns false for any other first argument, which leaves main to handle it.
  if (argc < 2 || (std::strcmp(argv[1], "--link") != 0 && std::strcmp(argv[1], "--submit") != 0)) return false;
  const bool link = std::strcmp(argv[1], "--link") == 0;
  std::string file, page, server, name;
  // Reads option/value pairs from argv[1] on, the first pair being the command and its file; a
  // repeated option keeps its last value. With an even argc the last option has no value and is
  // never read, and the check below turns that into an error. For example, --link f --page gives
  // argc 4.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == (link ? "--link" : "--submit")) file = value;
    else if (link && option == "--page") page = value;
    else if (!link && option == "--server") server = value;
    else if (!link && option == "--name") name = value;
    else return code = Fail("unknown arguments (" + std::string(LINK_USAGE) + ")"), true;
  }
  if (argc % 2 != 1 || file.empty() || (!link && server.empty())) {
    code = Fail(std::string("missing arguments (") + LINK_USAGE + ")");
    return true;
  }
  std::string text, error;
  if (!ReadRun(file, text, error)) return code = Fail(error), true;
  if (link) {
    std::printf("%s\n", RunLink(LinkPage(page), text).c_str());
    code = 0;
    return true;
  }
  // Without --name, the USER environment variable names the sender, or "player" when USER is unset
  // or empty.
  if (name.empty()) {
    const char* user = std::getenv("USER");
    name = user && *user ? user : "player";
  }
  long status = 0;
  std::string answer;
  const bool stored = SubmitRun(server, name, text, status, answer);
  // A non-zero status means the server answered; its status and answer go to stdout even when the
  // run was not stored.
  if (status != 0) std::printf("%ld %s\n", status, answer.c_str());
  else std::fprintf(stderr, "zumbo: cannot reach %s: %s\n", QuoteForMessage(server, 200).c_str(), answer.c_str());
  code = stored ? 0 : 1;
  return true;
}
