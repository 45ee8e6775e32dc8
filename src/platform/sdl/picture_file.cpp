// SPDX-License-Identifier: MIT
// Picture files: from game path to RGBA pixels.
//
// Implements:
//   - game paths with '\' or '/' between folders; absolute paths, drive
//     names and "." / ".." / empty parts are refused, never repaired
//   - the archive rule: "<first folder>.<ext>", when it exists at the place
//     the folder is found (resource_paths.h: the working directory, beside
//     the executable, the install), is the only source of every file under
//     that folder;
//     only a zip is accepted, and it is looked at again on every load
//   - a 64 MiB cap on any file or member, checked before reading, and a cap
//     on the members an archive lists, checked before the library walks them
//   - PNG decoding through libpng's simplified API into 8-bit RGBA,
//     non-premultiplied, with side and memory limits checked from the header
// Does not implement:
//   - case-insensitive names (members and files match exactly)
//   - archives that stand in for deeper folders, or more than one per folder
//   - use from more than one thread
#include "platform/sdl/picture_file.h"

#include "platform/resource_paths.h"

#include <fcntl.h>
#include <physfs.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

// Everything this file remembers between calls. Mounted archives are kept
// with the identity of the file they came from, so that a replaced, removed
// or newly created archive is noticed on the next load.
struct ArchiveIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::string file;  // the name it was mounted by
};

struct ArchiveState {
  std::string extension;
  bool libraryUp = false;
  std::map<std::string, ArchiveIdentity> mounted;  // folder -> archive file
};

ArchiveState g_archives;


const char* ArchiveLibraryError() {
  return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

bool StartArchiveLibrary(std::string& reason) {
  if (g_archives.libraryUp) return true;
  if (PHYSFS_init(nullptr) == 0) {
    reason = std::string("cannot start the archive reader: ") + ArchiveLibraryError();
    return false;
  }
  // Our archives are zips. PhysicsFS would otherwise try every format it
  // knows on a file it does not recognise, and accept, say, a stray WAD.
  std::vector<std::string> others;
  for (const PHYSFS_ArchiveInfo** info = PHYSFS_supportedArchiveTypes(); *info != nullptr; ++info) {
    if (std::strcmp((*info)->extension, "ZIP") != 0) others.emplace_back((*info)->extension);
  }
  for (const std::string& ext : others) PHYSFS_deregisterArchiver(ext.c_str());
  g_archives.libraryUp = true;
  return true;
}

void Unmount(const std::string& folder) {
  auto it = g_archives.mounted.find(folder);
  if (it == g_archives.mounted.end()) return;
  PHYSFS_unmount(it->second.file.c_str());
  g_archives.mounted.erase(it);
}

uint64_t LittleEndian(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool ReadAt(int fd, uint64_t offset, uint8_t* into, size_t size) {
  while (size > 0) {
    const ssize_t got = pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    offset += static_cast<uint64_t>(got);
    size -= static_cast<size_t>(got);
  }
  return true;
}

// How many members a zip's end record says it lists, read the way the
// archive library reads it (the record nearest the end, its zip64 form when
// a locator precedes it) from the file's last 64 KiB: the library walks
// every one of them on mount, whatever the game then reads. NoEndRecord is
// left to the library, which refuses such a file on its own.
enum class MemberCount { Known, NoEndRecord, Unreadable };
MemberCount ArchiveMemberCount(const std::string& archive, uint64_t& count, std::string& reason) {
  constexpr size_t END_RECORD = 22, LOCATOR = 20, END_RECORD64 = 56, MAX_COMMENT = 65535;
  const int fd = open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open " + archive + ": " + std::strerror(errno);
    return MemberCount::Unreadable;
  }
  struct stat st {};
  MemberCount result = MemberCount::NoEndRecord;
  if (fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= END_RECORD) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, END_RECORD + MAX_COMMENT + LOCATOR));
    std::vector<uint8_t> tail(tailSize);
    const uint64_t tailStart = size - tailSize;
    if (!ReadAt(fd, tailStart, tail.data(), tailSize)) {
      reason = "cannot read " + archive;
      result = MemberCount::Unreadable;
    } else {
      for (size_t at = tailSize - END_RECORD + 1; at-- > 0;) {
        const uint8_t* end = tail.data() + at;
        if (std::memcmp(end, "PK\5\6", 4) != 0) continue;
        count = std::max(LittleEndian(end + 8, 2), LittleEndian(end + 10, 2));
        result = MemberCount::Known;
        if (at >= LOCATOR && std::memcmp(end - LOCATOR, "PK\6\7", 4) == 0) {
          uint8_t record[END_RECORD64];
          const uint64_t where = LittleEndian(end - LOCATOR + 8, 8);
          if (where > size - END_RECORD64 || !ReadAt(fd, where, record, sizeof record) ||
              std::memcmp(record, "PK\6\6", 4) != 0) {
            reason = archive + " is not a readable zip archive: its zip64 end record is missing";
            result = MemberCount::Unreadable;
          } else {
            count = std::max(LittleEndian(record + 24, 8), LittleEndian(record + 32, 8));
          }
        }
        break;
      }
    }
  }
  close(fd);
  return result;
}

