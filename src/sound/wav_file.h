// SPDX-License-Identifier: MIT
// A WAV file written while its samples are made, so that a recording of any
// length costs a small buffer, never the whole sound in memory. The samples go
// to a temporary file beside the path; the header's sizes are filled in at
// the end, the file synced and renamed over the path. Whatever fails, the path
// keeps what it held before: never a truncated file that looks whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WavFile {
  std::string path;  // where the file goes (a link's target, when path was a link)
  std::string temp;  // written until the end; empty when none is open
  int fd = -1;
  uint64_t dataBytes = 0;
  std::string pending;  // bytes not yet written
  std::string error;    // the first failure, once there was one
};

// Makes the temporary file and writes the header. false with a reason when the
// path could not take a WAV: its folder cannot be written, or the path is no
// regular file (the sizes are written last, which a pipe or device cannot take).
bool OpenWavFile(WavFile& file, const std::string& path, std::string& reason);

// Adds samples. false (with file.error) once a write failed or the sound
// outgrew what a WAV's 32-bit sizes hold; later calls then do nothing.
bool AppendWavFile(WavFile& file, const int16_t* samples, size_t count);

// Writes what is left and the sizes, syncs, and puts the file in place.
// false with a reason (the temporary file is then gone too).
bool FinishWavFile(WavFile& file, std::string& reason);

// Removes the temporary file of a file never finished.
void AbandonWavFile(WavFile& file);
