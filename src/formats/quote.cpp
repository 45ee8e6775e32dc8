// SPDX-License-Identifier: MIT
#include "formats/quote.h"

// The cut at maxBytes happens before escaping, so the quoted result can be longer than maxBytes. A
// "..." after the closing quote marks a cut.
std::string QuoteForMessage(std::string_view text, size_t maxBytes) {
  static const char kHex[] = "0123456789abcdef";
  const bool cut = text.size() > maxBytes;
  if (cut) text = text.substr(0, maxBytes);
  std::string out = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Backslash and quote get a backslash, so "a'b" becomes 'a\'b'.
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      // Everything else that is not printable ASCII, newline included, becomes \x and two hex
      // digits, so a newline gives \x0a.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  out += '\'';
  if (cut) out += "...";
  return out;
}
