// SPDX-License-Identifier: MIT
// The title screen: Start or Exit.
#pragma once

#include <cstdint>

struct TitleScene {
  int32_t cursor = 0;      // 0 Start, 1 Exit
  int32_t fading = 0;      // 1 from the frame of a confirmation on
  int32_t fadeLevel = 0;   // white overlay strength while fading
  int32_t frameCount = 0;  // frames of this visit, raised before drawing
  int32_t graphics[10];
};

void RunTitleScene();
