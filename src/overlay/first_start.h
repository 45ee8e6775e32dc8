// SPDX-License-Identifier: MIT
// A player's first start: How to play opens by itself once. A marker file in
// the player's folder ("welcomed") says it has been shown.
#pragma once

#include <string>

// Whether dir holds no marker yet; false for "" (no folder: nothing would
// remember the answer, and a player without one is asked every time).
bool PlayerIsNew(const std::string& dir);
// Leaves the marker, on the writer thread like every write of the player's files.
void MarkPlayerWelcomed(const std::string& dir);
