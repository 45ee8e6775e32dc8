// SPDX-License-Identifier: MIT
// Implements: the places a data folder is looked for, from the executable's
// real path (exe_path_*.cpp), and the choice of the first place that holds
// the folder.
// Also reads a plain file under the input caps, for both backends.
// Does not: read archives (the SDL backend's picture_file.cpp), or look
// anywhere on a system without /proc but the working directory.
#include "platform/resource_paths.h"

#include "platform/input_caps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef ZUMBO_DATA_FROM_BIN
#define ZUMBO_DATA_FROM_BIN "../share/zumbo"
#endif

namespace fs = std::filesystem;

std::vector<std::string> ResourcePlacesFor(const std::string& exeRealPath, const std::string& dataFromBin) {
  std::vector<std::string> places{""};
  if (exeRealPath.empty()) return places;
  const fs::path bin = fs::path(exeRealPath).parent_path();
  for (const fs::path& place : {bin, (bin / dataFromBin).lexically_normal()}) {
    std::string text = place.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    bool seen = false;
    for (const std::string& earlier : places) seen = seen || earlier == text;
    if (!seen && !text.empty()) places.push_back(text);
  }
  return places;
}

const std::vector<std::string>& ResourcePlaces() {
  static const std::vector<std::string> places = [] {
    return ResourcePlacesFor(ExecutableRealPath(), ZUMBO_DATA_FROM_BIN);
  }();
  return places;
}

ResourcePlace ChooseResourcePlace(const std::string& folder, const std::string& ext,
                                  const std::vector<std::string>& places) {
  ResourcePlace choice;
  std::error_code error;
  const std::string cwd = fs::current_path(error).string();
  for (const std::string& place : places) {
    const std::string shown = place.empty() ? (error ? std::string(".") : cwd) : place;
    bool seen = false;
    for (const std::string& earlier : choice.tried) seen = seen || earlier == shown;
    if (seen) continue;
    choice.tried.push_back(shown);
    const std::string prefix = place.empty() ? "" : place + "/";
    struct stat st {};
    bool holds = stat((prefix + folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!holds && !ext.empty()) {
      holds = stat((prefix + folder + "." + ext).c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
    }
    if (holds) {
      choice.found = true;
      choice.prefix = prefix;
      return choice;
    }
  }
  return choice;
}

bool SplitGamePath(const char* gamePath, SplitPath& out, std::string& reason) {
  if (gamePath == nullptr || gamePath[0] == '\0') {
    reason = "empty path";
    return false;
  }
  std::vector<std::string> parts(1);
  for (const char* c = gamePath; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += *c;
    }
  }
  if (parts.front().empty()) {
    reason = std::string("absolute path refused: ") + gamePath;
    return false;
  }
  for (const std::string& part : parts) {
    // ':' would name a drive or a stream on the system the game came from.
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) {
      reason = std::string("path refused: ") + gamePath;
      return false;
    }
  }
  out.plain.clear();
  for (const std::string& part : parts) {
    if (!out.plain.empty()) out.plain += '/';
    out.plain += part;
  }
  if (parts.size() == 1) {
    out.folder.clear();
    out.rest = out.plain;
  } else {
    out.folder = parts.front();
    out.rest = out.plain.substr(out.folder.size() + 1);
  }
  return true;
}

std::string SizeTooLarge(const std::string& name) {
  return name + " is larger than " + std::to_string(PICTURE_MAX_FILE_BYTES >> 20) + " MiB";
}

bool ReadPlainFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  // O_NONBLOCK so that a FIFO planted under the game's name cannot stall the
  // open; it is refused below as not a regular file.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    reason = path + " is not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > PICTURE_MAX_FILE_BYTES) {
    close(fd);
    reason = SizeTooLarge(path);
    return false;
  }
  // Read to the end rather than trust st_size: the file may change under us.
  bytes.assign(static_cast<size_t>(st.st_size), 0);
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > PICTURE_MAX_FILE_BYTES) {
        close(fd);
        bytes.clear();
        reason = SizeTooLarge(path);
        return false;
      }
      bytes.resize(bytes.size() + 4096);
    }
    ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  close(fd);
  if (used > PICTURE_MAX_FILE_BYTES) {
    bytes.clear();
    reason = SizeTooLarge(path);
    return false;
  }
  bytes.resize(used);
  return true;
}
