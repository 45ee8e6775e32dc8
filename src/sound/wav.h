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
