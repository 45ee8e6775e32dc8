// SPDX-License-Identifier: MIT
// libFuzzer target of the screen updates: any bytes are a program of frames
// of drawing operations; every frame redrawn damage-only over the frame shown
// before must equal its whole redraw.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "damage_proof.h"

namespace {
ProofPictures pictures;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game's pictures are read from the repository, as the game reads them.
  if (chdir(ZUMBO_SOURCE_DIR) != 0) std::abort();
  PlatUseOffscreen();
  // The font is opened once here, not inside the first input that draws text.
  if (PlatInit() != 0 || !LoadProofPictures(pictures) || !TextOpenFont()) {
    std::fprintf(stderr, "damage_fuzzer: no platform: %s\n", PlatLastError());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetProofPictures(pictures);
  DamageProof proof;
  std::string why;
  // Each frame is drawn twice over the whole screen, slowly under the
  // sanitizers: a few frames an input keep the runs coming.
  if (!PlayDrawingProgram(data, size, pictures, proof, &why, 8)) {
    std::fprintf(stderr, "damage_fuzzer: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
