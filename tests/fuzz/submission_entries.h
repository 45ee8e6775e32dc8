// SPDX-License-Identifier: MIT
// The body of the score server's fuzz target, shared by the libFuzzer program
// and the test that replays its committed inputs.
#pragma once

#include <cstddef>
#include <cstdint>

// ParseSubmission on the bytes as a POST /api/runs body. Aborts when a
// refusal gives no reason, or an acceptance breaks the reader's promises: a
// name that passes its own check, a run within the frame cap whose normal
// form is its own normal form.
int FuzzSubmission(const uint8_t* data, size_t size);
