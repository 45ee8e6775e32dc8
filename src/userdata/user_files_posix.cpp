// SPDX-License-Identifier: MIT
#include "userdata/user_files.h"

#include "userdata/leftover_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Symbolic links followed in a row before a path is taken as a loop.
constexpr int MAX_LINKS = 40;

std::string Why(const std::string& what, int error) { return what + ": " + std::strerror(error); }

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or a new entry is durable only once the folder is on disk too.
bool SyncFolder(const std::string& folder, std::string& reason) {
  // O_DIRECTORY makes the open fail on anything but a folder, so a file at that name is reported,
  // not synced.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = Why("cannot open the folder " + folder + " to sync it", errno);
    return false;
  }
  // EINVAL: a file system that has nothing to sync for folders.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  // errno is kept before close, which may change it, so the reason names the fsync's error.
  const int error = errno;
  close(fd);
  if (!synced) reason = Why("cannot sync the folder " + folder, error);
  return synced;
}

// The file a path leads to through any symbolic links (which may not exist
// yet: a dangling link's file is created where the link points).
bool FollowLinks(const std::string& path, std::string& target, std::string& reason) {
  // Returns true as soon as lstat fails or finds no link, so a missing name is its own target.
  target = path;
  for (int hop = 0; hop < MAX_LINKS; ++hop) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // A reported size of 0 falls back to 256 bytes; readlink adds no terminator, so the string is
    // cut to the n bytes read.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) {
      reason = Why("cannot read the link " + target, errno);
      return false;
    }
    link.resize(static_cast<size_t>(n));
    // A relative link is taken from the link's own folder: "/d/r.txt" leading to "x/r.txt" gives
    // "/d/x/r.txt".
    target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
  }
  reason = path + ": too many symbolic links";
  return false;
}

// Words for the kind of a file that is not regular, used only in ReadSmallFile's reasons.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

}  // namespace

std::string UserDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and would follow the
  // working directory around: ignore them.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zumbo";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/zumbo";
  return "";
}

bool MakeUserDataDir(const std::string& dir, std::string& reason) {
  if (dir.empty()) {
    reason = "no folder for the player's files (neither XDG_DATA_HOME nor HOME is set)";
    return false;
  }
  if (IsDir(dir)) return true;
  // Prefixes are made from the top down, so "/h/u/d" tries "/h", "/h/u", "/h/u/d"; each one this
  // call makes is synced into its parent, and one that existed is not.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      reason = Why("cannot create " + part, errno);
      return false;
    }
    // FolderOf("/h") is "/", so the first new level is synced into the root.
    if (!SyncFolder(FolderOf(part), reason)) return false;
  }
  if (!IsDir(dir)) {
    reason = dir + " is not a folder";
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string& reason) {
  std::string target;
  // The temporary file goes beside the link's target, not the link, so the rename replaces that
  // file and the link itself stays.
  if (!FollowLinks(path, target, reason)) return false;
  // The name ends in PARTIAL_SUFFIX and six letters, which IsLeftoverName recognises if a kill
  // leaves it behind.
  std::string temp = target + PARTIAL_SUFFIX + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = Why("cannot write beside " + target, errno);
    return false;
  }
  if (!WriteAll(fd, content) || fsync(fd) != 0) {
    reason = Why("cannot write " + temp, errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  if (close(fd) != 0) {
    reason = Why("cannot write " + temp, errno);
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    reason = Why("cannot replace " + target, errno);
    unlink(temp.c_str());
    return false;
  }
  // The new content is already in place when this sync runs, so false here does not mean path kept
  // its old content.
  return SyncFolder(FolderOf(target), reason);
}

ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& content,
                         std::string& reason) {
  content.clear();
  // The type first: opening a FIFO waits for a writer, and a device may do
  // anything when opened.
  struct stat st;
  // stat follows links, so a link to a regular file is read like the file.
  if (stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
  }
  // Picks the status for a file seen and refused: Failed when it is not regular, TooLarge
  // otherwise.
  auto refuse = [&](const struct stat& seen) {
    if (!S_ISREG(seen.st_mode)) {
      reason = std::string("not a regular file (") + KindOf(seen.st_mode) + ")";
      return ReadStatus::Failed;
    }
    reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return ReadStatus::TooLarge;
  };
  // With maxBytes 4096, a 5000-byte regular file is refused here as TooLarge before any open.
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) return refuse(st);
  // Non-blocking all the same: the file may be swapped between the two looks.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
  }
  // The opened file is checked again, since the name may have been swapped for a FIFO or device
  // after the stat.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const ReadStatus status = refuse(st);
    close(fd);
    return status;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      close(fd);
      content.clear();
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    // Still bounded while reading: the file may grow after the checks above.
    if (content.size() + static_cast<size_t>(n) > maxBytes) {
      reason = "larger than " + std::to_string(maxBytes) + " bytes";
      close(fd);
      content.clear();
      return ReadStatus::TooLarge;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ReadStatus::Ok;
}

// Returns 0 when the folder cannot be listed. lstat is used, so a link or folder with a leftover's
// name is never removed; only successful unlinks are counted.
int RemoveLeftoverFiles(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!IsLeftoverName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(listing);
  return removed;
}

// POSIX rename replaces an existing path in one step; on failure errno stays as rename set it.
bool MoveFileOver(const std::string& temp, const std::string& path) {
  return rename(temp.c_str(), path.c_str()) == 0;
}
