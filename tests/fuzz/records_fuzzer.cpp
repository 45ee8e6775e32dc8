// SPDX-License-Identifier: MIT
// libFuzzer target: the records file.
#include "file_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzRecords(data, size); }
