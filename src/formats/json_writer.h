// SPDX-License-Identifier: MIT
// A small JSON writer for the replay tool's one-line objects: no spaces,
// numbers as the format wants them (whole numbers as integers, others in
// their shortest round-trip form), strings escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& Int(int64_t value);
  JsonWriter& Number(double value);
  JsonWriter& String(std::string_view value);
  JsonWriter& Null();

  const std::string& Text() const { return out_; }
  void Clear();

 private:
  void Separate();
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  std::string out_;
  bool needComma_ = false;
};

// The number as JSON: an integer when whole, else the shortest text that
// reads back to the same double.
std::string FormatJsonNumber(double value);
