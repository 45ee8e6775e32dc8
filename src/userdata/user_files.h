// The player's own files: where they live and how they are written so that a
// crash never leaves half a file. Records, settings and saved runs all go
// through here; the game itself writes nothing.
#pragma once

#include <cstddef>
#include <string>

// $XDG_DATA_HOME/zumbo when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/zumbo; empty when neither names a place.
std::string UserDataDir();

// Creates dir and any missing parents (made 0700: other users have no business
// reading a player's records). True when dir exists as a folder afterwards.
bool MakeUserDataDir(const std::string& dir, std::string& reason);

// Replaces path's content in one step: a temporary file beside it is written
// and fsynced, renamed over path, and the folder fsynced. Killed at any
// instant, this leaves path with either its old or its new content.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string& reason);

enum class ReadStatus { Ok, Missing, TooLarge, Failed };
// Reads a whole file of at most maxBytes; reason says why on anything but Ok.
ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& content,
                         std::string& reason);
