// SPDX-License-Identifier: MIT
// One member of a zip archive, read whole through zlib's minizip: the only
// code that sees an archive's insides. The archive is opened, read and closed
// on every call, so a replaced or removed archive is noticed on the next one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads member (a name inside the archive, parts joined with '/', matched
// exactly) of the zip at archive. Refused with a reason: anything but a zip,
// an archive listing more than ARCHIVE_MAX_MEMBERS, a missing member, a
// folder, a link, an encrypted member, one over PICTURE_MAX_FILE_BYTES (by its header,
// before any of it is inflated, and by what it inflates to), and a damaged
// one (its stream or its checksum). Never holds more than the cap.
bool ReadZipMember(const std::string& archive, const std::string& member, std::vector<uint8_t>& bytes,
                   std::string& reason);
