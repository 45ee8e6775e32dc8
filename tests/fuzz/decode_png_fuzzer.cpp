// SPDX-License-Identifier: MIT
// libFuzzer target: DecodePng on arbitrary bytes.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzDecodePng(data, size); }
