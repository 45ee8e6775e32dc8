// SPDX-License-Identifier: MIT
// libFuzzer target: a saved run as --watch reads it.
#include "file_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSavedRun(data, size); }
