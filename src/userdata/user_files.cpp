/*
 * Finds the player's folder from XDG_DATA_HOME or HOME, creates it a level at a time, writes a
 * file by writing a temporary file beside it and renaming that over it, and reads a file whole
 * within a size bound. WriteFileAtomically writes with WriteAll, fsyncs and closes the temporary
 * file, renames it, then fsyncs the folder that FolderOf names. Any failure before the rename
 * removes the temporary file and leaves path as it was. Every failure fills reason through Why
 * with the errno text.
 */
#include "userdata/user_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Why(const std::string& what, int error) { return what + ": " + std::strerror(error); }

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take fewer bytes than asked, so it loops; EINTR is retried, and a return of zero
// counts as failure rather than spinning.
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

// "records.txt" gives ".", "/x" gives "/" and "/a/b/c" gives "/a/b".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
  // Each prefix that ends before a '/' or at the end is made in turn: "/h/u/d" makes "/h", "/h/u",
  // "/h/u/d"; an existing one (EEXIST) is passed.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = Why("cannot create " + part, errno);
      return false;
    }
  }
  // A file already standing at dir also gives EEXIST above, so this is where it is refused.
  if (!IsDir(dir)) {
    reason = dir + " is not a folder";
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string& reason) {
  // mkostemp replaces the six X's in temp itself, which is why it gets the string's writable
  // buffer.
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = Why("cannot write beside " + path, errno);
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
  if (rename(temp.c_str(), path.c_str()) != 0) {
    reason = Why("cannot replace " + path, errno);
    unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  const int dirFd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& content,
                         std::string& reason) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = Why("cannot read " + path, errno);
    return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = path + " is not a regular file";
    close(fd);
    return ReadStatus::Failed;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = Why("cannot read " + path, errno);
      close(fd);
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    // With maxBytes 5000 and a 5001-byte file, 4096 bytes are kept, then 905 more would make 5001,
    // so the call returns TooLarge with content emptied.
    if (content.size() + static_cast<size_t>(n) > maxBytes) {
      reason = path + " is larger than " + std::to_string(maxBytes) + " bytes";
      close(fd);
      content.clear();
      return ReadStatus::TooLarge;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ReadStatus::Ok;
}
