// SPDX-License-Identifier: MIT
// libFuzzer target: the body of POST /api/runs as zumbo-server reads it.
#include <cstddef>
#include <cstdint>

#include "submission_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSubmission(data, size); }
