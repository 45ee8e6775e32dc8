// SPDX-License-Identifier: MIT
// The player's controls kept between runs beside the sound setting
// ($XDG_DATA_HOME/zumbo/controls), in the text form of controls.h.
#pragma once

#include <string>

#include "controls/controls.h"

// The file's path in the player's folder dir; empty when dir is.
std::string ControlsPath(const std::string& dir);
// Loads the controls; a missing file gives the defaults silently, a bad one
// the defaults with one line on stderr that names the file and the fault.
Controls LoadControls(const std::string& path);
// Writes them atomically, creating the folder, under the folder's lock.
bool WriteControls(const std::string& path, const Controls& controls, std::string& reason);
// Posts the write to the writer thread, in place of one still waiting; a
// trouble is told on stderr.
void SaveControls(const std::string& path, const Controls& controls);
