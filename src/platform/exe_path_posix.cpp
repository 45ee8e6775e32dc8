// SPDX-License-Identifier: MIT
// Implements: the executable's real path through /proc, on systems that have
// it (Linux); elsewhere the game looks in the working directory alone.
#include "platform/resource_paths.h"

#include <filesystem>
#include <system_error>

std::string ExecutableRealPath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}
