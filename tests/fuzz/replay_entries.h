// SPDX-License-Identifier: MIT
// The bodies of the replay tool's fuzz targets, shared by the libFuzzer
// programs and the regression test.
#pragma once

#include <cstddef>
#include <cstdint>

// ParseScript on the bytes as a script; then the entries are walked forward,
// back and to the largest frame. Aborts when an error message breaks its
// promises (one line, the line named, nothing a terminal would act on) or a
// lookup disagrees with the parsed entries.
int FuzzReplayScript(const uint8_t* data, size_t size);

// ParseReplayOptions on the bytes split at NUL into arguments. Aborts when a
// refusal has no safe message or an acceptance breaks the options' rules.
int FuzzReplayOptions(const uint8_t* data, size_t size);
