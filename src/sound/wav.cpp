// SPDX-License-Identifier: MIT
#include "sound/wav.h"

#include <cstring>

namespace {

// p[3] is widened to uint32_t first, since p[3] << 24 as int would shift into the sign bit for
// bytes of 0x80 and above.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string& reason) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    reason = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const uint32_t length = Le32(chunk + 4);
    // Written as a subtraction because the loop guard keeps size - at - 8 from underflowing,
    // whereas at + 8 + length could wrap.
    if (length > size - at - 8) {
      reason = "a chunk runs past the end of the file";
      return false;
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) {
        reason = "format chunk too short";
        return false;
      }
      // Checks the format tag (1, PCM), the channel count, the sample rate and the bits per sample
      // at offset 14. Byte rate and block align are not checked.
      if (Le16(body) != 1 || Le16(body + 2) != 1 || Le32(body + 4) != SOUND_RATE || Le16(body + 14) != 16) {
        reason = "not 16-bit mono PCM at 48000 Hz";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        reason = "sample data before the format";
        return false;
      }
      // An odd trailing byte is dropped. The function returns at the first data chunk, so chunks
      // after it are never looked at.
      const size_t count = length / 2;
      if (count > SOUND_MAX_SAMPLES) {
        reason = "longer than " + std::to_string(SOUND_MAX_SAMPLES / SOUND_RATE) + " seconds";
        return false;
      }
      samples.resize(count);
      for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
      return true;
    }
    // RIFF pads odd-length chunks to an even size, hence the extra byte.
    at += 8 + size_t{length} + (length & 1);
  }
  reason = haveFormat ? "no sample data" : "no format chunk";
  return false;
}

// Always 44 bytes. The RIFF size is the file size minus 8: 800 samples give dataBytes 1600, RIFF
// size 1636 and a file of 1644 bytes.
std::string WavHeader(uint32_t dataBytes, int rate) {
  std::string out;
  out += "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);                              // PCM
  Put16(out, 1);                              // one channel
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate) * 2);  // bytes a second
  Put16(out, 2);                              // bytes a frame
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  return out;
}

void AppendWavSamples(std::string& out, const int16_t* samples, size_t count) {
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (size_t i = 0; i < count; ++i) Put16(out, static_cast<uint16_t>(samples[i]));
}

std::string EncodeWav(const std::vector<int16_t>& samples, int rate) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = WavHeader(bytes, rate);
  // Reserving the whole file up front lets the samples append without reallocating.
  out.reserve(44 + size_t{bytes});
  AppendWavSamples(out, samples.data(), samples.size());
  return out;
}