bool SameFile(const ArchiveIdentity& a, const struct stat& st) {
  return a.device == st.st_dev && a.inode == st.st_ino && a.size == st.st_size &&
         a.modified.tv_sec == st.st_mtim.tv_sec && a.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The archive exists (st describes it); it is the only source for the member.
bool ReadArchiveMember(const SplitPath& path, const std::string& archive, const struct stat& st,
                       std::vector<uint8_t>& bytes, std::string& reason) {
  if (!S_ISREG(st.st_mode)) {
    reason = archive + " is not a regular file";
    return false;
  }
  if (!StartArchiveLibrary(reason)) return false;

  auto it = g_archives.mounted.find(path.folder);
  if (it != g_archives.mounted.end() && !SameFile(it->second, st)) Unmount(path.folder);
  if (g_archives.mounted.count(path.folder) == 0) {
    uint64_t members = 0;
    const MemberCount counted = ArchiveMemberCount(archive, members, reason);
    if (counted == MemberCount::Unreadable) return false;
    if (counted == MemberCount::Known && members > ARCHIVE_MAX_MEMBERS) {
      reason = archive + " lists " + std::to_string(members) + " members, more than the " +
               std::to_string(ARCHIVE_MAX_MEMBERS) + " an archive may hold";
      return false;
    }
    // Mounted under its folder's name, so "resource/title.png" inside
    // PhysicsFS is the member title.png of resource.dat and nothing else.
    if (PHYSFS_mount(archive.c_str(), path.folder.c_str(), 1) == 0) {
      reason = archive + " is not a readable zip archive";
      return false;
    }
    g_archives.mounted[path.folder] = ArchiveIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, archive};
  }

  const std::string inside = path.folder + "/" + path.rest;
  PHYSFS_Stat info{};
  if (PHYSFS_stat(inside.c_str(), &info) == 0) {
    reason = archive + " has no member " + path.rest;
    return false;
  }
  if (info.filetype != PHYSFS_FILETYPE_REGULAR) {
    reason = "member " + path.rest + " of " + archive + " is not a file";
    return false;
  }
  PHYSFS_File* file = PHYSFS_openRead(inside.c_str());
  if (file == nullptr) {
    reason = "cannot open member " + path.rest + " of " + archive + ": " + ArchiveLibraryError();
    return false;
  }
  const PHYSFS_sint64 length = PHYSFS_fileLength(file);
  if (length < 0 || static_cast<uint64_t>(length) > PICTURE_MAX_FILE_BYTES) {
    PHYSFS_close(file);
    reason = length < 0 ? "member " + path.rest + " of " + archive + " has no known size"
                        : SizeTooLarge("member " + path.rest + " of " + archive);
    return false;
  }
  bytes.assign(static_cast<size_t>(length), 0);
  const PHYSFS_sint64 got = PHYSFS_readBytes(file, bytes.data(), static_cast<PHYSFS_uint64>(length));
  PHYSFS_close(file);
  if (got != length) {
    bytes.clear();
    reason = "cannot read member " + path.rest + " of " + archive;
    return false;
  }
  return true;
}

// libpng sets aside a chunk's declared length before it reads the chunk, so a
// hundred bytes claiming a 2 GiB chunk would cost 2 GiB. No chunk of a sound
// file runs past the end of the data, and checking that bounds every such
// buffer by the file's own size. Files without the PNG signature, and what
// follows IEND, are left to libpng.
bool ChunksFitInData(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
  size_t at = 8;
  while (size - at >= 8) {
    const uint8_t* chunk = data + at;
    const uint32_t length = uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | chunk[3];
    if (length > size - at - 8 || size - at - 8 - length < 4) return false;  // data, then a 4-byte CRC
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    at += 12 + size_t{length};
  }
  return true;
}

}  // namespace

void SetArchiveExtension(const char* ext) {
  // Mounted archives are known by their file name, which holds the old
  // extension: let them go before it changes.
  std::map<std::string, ArchiveIdentity> mounted;
  mounted.swap(g_archives.mounted);
  for (const auto& entry : mounted) {
    PHYSFS_unmount(entry.second.file.c_str());
  }
  g_archives.extension = ext != nullptr ? ext : "";
}

