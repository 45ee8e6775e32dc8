// SPDX-License-Identifier: MIT
// libFuzzer target: the WAV decoder.
#include "file_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzWav(data, size); }
