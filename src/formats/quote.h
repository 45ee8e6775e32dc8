// SPDX-License-Identifier: MIT
// Outside text shown in a message, made safe to print.
#pragma once

#include <string>
#include <string_view>

// The text in single quotes with every byte outside printable ASCII, the
// backslash and the quote escaped (\r, \t, \\, \', else \xNN), so a
// NUL cannot cut the message short, a CR cannot hide what follows, and an
// escape sequence never reaches the terminal. Long text is cut after
// maxBytes with "..." after the closing quote.
std::string QuoteForMessage(std::string_view text, size_t maxBytes = 60);
