/*
 * Appends JSON text to one string. needComma_ decides whether the next value needs a leading
 * comma: Begin calls and Key clear it, and values and End calls set it. Callers must pair every
 * Begin with its End, because nothing here checks nesting. Clear resets the string and the flag so
 * one writer can build a fresh line each frame.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::Separate() {
  // Each value after the first in a container is preceded by exactly one comma.
  if (needComma_) out_ += ',';
  needComma_ = true;
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  String(key);
  out_ += ':';
  // The value that follows a key must not be preceded by a comma.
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
          out_ += c;  // UTF-8 passes through as it is
        }
    }
  }
  out_ += '"';
  return *this;
}

void JsonWriter::Clear() {
  out_.clear();
  needComma_ = false;
}

std::string FormatJsonNumber(double value) {
  // JSON has no infinities or NaN; the game never draws with them, but a
  // reader must still get valid JSON.
  if (!std::isfinite(value)) return "null";
  // Whole numbers below 2^53, where a double still holds every integer exactly, are printed with
  // no decimal point: 3.0 becomes "3".
  if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char buffer[40];
  // to_chars with no format gives the shortest text that reads back as the same double, so 0.25
  // stays "0.25".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
