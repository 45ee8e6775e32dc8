// SPDX-License-Identifier: MIT
#include "submission.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "formats/run_script.h"

namespace {

// Decodes one UTF-8 sequence at text[at]; false for anything but the
// shortest form of a scalar value (no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool NextCodePoint(const std::string& text, size_t& at, uint32_t& cp) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  int extra = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F, extra = 1, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F, extra = 2, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07, extra = 3, min = 0x10000;
  } else {
    return false;
  }
  if (text.size() - at - 1 < static_cast<size_t>(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return false;
    cp = cp << 6 | (next & 0x3F);
  }
  if (extra > 0 && cp < min) return false;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += 1 + extra;
  return true;
}

// Characters that are no part of a name shown in a table: C0 and C1
// controls, DEL, line and paragraph separators, and the marks that turn the
// direction of the text around them (a name could reverse its neighbours).
bool Unshowable(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF;
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B); }

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

void AppendEntry(std::string& out, const ScriptEntry& entry) {
  if (entry.close) {
    for (int64_t i = 0; i < entry.count; ++i) out += "close\n";
    return;
  }
  char buffer[40];
  const int n = entry.count == 1
                    ? std::snprintf(buffer, sizeof buffer, "%x\n", static_cast<uint32_t>(entry.pad))
                    : std::snprintf(buffer, sizeof buffer, "%x*%lld\n", static_cast<uint32_t>(entry.pad),
                                    static_cast<long long>(entry.count));
  out.append(buffer, static_cast<size_t>(n));
}

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
// A body is one flat object: anything deeper is refused before a parser
// builds it, so no nesting depth can reach the parser's or the destructor's stack.
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::string NameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  size_t at = 0;
  int count = 0;
  bool onlySpaces = true;
  while (at < name.size()) {
    uint32_t cp = 0;
    if (!NextCodePoint(name, at, cp)) return "the name is not valid UTF-8";
    if (Unshowable(cp)) return "the name holds a control character";
    if (!IsSpace(cp)) onlySpaces = false;
    if (++count > NAME_MAX_CHARACTERS) return "the name is longer than 24 characters";
  }
  if (onlySpaces) return "the name is only spaces";
  return {};
}

bool NormaliseRun(const std::string& text, Submission& submission, std::string& error) {
  if (!ScriptSeedLine(text, submission.seed)) {
    error = "the run has no \"# seed S\" first line";
    return false;
  }
  Script script;
  if (!ParseScript(text, script, error)) {
    error = "the run is no saved run: " + error;
    return false;
  }
  if (!script.Frames(submission.frames) || submission.frames > RUN_MAX_FRAMES) {
    error = "the run is longer than two hours (" + std::to_string(RUN_MAX_FRAMES) + " frames)";
    return false;
  }
  // Comments go (a claim written in one changes nothing), runs of equal
  // entries become one, and the seed line is written one way: two texts of
  // the same run of the game are then one text.
  std::string& out = submission.runText;
  out = "# seed " + std::to_string(submission.seed) + "\n";
  size_t at = 0;
  ScriptEntry entry, pending;
  bool hasPending = false;
  while (script.Next(at, entry)) {
    if (hasPending && !entry.close && !pending.close && entry.pad == pending.pad) {
      pending.count += entry.count;  // no overflow: the whole run is at most RUN_MAX_FRAMES
      continue;
    }
    if (hasPending) AppendEntry(out, pending);
    pending = entry;
    hasPending = true;
  }
  if (hasPending) AppendEntry(out, pending);
  submission.hash = Sha256Hex(out);
  return true;
}

bool ParseSubmission(const std::string& body, Submission& submission, std::string& error) {
  if (body.size() > SUBMISSION_MAX_BYTES) {
    error = "the request is larger than " + std::to_string(SUBMISSION_MAX_BYTES >> 20) + " MiB";
    return false;
  }
  if (NestingDepth(body) > 1) {
    error = "the body must be one flat JSON object of strings";
    return false;
  }
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "the body is not a JSON object";
    return false;
  }
  for (const auto& item : json.items()) {
    if (item.key() != "name" && item.key() != "run") {
      error = "unknown field \"" + (NameProblem(item.key()).empty() ? item.key() : std::string("?")) +
              "\": send only \"name\" and \"run\"; the server computes the score from the run";
      return false;
    }
  }
  const auto name = json.find("name");
  const auto run = json.find("run");
  if (name == json.end() || !name->is_string()) {
    error = "\"name\" must be a string";
    return false;
  }
  if (run == json.end() || !run->is_string()) {
    error = "\"run\" must be a string (the saved run's text)";
    return false;
  }
  submission.name = name->get<std::string>();
  error = NameProblem(submission.name);
  if (!error.empty()) return false;
  return NormaliseRun(run->get_ref<const std::string&>(), submission, error);
}

std::string RunId(const std::string& hash) { return hash.substr(0, 16); }

bool LooksLikeRunId(const std::string& id) {
  if (id.size() != 16) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}
