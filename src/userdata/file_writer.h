// SPDX-License-Identifier: MIT
// The writer thread: every write of the player's files runs here, one after
// another in the order posted, so that no frame waits for the disk (an fsync
// may take longer than a frame). A page has no threads: there a write runs
// as it is posted.
#pragma once

#include <functional>
#include <string>

// Runs write on the writer thread after everything posted before it. A write
// posted with a key replaces one of the same key that has not started yet (a
// setting changed again before it was written is written once).
void PostFileWrite(std::function<void()> write, const std::string& key = "");

// Waits until every write posted so far is done: before the program ends.
void FinishFileWrites();
