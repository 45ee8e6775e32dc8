// SPDX-License-Identifier: MIT
// libFuzzer target: the replay tool's script parser.
#include "replay_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzReplayScript(data, size); }
