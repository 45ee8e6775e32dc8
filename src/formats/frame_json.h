// SPDX-License-Identifier: MIT
// One frame of a scripted run as the replay tool prints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/json_writer.h"
#include "platform/platform.h"

// Writes the frame object: index, scene, pad, generator, the object of the
// scene whose frame it is, the drawing operations when draws is given, and
// the names of the frame's sound cues when sounds is given.
void WriteFrameJson(JsonWriter& json, int64_t frame, const std::vector<DrawOp>* draws,
                    const std::vector<std::string>* sounds = nullptr);
