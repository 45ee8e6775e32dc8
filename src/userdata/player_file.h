// SPDX-License-Identifier: MIT
// A small file of the player's own (a setting, a marker) kept as every save
// is: its folder made if need be, the write made whole or not at all, under
// the folder's lock. Run it on the writer thread (file_writer.h).
#pragma once

#include <string>

// path's folder is the part before its last '/'. false with reason when the
// folder cannot be made or the file written.
bool KeepPlayerFile(const std::string& path, const std::string& content, std::string& reason);
