// SPDX-License-Identifier: MIT
// libFuzzer target: the sound setting's parser.
#include "file_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSoundSetting(data, size); }
