// SPDX-License-Identifier: MIT
#include "submission_entries.h"

#include <cstdlib>
#include <string>

#include "submission.h"

// Runs one fuzz input and returns 0 unless std::abort has already ended the run.
int FuzzSubmission(const uint8_t* data, size_t size) {
  // The bytes become the body as they are, embedded zero bytes included, so no input is cut short.
  const std::string body(reinterpret_cast<const char*>(data), size);
  Submission s;
  std::string error;
  if (!ParseSubmission(body, s, error)) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (!NameProblem(s.name).empty() || s.frames < 0 || s.frames > RUN_MAX_FRAMES) std::abort();
  Submission again;
  // Normalising the accepted run's own text again must give back the same text, hash, frame count
  // and seed.
  if (!NormaliseRun(s.runText, again, error) || again.runText != s.runText || again.hash != s.hash ||
      again.frames != s.frames || again.seed != s.seed) {
    std::abort();
  }
  return 0;
}
