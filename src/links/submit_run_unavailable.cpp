// SPDX-License-Identifier: MIT
// SubmitRun in a build without libcurl (a cross-build that has none): the
// command is there and says why it cannot send.
#include "links/submit_run.h"

bool SubmitRun(const std::string&, const std::string&, const std::string&, long& status, std::string& answer) {
  status = 0;
  answer = "this build of the game cannot send runs (it was built without libcurl)";
  return false;
}
