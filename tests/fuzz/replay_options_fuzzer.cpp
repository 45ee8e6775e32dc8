// SPDX-License-Identifier: MIT
// libFuzzer target: the replay tool's option parser.
#include "replay_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzReplayOptions(data, size); }
