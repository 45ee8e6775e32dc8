// SPDX-License-Identifier: MIT
// libFuzzer target: the archive lookup with the input as resource.dat.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

// The target runs in a folder of its own, but libFuzzer reads its corpus and
// writes crash inputs only after this point: relative paths on the command
// line are made absolute against where we were started, and crash inputs go
// there too unless told otherwise (the default "./" would be the temporary
// folder, removed at exit).
void AnchorPaths(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const std::filesystem::path start = std::filesystem::current_path();
  bool artifactsNamed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0 && !arg.empty() && arg[0] != '-') arg = std::filesystem::absolute(arg).string();
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      const std::string name = flag;
      if (arg.rfind(name, 0) == 0 && arg.size() > name.size()) {
        artifactsNamed = artifactsNamed || name != "-dict=";
        arg = name + std::filesystem::absolute(arg.substr(name.size())).string();
      }
    }
    args.push_back(arg);
  }
  if (!artifactsNamed) args.push_back("-artifact_prefix=" + start.string() + "/");
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AnchorPaths(argc, argv);
  FuzzArchiveSetUp();
  std::atexit(FuzzArchiveTearDown);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzArchiveLookup(data, size); }
