// SPDX-License-Identifier: MIT
#include "sound/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/wav.h"
#include "userdata/user_files.h"

namespace {

// Samples are written in pieces of this size.
constexpr size_t WRITE_BYTES = size_t{1} << 16;

// Loops over short writes and retries EINTR. A write of 0 bytes is turned into EIO so the loop
// cannot spin forever.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Fail(WavFile& file, const std::string& why) {
  // Keeps only the first error, and always returns false so callers can return its result
  // directly.
  if (file.error.empty()) file.error = why;
  return false;
}

bool FailErrno(WavFile& file, const char* doing) { return Fail(file, std::string(doing) + ": " + std::strerror(errno)); }

// "a/b.wav" gives "a", "/b.wav" gives "/", and "b.wav" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Flush(WavFile& file) {
  // pending is cleared only after all of it has been written.
  if (!WriteAll(file.fd, file.pending.data(), file.pending.size())) return FailErrno(file, "cannot write");
  file.pending.clear();
  return true;
}

}  // namespace

bool OpenWavFile(WavFile& file, const std::string& path, std::string& reason) {
  // Resets every field, so a file reused from an earlier run starts with no error and no byte
  // count.
  file = WavFile{};
  file.path = path;
  // Through a link to the file it names: the link stays a link.
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist yet, in which case the path is kept as given.
  // stat then fails too, which lets a new file through.
  if (realpath(path.c_str(), resolved) != nullptr) file.path = resolved;
  struct stat st {};
  if (stat(file.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reason = "not a regular file (a WAV's sizes are written last, which a pipe or device cannot take)";
    return false;
  }
  // Made with the mode any new file gets (mkstemp's would be private), under
  // a name no other file has.
  for (int n = 0; file.fd < 0 && n < 100; ++n) {
    // The name "<path>.<pid>-<n>.part" is tried for n from 0 to 99. O_EXCL makes a name that is
    // already taken fail with EEXIST, which moves on to the next n; any other error stops the
    // loop.
    file.temp = file.path + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".part";
    file.fd = open(file.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) {
    reason = std::string("cannot make a file beside it: ") + std::strerror(errno);
    file.temp.clear();
    return false;
  }
  // A header with zero sizes goes first, as a placeholder. FinishWavFile rewrites it at offset 0
  // once the byte count is known.
  file.pending = WavHeader(0);
  return true;
}

bool AppendWavFile(WavFile& file, const int16_t* samples, size_t count) {
  if (!file.error.empty() || file.fd < 0) return false;
  // Divided rather than multiplied so that count * 2 cannot overflow. This keeps dataBytes within
  // WAV_MAX_DATA_BYTES, so its cast to 32 bits in FinishWavFile is exact.
  if (count > (WAV_MAX_DATA_BYTES - file.dataBytes) / 2) {
    return Fail(file, "the sound outgrew what a WAV file holds (" + std::to_string(WAV_MAX_DATA_BYTES >> 20) +
                          " MiB of samples, about " + std::to_string(WAV_MAX_DATA_BYTES / 2 / SOUND_RATE / 3600) +
                          " hours)");
  }
  file.dataBytes += uint64_t{count} * 2;
  AppendWavSamples(file.pending, samples, count);
  // Samples gather in pending until it reaches 64 KiB, and are then written in one go.
  return file.pending.size() < WRITE_BYTES || Flush(file);
}

bool FinishWavFile(WavFile& file, std::string& reason) {
  // The order is flush, header, fsync, close, rename, then fsync the folder. The first failure is
  // kept and the temporary file is removed.
  bool ok = file.error.empty() && file.fd >= 0 && Flush(file);
  if (ok) {
    const std::string header = WavHeader(static_cast<uint32_t>(file.dataBytes));
    if (pwrite(file.fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
      ok = FailErrno(file, "cannot write");
    } else if (fsync(file.fd) != 0) {
      ok = FailErrno(file, "cannot write");
    }
  }
  // The descriptor is closed even after a failure; a close error is recorded only if nothing
  // failed before it.
  if (file.fd >= 0 && close(file.fd) != 0 && ok) ok = FailErrno(file, "cannot write");
  file.fd = -1;
  if (ok && !MoveFileOver(file.temp, file.path)) ok = FailErrno(file, "cannot put the file in place");
  if (!ok) {
    AbandonWavFile(file);
    reason = file.error;
    return false;
  }
  // Cleared so that a later AbandonWavFile cannot unlink the file just put in place.
  file.temp.clear();
  // The rename lasts only once the folder's entry is on disk.
  const int folder = open(FolderOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // If the folder cannot be opened or synced, the result is still true.
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

// Resets fd and temp, so a second call does nothing further.
void AbandonWavFile(WavFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.temp.empty()) unlink(file.temp.c_str());
  file.temp.clear();
}