ResourcePlace FindGameFolder(const char* gamePath) {
  SplitPath path;
  std::string reason;
  if (!SplitGamePath(gamePath, path, reason) || path.folder.empty()) return ResourcePlace{};
  return ChooseResourcePlace(path.folder, g_archives.extension, ResourcePlaces());
}

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  SplitPath path;
  if (!SplitGamePath(gamePath, path, reason)) return false;
  if (path.folder.empty()) return ReadPlainFile(path.plain, bytes, reason);
  const ResourcePlace place = ChooseResourcePlace(path.folder, g_archives.extension, ResourcePlaces());
  if (!place.found) {
    reason = "no " + path.folder + " folder" + (g_archives.extension.empty() ? "" : " or " + path.folder + "." + g_archives.extension) +
             " where the game looks";
    return false;
  }
  path.plain = place.prefix + path.plain;
  if (g_archives.extension.empty()) return ReadPlainFile(path.plain, bytes, reason);

  const std::string archive = place.prefix + path.folder + "." + g_archives.extension;
  struct stat st {};
  if (stat(archive.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      // It may well exist; we just cannot see it. Falling back to the
      // folder would read files the archive is meant to replace.
      reason = "cannot look for " + archive + ": " + std::strerror(errno);
      return false;
    }
    Unmount(path.folder);
    return ReadPlainFile(path.plain, bytes, reason);
  }
  return ReadArchiveMember(path, archive, st, bytes, reason);
}

namespace {

// The shared decoding: header checks, then the pixels in the given libpng
// format into memory the destination hands out.
bool DecodePngAs(const uint8_t* data, size_t size, uint32_t format, const PixelDestination& destination,
                 std::string& reason) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (data == nullptr || size == 0) {
    reason = "empty file";
    return false;
  }
  if (!ChunksFitInData(data, size)) {
    reason = "damaged PNG: a chunk runs past the end of the file";
    return false;
  }
  if (png_image_begin_read_from_memory(&image, data, size) == 0) {
    reason = std::string("not a readable PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Only the header has been read so far: refuse absurd sides before a
  // single pixel buffer exists.
  if (image.width == 0 || image.height == 0 || image.width > PICTURE_MAX_SIDE ||
      image.height > PICTURE_MAX_SIDE) {
    reason = "picture size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " is outside 1.." + std::to_string(PICTURE_MAX_SIDE);
    png_image_free(&image);
    return false;
  }
  image.format = format;
  // A 16-bit file without colour-space chunks is taken as sRGB like an 8-bit
  // one; libpng would otherwise assume linear light and brighten it.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  int pitch = 0;
  std::string why = "no memory for the picture's pixels";
  uint8_t* rows = destination(static_cast<int>(image.width), static_cast<int>(image.height), &pitch, why);
  if (rows == nullptr || pitch < static_cast<int>(PNG_IMAGE_ROW_STRIDE(image))) {
    reason = why;
    png_image_free(&image);
    return false;
  }
  // finish_read releases libpng's state whether it succeeds or not.
  if (png_image_finish_read(&image, nullptr, rows, pitch, nullptr) == 0) {
    reason = std::string("damaged PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedPicture& out, std::string& reason) {
  out = DecodedPicture{};
  DecodedPicture picture;
  const auto intoVector = [&picture](int width, int height, int* pitch, std::string&) {
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<size_t>(width) * height * 4);
    *pitch = width * 4;
    return picture.rgba.data();
  };
  if (!DecodePngAs(data, size, PNG_FORMAT_RGBA, intoVector, reason)) return false;
  out = std::move(picture);
  return true;
}

bool DecodePngBgraInto(const uint8_t* data, size_t size, const PixelDestination& destination, std::string& reason) {
  return DecodePngAs(data, size, PNG_FORMAT_BGRA, destination, reason);
}

namespace {

// Reads the file, then decodes its bytes; a decoding failure names the file.
template <typename Decode>
bool ReadThenDecode(const char* gamePath, std::string& reason, Decode decode) {
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(gamePath, bytes, reason)) return false;
  if (!decode(bytes)) {
    reason = std::string(gamePath) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool LoadPictureFileBgraInto(const char* gamePath, const PixelDestination& destination, std::string& reason) {
  return ReadThenDecode(gamePath, reason, [&](const std::vector<uint8_t>& bytes) {
    return DecodePngBgraInto(bytes.data(), bytes.size(), destination, reason);
  });
}

bool LoadPictureFile(const char* gamePath, DecodedPicture& out, std::string& reason) {
  out = DecodedPicture{};
  return ReadThenDecode(gamePath, reason, [&](const std::vector<uint8_t>& bytes) {
    return DecodePng(bytes.data(), bytes.size(), out, reason);
  });
}

void CloseArchives() {
  if (!g_archives.libraryUp) return;
  g_archives.mounted.clear();
  // Deinit unmounts whatever is still mounted.
  PHYSFS_deinit();
  g_archives.libraryUp = false;
}
