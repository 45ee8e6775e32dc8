// SPDX-License-Identifier: MIT
// The desktop's commands for sharing runs: --link FILE [--page URL] prints a
// saved run's link, --submit FILE --server URL [--name NAME] sends it to a
// zumbo-server. Neither starts the game.
#pragma once

#include <string>

// true when argv is one of these commands; code is then its exit code.
bool RunLinkCommand(int argc, char** argv, int& code);

// Whether a --watch argument is a link ("...#run=...") rather than a file.
bool IsRunLink(const std::string& argument);
