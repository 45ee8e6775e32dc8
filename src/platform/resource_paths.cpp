// Implements: the places a data folder is looked for, from the executable's
// real path (/proc/self/exe, so a link in a bin folder leads to the real
// install), and the choice of the first place that holds the folder.
// Does not: read files (picture_file.cpp), or look anywhere on a system
// without /proc but the working directory.
#include "platform/resource_paths.h"

#include <sys/stat.h>

#include <cerrno>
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
    std::error_code error;
    const fs::path exe = fs::canonical("/proc/self/exe", error);
    return ResourcePlacesFor(error ? std::string() : exe.string(), ZUMBO_DATA_FROM_BIN);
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
    // ':' would name a drive or a stream on the system the game came from;
    // PhysicsFS refuses it too.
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
