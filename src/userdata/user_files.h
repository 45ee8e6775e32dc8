// SPDX-License-Identifier: MIT
// The player's own files: where they live, how they are read so that no file
// can hold the game up, and how they are written so that a crash never leaves
// half a file. Records, settings and saved runs all go through here; the game
// itself writes nothing. Writes run on the writer thread (file_writer.h),
// each under the folder's lock (folder_lock.h).
#pragma once

#include <cstddef>
#include <string>

// $XDG_DATA_HOME/zumbo when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/zumbo; empty when neither names a place.
std::string UserDataDir();

// Creates dir and any missing parents (made 0700: other users have no business
// reading a player's records), each new folder synced into its parent. True
// when dir exists as a folder afterwards.
bool MakeUserDataDir(const std::string& dir, std::string& reason);

// Replaces path's content in one step: a temporary file beside it is written
// and fsynced, renamed over path, and the folder fsynced. Killed at any
// instant, this leaves path with either its old or its new content (and at
// worst a temporary file, which RemoveLeftoverFiles takes away). A path that
// is a symbolic link keeps its link: the file it leads to is replaced.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string& reason);

// Puts the file temp in path's place in one step, replacing what is there
// (Windows' C library refuses to rename over a file; POSIX replaces it).
// false with errno set when it cannot.
bool MoveFileOver(const std::string& temp, const std::string& path);

enum class ReadStatus { Ok, Missing, TooLarge, Failed };
// Reads a whole regular file of at most maxBytes; reason (which does not
// repeat the path) says why on anything but Ok. Anything else, a FIFO or a
// device, is refused before it is read, and no open waits for a writer.
ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& content,
                         std::string& reason);

// Removes what writes killed midway left in folder: the temporary files of
// WriteFileAtomically. Run under the folder's lock, so that no live write's
// file is taken. Returns how many went.
int RemoveLeftoverFiles(const std::string& folder);
