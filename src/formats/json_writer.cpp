// SPDX-License-Identifier: MIT
#include "formats/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Puts a comma before every value except the first in a container and a value right after a key.
void JsonWriter::Separate() {
  if (needComma_) out_ += ',';
  needComma_ = true;
}

// Clears the flag after the bracket so the first element gets no comma.
JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  out_ += bracket;
  needComma_ = false;
  return *this;
}

// Writes no comma, but sets the flag so the next sibling gets one.
JsonWriter& JsonWriter::Close(char bracket) {
  out_ += bracket;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() { return Open('{'); }
JsonWriter& JsonWriter::EndObject() { return Close('}'); }
JsonWriter& JsonWriter::BeginArray() { return Open('['); }
JsonWriter& JsonWriter::EndArray() { return Close(']'); }

// Clears the flag after the colon so the value follows with no comma: BeginObject, Key("f"),
// Int(3), Key("scene") gives {"f":3,"scene":.
JsonWriter& JsonWriter::Key(std::string_view key) {
  String(key);
  out_ += ':';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  Separate();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Number(double value) {
  Separate();
  out_ += FormatJsonNumber(value);
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  Separate();
  out_ += '"';
  for (const char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (u < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
          out_ += escaped;
        } else {
          // Bytes of 0x80 and above are copied unchanged.
          out_ += c;  // UTF-8 passes through as it is
        }
    }
  }
  out_ += '"';
  return *this;
}

// Resets the writer so it can build the next line.
void JsonWriter::Clear() {
  out_.clear();
  needComma_ = false;
}

#if defined(__EMSCRIPTEN__)
namespace {

// What std::to_chars(double) writes, for a standard library without it (the
// browser build's): the fewest significant digits that read back as the same
// double, in fixed or scientific notation, whichever is shorter (fixed on a
// tie), the exponent with at least two digits.
std::string ShortestRoundTrip(double value) {
  char buffer[64];
  int digits = 1;
  // Tries 1 to 17 significant digits; 17 always reads back for a double, so the loop never runs
  // past it. For 0.1, "%.0e" gives "1e-01", which reads back, so 1 digit is enough.
  for (; digits < 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
  const std::string sci = buffer;
  const bool negative = sci[0] == '-';
  const size_t e = sci.find('e');
  std::string mantissa;
  // Keeps only the digits, without the sign or the point.
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (sci[i] != '.') mantissa += sci[i];
  }
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string fixed = negative ? "-" : "";
  const int count = static_cast<int>(mantissa.size());
  // For 0.1 (mantissa "1", exponent -1), fixed is "0.1" and scientific is "1e-01", so fixed wins.
  // For 1e20, fixed is a 1 with twenty zeros and scientific is "1e+20", so scientific wins.
  if (exponent >= count - 1) {
    fixed += mantissa + std::string(static_cast<size_t>(exponent - (count - 1)), '0');
  } else if (exponent >= 0) {
    fixed += mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." + mantissa.substr(static_cast<size_t>(exponent + 1));
  } else {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
  }
  std::string scientific = negative ? "-" : "";
  scientific += mantissa.substr(0, 1);
  if (count > 1) scientific += "." + mantissa.substr(1);
  char exp[8];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += exp;
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace
#endif

std::string FormatJsonNumber(double value) {
  // JSON has no infinities or NaN; the game never draws with them, but a
  // reader must still get valid JSON.
  if (!std::isfinite(value)) return "null";
  // Whole values below 2^53 are written as integers: 3.0 gives "3", and -0.0 gives "0".
  if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
#if defined(__EMSCRIPTEN__)
  return ShortestRoundTrip(value);
#else
  char buffer[40];
  // std::to_chars with no format gives the shortest text that reads back to the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
#endif
}
