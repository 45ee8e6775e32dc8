// SPDX-License-Identifier: MIT
// A submission as the server takes it: the JSON body of POST /api/runs read,
// the player's name and the saved run checked, the run put in its one
// normal form (the text the server stores, serves and hashes). No HTTP, no
// database, no game: the fuzz target runs exactly this.
#pragma once

#include <cstdint>
#include <string>

// Past these a submission is refused before anything runs.
constexpr size_t SUBMISSION_MAX_BYTES = 4u << 20;   // the request body
constexpr int64_t RUN_MAX_FRAMES = 2 * 60 * 60 * 60;  // two hours at 60 frames a second
constexpr int NAME_MAX_CHARACTERS = 24;

struct Submission {
  std::string name;     // as given: valid UTF-8, 1 to 24 code points
  int32_t seed = 0;     // from the run's "# seed S" first line
  int64_t frames = 0;   // the run's frames, all its entries together
  std::string runText;  // the normal form: seed line, then one entry a line, equal neighbours merged
  std::string hash;     // SHA-256 of runText, 64 lowercase hex digits
};

// Why a name is refused, or empty when it is fine: not UTF-8, no character,
// more than NAME_MAX_CHARACTERS, a control or direction-changing character,
// or nothing but spaces.
std::string NameProblem(const std::string& name);

// Reads the body {"name": "...", "run": "..."}. Any other key is refused, a
// claimed score above all: the server computes it. false with a message for
// the player.
bool ParseSubmission(const std::string& body, Submission& submission, std::string& error);

// The saved run's normal form and its figures; false with a message when the
// text is no saved run or is longer than RUN_MAX_FRAMES.
bool NormaliseRun(const std::string& text, Submission& submission, std::string& error);

// A run's id: the first 16 hex digits of its hash.
std::string RunId(const std::string& hash);
bool LooksLikeRunId(const std::string& id);
