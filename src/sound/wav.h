// SPDX-License-Identifier: MIT
// The sound files: RIFF WAVE, 16-bit signed PCM, one channel, 48 kHz. The
// generator writes them, the game reads them; nothing else is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_caps.h"

constexpr int SOUND_RATE = 48000;

// false + reason for anything but a mono 16-bit 48 kHz PCM file within the limit.
bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string& reason);

// The bytes of a mono 16-bit PCM file at the given rate.
std::string EncodeWav(const std::vector<int16_t>& samples, int rate = SOUND_RATE);

// The header's sizes are 32-bit: a file holds at most this many sample bytes
// (a little over 12 hours at 48 kHz).
constexpr uint64_t WAV_MAX_DATA_BYTES = (uint64_t{0xFFFFFFFF} - 36) & ~uint64_t{1};
// The 44 bytes in front of `dataBytes` bytes of samples.
std::string WavHeader(uint32_t dataBytes, int rate = SOUND_RATE);
// The samples' bytes as the file holds them (little-endian), appended to `out`.
void AppendWavSamples(std::string& out, const int16_t* samples, size_t count);
