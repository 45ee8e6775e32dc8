// SPDX-License-Identifier: MIT
#include "platform/archive/zip_member.h"

#include "platform/input_caps.h"
#include "platform/resource_paths.h"

#include <unzip.h>

#include <algorithm>
#include <memory>

namespace {

struct CloseZip {
  void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, CloseZip>;

// What the member's header says, or why it cannot be read at all.
bool LocateMember(unzFile zip, const std::string& archive, const std::string& member, unz_file_info64& info,
                  std::string& reason) {
  const std::string named = "member " + member + " of " + archive;
  // Case-sensitive, as plain files on the game's own platform are.
  constexpr int CASE_SENSITIVE = 1;
  if (unzLocateFile(zip, member.c_str(), CASE_SENSITIVE) != UNZ_OK) {
    // A zip lists a folder as its name and a slash.
    reason = unzLocateFile(zip, (member + "/").c_str(), CASE_SENSITIVE) == UNZ_OK
                 ? named + " is not a file"
                 : archive + " has no member " + member;
    return false;
  }
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    reason = "cannot read the header of " + named;
    return false;
  }
  // Made on a Unix system, the member's mode is in the top half of its
  // attributes: a link's content is where it points, never to be followed.
  constexpr unsigned MADE_ON_UNIX = 3, FILE_TYPE = 0170000, LINK = 0120000;
  if (info.version >> 8 == MADE_ON_UNIX && (info.external_fa >> 16 & FILE_TYPE) == LINK) {
    reason = named + " is a link";
    return false;
  }
  if (info.flag & 1) {
    reason = named + " is encrypted";
    return false;
  }
  if (info.uncompressed_size > PICTURE_MAX_FILE_BYTES) {
    reason = SizeTooLarge(named);
    return false;
  }
  return true;
}

}  // namespace

bool ReadZipMember(const std::string& archive, const std::string& member, std::vector<uint8_t>& bytes,
                   std::string& reason) {
  bytes.clear();
  // Opening reads the end records alone; nothing walks the members yet.
  const Zip zip(unzOpen64(archive.c_str()));
  if (!zip) {
    reason = archive + " is not a readable zip archive";
    return false;
  }
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
    reason = archive + " is not a readable zip archive";
    return false;
  }
  // Finding a member walks the list: its length is capped before that.
  if (global.number_entry > ARCHIVE_MAX_MEMBERS) {
    reason = archive + " lists " + std::to_string(global.number_entry) + " members, more than the " +
             std::to_string(ARCHIVE_MAX_MEMBERS) + " an archive may hold";
    return false;
  }
  unz_file_info64 info{};
  if (!LocateMember(zip.get(), archive, member, info, reason)) return false;

  const std::string named = "member " + member + " of " + archive;
  if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
    reason = "cannot open " + named + " (packed in a way this reader does not know)";
    return false;
  }
  // The header's size is believed only as far as the cap: one byte more is
  // asked for, and a member that has it says less than it holds.
  bytes.resize(static_cast<size_t>(info.uncompressed_size) + 1);
  size_t done = 0;
  int got = 0;
  while (done < bytes.size()) {
    const size_t want = std::min<size_t>(bytes.size() - done, size_t{1} << 20);
    got = unzReadCurrentFile(zip.get(), bytes.data() + done, static_cast<unsigned>(want));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  const int closed = unzCloseCurrentFile(zip.get());
  if (got < 0 || done != info.uncompressed_size || closed != UNZ_OK) {
    bytes.clear();
    reason = got < 0 || closed == UNZ_CRCERROR ? named + " is damaged"
             : done > info.uncompressed_size   ? named + " holds more than its header says"
                                               : named + " is shorter than its header says";
    return false;
  }
  bytes.resize(done);
  return true;
}
