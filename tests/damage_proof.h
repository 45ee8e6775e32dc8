// SPDX-License-Identifier: MIT
// The proof of the screen updates. Live, the software path redraws only the
// part of a frame that can differ from the frame shown before it, over that
// frame's pixels. Here every frame is drawn twice with the real renderer:
// whole, over a back buffer full of noise, and damage-only, over the pixels
// the damage-only path left the frame before (as the window would hold them).
// The two must be the same picture, pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_state.h"

class DamageProof {
 public:
  // Checks the frame the platform holds now (Plat.frame), as the flip would
  // present it, and takes it as the shown frame. Needs the in-memory
  // renderer. false, with the first difference in why, when they differ.
  bool CheckFrame(std::string* why);

  int frames() const { return frames_; }
  int wholeFrames() const { return wholeFrames_; }  // frames redrawn whole (first, changed lists)
  int64_t damagedPixels() const { return damagedPixels_; }

 private:
  bool started_ = false;
  FrameList shown_;
  std::vector<uint32_t> shownPixels_;
  std::vector<uint32_t> whole_;
  int frames_ = 0, wholeFrames_ = 0;
  int64_t damagedPixels_ = 0;
};

// Pictures the drawing programs below draw from: the game's own files, a
// tile of a strip and a handle that holds nothing. Loads them with the
// platform up (offscreen); false when a file is missing.
struct ProofPictures {
  std::vector<int> handles;   // per slot
  std::vector<int> files;     // which file each slot holds now
};
bool LoadProofPictures(ProofPictures& pictures);
// Loads the slots' first files again where a program changed them.
void ResetProofPictures(ProofPictures& pictures);

// Plays bytes as a program of frames of drawing operations through the
// platform's drawing calls: operations appended, removed, moved, changed,
// swapped, pictures released and loaded again into reused handles, the
// filter switched, frames ended. Each frame is checked; false at the first
// that fails. Any bytes are a valid program; it ends after maxFrames frames.
bool PlayDrawingProgram(const uint8_t* data, size_t size, ProofPictures& pictures, DamageProof& proof,
                        std::string* why, int maxFrames = 1 << 30);
