// SPDX-License-Identifier: MIT
// A saved run sent to a zumbo-server (docs/server.md) from the desktop.
#pragma once

#include <string>

// POSTs {"name", "run"} to serverUrl's /api/runs. true when the server
// stored it (or had it already); answer is the server's JSON or the reason.
bool SubmitRun(const std::string& serverUrl, const std::string& name, const std::string& runText,
               long& status, std::string& answer);
