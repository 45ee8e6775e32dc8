// SPDX-License-Identifier: MIT
// A saved run as a link: the page's address, "#run=", then the run's text
// compressed (raw deflate) and written in base64url, so the run travels in
// the address itself and any copy of the page, on any host, can play it.
#pragma once

#include <string>

// The link of a run's text under the page's address (any "#..." of it dropped).
std::string RunLink(const std::string& pageUrl, const std::string& runText);

// The run's text from a link (or from the bare part after "#run=");
// false with a reason when it holds none, or one larger than maxBytes.
bool RunFromLink(const std::string& link, size_t maxBytes, std::string& runText, std::string& error);

// The page address links use: the given one, else $ZUMBO_PAGE_URL, else the
// page `make serve` serves.
std::string LinkPage(const std::string& given);
