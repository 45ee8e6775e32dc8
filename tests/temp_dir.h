// SPDX-License-Identifier: MIT
// A folder of one test's own under /tmp, removed with all it holds afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& label = "zumbo-test") {
    std::string name = "/tmp/" + label + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
    path = name;
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken its own permissions away to provoke a failure.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};
