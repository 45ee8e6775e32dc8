// SPDX-License-Identifier: MIT
// Picture files: PNG decoding of good and hostile bytes, the archive rule,
// bounded reading. PNGs are built here chunk by chunk so that every header
// field and checksum can be set exactly; archives are made with `zip`.
#include "platform/sdl/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// ---- Largest single allocation, to show a refusal comes before the buffer --

namespace {
// Highest byte count requested from the global operator new since it was last reset to zero; tests
// reset it, run a refusal, then require it to stay small, so the refusal must come before any
// large allocation.
std::atomic<size_t> g_largestNew{0};
}

// Plain malloc and free underneath; GCC cannot tell that from a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  size_t seen = g_largestNew.load();
  // On failure compare_exchange_weak reloads the current maximum into seen, so the loop retries
  // only while this request is still larger; concurrent allocations therefore can only raise the
  // value.
  while (n > seen && !g_largestNew.compare_exchange_weak(seen, n)) {
  }
  // malloc(0) may return null, so a zero-byte request asks for one byte instead of throwing
  // bad_alloc.
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms free with free() to match the malloc above; the sized form ignores its size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// ---- A small PNG writer: stored deflate blocks, any header we like ---------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Bitwise reflected CRC-32 as PNG uses it; inverting on entry and exit lets a returned value be
  // passed back in as crc to continue over more bytes.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for odd values, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG lengths, header fields and CRCs, and the zlib Adler-32 trailer, are all big-endian.
void PutBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A zlib stream of uncompressed blocks: enough for libpng, no zlib needed here.
Bytes ZlibStored(const Bytes& data) {
  // Standard zlib header for deflate with a 32 KiB window and no preset dictionary; the two bytes
  // form a multiple of 31 as zlib requires.
  Bytes out{0x78, 0x01};
  size_t at = 0;
  // A do-while so that empty data still yields one final stored block of length 0, which a zlib
  // stream needs; 70000 bytes would give blocks of 65535 and 4465.
  do {
    const size_t len = std::min<size_t>(65535, data.size() - at);
    const bool last = at + len == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(len));
    out.push_back(static_cast<uint8_t>(len >> 8));
    // A stored block's length is followed by its one's complement, both little-endian, unlike the
    // big-endian trailer.
    out.push_back(static_cast<uint8_t>(~len));
    out.push_back(static_cast<uint8_t>(~len >> 8));
    out.insert(out.end(), data.begin() + at, data.begin() + at + len);
    at += len;
  } while (at < data.size());
  // Adler-32 over the uncompressed data, modulo 65521, written high sum first.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(out, (b << 16) | a);
  return out;
}

// Lays out length, four-letter type, payload and a CRC taken over type and payload only, never the
// length.
Bytes Chunk(const char* type, const Bytes& payload) {
  Bytes out;
  PutBe32(out, static_cast<uint32_t>(payload.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), payload.begin(), payload.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe32(out, Crc32(body.data(), body.size()));
  return out;
}

const Bytes kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Writes whatever depth, colour type and sizes it is given, unchecked, so tests can build headers
// a decoder must refuse, such as zero width or 4-bit RGBA.
Bytes Ihdr(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced = false) {
  Bytes p;
  PutBe32(p, width);
  PutBe32(p, height);
  p.push_back(static_cast<uint8_t>(depth));
  p.push_back(static_cast<uint8_t>(colourType));
  p.push_back(0);  // deflate
  p.push_back(0);  // adaptive filtering
  p.push_back(interlaced ? 1 : 0);
  return Chunk("IHDR", p);
}

// Concatenates in order; Encode and the damaged-file cases use it to assemble a file from
// signature and chunks.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

enum { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

// Greyscale and palette both carry one sample per pixel; for a palette that sample is the index.
int Channels(int colourType) {
  switch (colourType) {
    case RGB: return 3;
    case GREY_ALPHA: return 2;
    case RGBA: return 4;
    default: return 1;
  }
}

// A picture before encoding; its fields are filled positionally by brace initialisers throughout,
// so their order matters.
struct RawPng {
  uint32_t width = 0, height = 0;
  int colourType = RGBA;
  int depth = 8;
  bool interlaced = false;
  // Each sample must fit the chosen depth: 0 to 255 at 8 bits, a palette index below 16 at 4 bits,
  // and so on.
  std::vector<uint16_t> samples;  // row-major, Channels() per pixel
  Bytes plte;                     // RGB triples
  Bytes trns;                     // raw tRNS payload
};

// Filtered scanlines (filter 0) of the pixels x0, x0+dx, ... on rows y0, y0+dy, ...
void AppendScanlines(const RawPng& png, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy, Bytes& out) {
  // Every row, including each row of an interlaced pass, starts with filter byte 0 and is followed
  // by its raw bytes.
  const int channels = Channels(png.colourType);
  for (uint32_t y = y0; y < png.height; y += dy) {
    out.push_back(0);
    uint32_t acc = 0;
    int bits = 0;
    for (uint32_t x = x0; x < png.width; x += dx) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t s = png.samples[(size_t(y) * png.width + x) * channels + c];
        if (png.depth == 16) {
          out.push_back(static_cast<uint8_t>(s >> 8));
          out.push_back(static_cast<uint8_t>(s));
        } else {
          // Sub-byte samples are packed most significant bits first; with depth 1 eight samples
          // fill one byte before it is written.
          acc = (acc << png.depth) | s;
          bits += png.depth;
          if (bits == 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            bits = 0;
          }
        }
      }
    }
    // A partly filled last byte is shifted to the top and zero-padded; nine 1-bit pixels
    // 1,0,1,1,0,0,0,0,1 give 0xB0 then 0x80.
    if (bits > 0) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  }
}

Bytes ImageData(const RawPng& png) {
  Bytes raw;
  if (!png.interlaced) {
    AppendScanlines(png, 0, 0, 1, 1, raw);
  } else {
    // Adam7 passes as start column, start row, column step, row step.
    static const std::array<std::array<uint32_t, 4>, 7> passes{{
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    for (const auto& p : passes) {
      // A pass whose start column or row is outside the picture has no pixels and, per PNG,
      // contributes not even filter bytes; at width 1 the passes starting at columns 4, 2 and 1
      // are skipped.
      if (p[0] < png.width && p[1] < png.height) AppendScanlines(png, p[0], p[1], p[2], p[3], raw);
    }
  }
  return raw;
}

Bytes Encode(const RawPng& png) {
  // PLTE and tRNS are placed after IHDR and before IDAT, the order PNG requires.
  Bytes out = Join({kSignature, Ihdr(png.width, png.height, png.depth, png.colourType, png.interlaced)});
  if (!png.plte.empty()) out = Join({out, Chunk("PLTE", png.plte)});
  if (!png.trns.empty()) out = Join({out, Chunk("tRNS", png.trns)});
  return Join({out, Chunk("IDAT", ZlibStored(ImageData(png))), Chunk("IEND", {})});
}

// A w x h RGBA picture, small ones with every pixel different:
// (x*20, y*40, x+y, 255 - x*y), each kept within a byte.
RawPng Gradient(uint32_t w, uint32_t h, bool interlaced = false) {
  // Pixel (2,1) is (40, 40, 3, 253): 2*20, 1*40, 2+1 and 255-2.
  RawPng png{w, h, RGBA, 8, interlaced, {}, {}, {}};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      png.samples.insert(png.samples.end(), {uint16_t(x * 20 & 0xFF), uint16_t(y * 40 & 0xFF),
                                             uint16_t((x + y) & 0xFF), uint16_t(255 - (x * y & 0x7F))});
  return png;
}

// Takes the bytes by value so each call damages its own copy; at() throws rather than writing past
// the end.
Bytes WithByteFlipped(Bytes bytes, size_t at) {
  bytes.at(at) ^= 0xFF;
  return bytes;
}

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Reads one pixel from a tightly packed 4-bytes-per-pixel buffer, with no bounds check on x or y.
std::array<uint8_t, 4> PixelAt(const DecodedPicture& pic, int x, int y) {
  const size_t at = (size_t(y) * pic.width + x) * 4;
  return {pic.rgba[at], pic.rgba[at + 1], pic.rgba[at + 2], pic.rgba[at + 3]};
}

// ---- Decoding: a table of good and damaged files -----------------------------

struct Probe {
  int x, y;
  std::array<uint8_t, 4> rgba;
};

// Expectations for one input; reasonHas defaults to "", which find() matches at position 0, so
// failing cases without it only need a non-empty reason.
struct DecodeCase {
  const char* name;
  Bytes bytes;
  bool ok;
  int width = 0, height = 0;
  std::vector<Probe> probes{};
  const char* reasonHas = "";
};

std::vector<DecodeCase> DecodeCases() {
  const Bytes good = Encode(Gradient(3, 2));
  // Offset 29: 8 signature bytes, 8 for IHDR length and type, 13 payload bytes, so this is the
  // first CRC byte.
  const size_t ihdrCrc = 8 + 8 + 13;  // signature, IHDR length + type, payload
  // Offset 41: the signature, the whole 25-byte IHDR chunk and the IDAT length and type, so this
  // is the first byte of IDAT data.
  const size_t idatFirstByte = 8 + 25 + 8;

  RawPng half = Gradient(3, 2);
  // Three RGBA pixels, one row; the header used below still claims two rows, so the stream ends
  // one 13-byte row early.
  half.samples.resize(3 * 4);  // pixel rows for one line only
  half.height = 1;
  const Bytes oneRowOfTwo =
      Join({kSignature, Ihdr(3, 2, 8, RGBA), Chunk("IDAT", ZlibStored(ImageData(half))), Chunk("IEND", {})});

  Bytes badFilterRows = ImageData(Gradient(3, 2));
  // Byte 0 is the first row's filter type; PNG defines only 0 to 4.
  badFilterRows[0] = 7;

  std::vector<DecodeCase> cases;
  // Probes follow the Gradient formula, e.g. (2,0) is 2*20, 0, 2, 255.
  cases.push_back({"rgba 8-bit keeps straight alpha", good, true, 3, 2,
                   {{0, 0, {0, 0, 0, 255}}, {2, 0, {40, 0, 2, 255}}, {2, 1, {40, 40, 3, 253}}}});
  {
    RawPng p{2, 1, RGBA, 8, false, {200, 100, 50, 128, 10, 20, 30, 0}, {}, {}};
    cases.push_back({"half transparent colour is not premultiplied", Encode(p), true, 2, 1,
                     {{0, 0, {200, 100, 50, 128}}}});
  }
  {
    RawPng p{2, 1, RGB, 8, false, {10, 20, 30, 40, 50, 60}, {}, {}};
    cases.push_back({"rgb gains opaque alpha", Encode(p), true, 2, 1,
                     {{0, 0, {10, 20, 30, 255}}, {1, 0, {40, 50, 60, 255}}}});
    // A 16-bit RGB colour key of 40,50,60, which matches only the second pixel, so only that pixel
    // turns transparent.
    p.trns = {0, 40, 0, 50, 0, 60};
    cases.push_back({"rgb with a tRNS colour key", Encode(p), true, 2, 1,
                     {{0, 0, {10, 20, 30, 255}}, {1, 0, {40, 50, 60, 0}}}});
  }
  {
    RawPng p{2, 1, GREY, 8, false, {0, 128}, {}, {}};
    cases.push_back({"grey 8-bit", Encode(p), true, 2, 1,
                     {{0, 0, {0, 0, 0, 255}}, {1, 0, {128, 128, 128, 255}}}});
  }
  {
    // Nine pixels: the row spills one bit into a second byte.
    RawPng p{9, 1, GREY, 1, false, {1, 0, 1, 1, 0, 0, 0, 0, 1}, {}, {}};
    cases.push_back({"grey 1-bit", Encode(p), true, 9, 1,
                     {{0, 0, {255, 255, 255, 255}}, {1, 0, {0, 0, 0, 255}}, {8, 0, {255, 255, 255, 255}}}});
  }
  {
    RawPng p{1, 1, GREY_ALPHA, 8, false, {100, 50}, {}, {}};
    cases.push_back({"grey with alpha", Encode(p), true, 1, 1, {{0, 0, {100, 100, 100, 50}}}});
  }
  {
    // tRNS shorter than the palette: later entries are opaque.
    RawPng p{3, 1, PALETTE, 4, false, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}};
    // Indices packed two per byte at depth 4; tRNS gives alpha to entries 0 and 1 only, so entry 2
    // stays opaque.
    cases.push_back({"palette 4-bit with tRNS", Encode(p), true, 3, 1,
                     {{0, 0, {255, 0, 0, 0}}, {1, 0, {0, 255, 0, 128}}, {2, 0, {0, 0, 255, 255}}}});
    // Index 5 is beyond the three palette colours, and the file written next has no PLTE chunk at
    // all.
    p.samples = {0, 1, 5};
    cases.push_back({"palette missing", Join({kSignature, Ihdr(3, 1, 4, PALETTE),
                                              Chunk("IDAT", ZlibStored(ImageData(p))), Chunk("IEND", {})}),
                     false});
  }
  {
    // 16-bit samples without colour-space chunks read like their top byte.
    RawPng p{2, 1, RGBA, 16, false, {0xFFFF, 0x8080, 0x0000, 0xFFFF, 0x1010, 0x2020, 0x3030, 0xFFFF}, {}, {}};
    // 0x8080 reads as 128 and 0x1010 as 16, the top byte of each sample.
    cases.push_back({"rgba 16-bit", Encode(p), true, 2, 1,
                     {{0, 0, {255, 128, 0, 255}}, {1, 0, {16, 32, 48, 255}}}});
    RawPng g{1, 1, GREY, 16, false, {0x8080}, {}, {}};
    cases.push_back({"grey 16-bit", Encode(g), true, 1, 1, {{0, 0, {128, 128, 128, 255}}}});
  }
  // (6,4) is 120, 160, 10, 255-24 = 231, drawn from the last passes; (3,1) comes from a middle
  // pass.
  cases.push_back({"interlaced rgba", Encode(Gradient(7, 5, true)), true, 7, 5,
                   {{0, 0, {0, 0, 0, 255}}, {6, 4, {120, 160, 10, 231}}, {3, 1, {60, 40, 4, 252}}}});

  // The only failing case that also names a word the reason must contain.
  cases.push_back({"empty", {}, false, 0, 0, {}, "empty"});
  cases.push_back({"text", Text("just some words, not a picture"), false});
  cases.push_back({"gif signature", Text("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), false});
  cases.push_back({"signature only", kSignature, false});
  // Half the file ends inside the IDAT chunk, before IEND.
  cases.push_back({"cut in the middle", Bytes(good.begin(), good.begin() + good.size() / 2), false});
  // Flipping a byte of the stored IHDR CRC makes it disagree with the header bytes.
  cases.push_back({"header checksum wrong", WithByteFlipped(good, ihdrCrc), false});
  // Byte 45 lies inside the IDAT payload, in the first stored block's header, so the chunk's CRC
  // no longer matches what it covers.
  cases.push_back({"image data checksum wrong", WithByteFlipped(good, idatFirstByte + 4), false});
  cases.push_back({"image data not zlib",
                   Join({kSignature, Ihdr(3, 2, 8, RGBA), Chunk("IDAT", Text("no zlib here at all")),
                         Chunk("IEND", {})}),
                   false});
  cases.push_back({"fewer rows than the header says", oneRowOfTwo, false});
  cases.push_back({"unknown row filter",
                   Join({kSignature, Ihdr(3, 2, 8, RGBA), Chunk("IDAT", ZlibStored(badFilterRows)),
                         Chunk("IEND", {})}),
                   false});
  // RGBA allows only depths 8 and 16, so the header itself is invalid whatever the data.
  cases.push_back({"4-bit rgba does not exist",
                   Join({kSignature, Ihdr(1, 1, 4, RGBA), Chunk("IDAT", ZlibStored({0, 0, 0})), Chunk("IEND", {})}),
                   false});
  // PNG forbids a zero dimension; the single filter byte would otherwise be a plausible empty row.
  cases.push_back({"width zero",
                   Join({kSignature, Ihdr(0, 1, 8, RGBA), Chunk("IDAT", ZlibStored({0})), Chunk("IEND", {})}),
                   false});
  return cases;
}

TEST(DecodePng, TableOfGoodAndDamagedFiles) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    DecodedPicture pic;
    std::string reason;
    const bool ok = DecodePng(c.bytes.data(), c.bytes.size(), pic, reason);
    // Printing reason shows why an expected success failed or which failure was unexpected.
    ASSERT_EQ(ok, c.ok) << reason;
    if (!ok) {
      EXPECT_FALSE(reason.empty());
      EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
      // A refused file must leave no partial pixels behind in the output.
      EXPECT_TRUE(pic.rgba.empty());
      continue;
    }
    ASSERT_EQ(pic.width, c.width);
    ASSERT_EQ(pic.height, c.height);
    ASSERT_EQ(pic.rgba.size(), size_t(c.width) * c.height * 4);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(PixelAt(pic, p.x, p.y), p.rgba) << "pixel " << p.x << "," << p.y;
    }
  }
}

TEST(DecodePng, InterlacedDecodesLikeProgressive) {
  // Sizes 1x2, 3x4 and 9x10: the smallest skips several Adam7 passes, the largest spans more than
  // one 8-pixel block.
  for (uint32_t side : {1u, 3u, 9u}) {
    SCOPED_TRACE(side);
    const Bytes progressive = Encode(Gradient(side, side + 1));
    const Bytes interlaced = Encode(Gradient(side, side + 1, true));
    DecodedPicture a, b;
    std::string reason;
    ASSERT_TRUE(DecodePng(progressive.data(), progressive.size(), a, reason)) << reason;
    ASSERT_TRUE(DecodePng(interlaced.data(), interlaced.size(), b, reason)) << reason;
    EXPECT_EQ(a.rgba, b.rgba);
  }
}

TEST(DecodePng, IntoCallersMemoryAsBgraWithItsOwnRowPitch) {
  const Bytes file = Encode(Gradient(5, 3));
  DecodedPicture rgba;
  std::string reason;
  ASSERT_TRUE(DecodePng(file.data(), file.size(), rgba, reason)) << reason;
  // Rows 7 pixels apart, as a texture's may be; the padding stays untouched.
  std::vector<uint8_t> memory(7 * 4 * 3, 0xEE);
  int askedWidth = 0, askedHeight = 0;
  // The callback receives the picture size before any pixels are written and reports the row pitch
  // of the memory it returns, here 28 bytes for 7 pixels.
  const auto destination = [&](int width, int height, int* pitch, std::string&) {
    askedWidth = width;
    askedHeight = height;
    *pitch = 7 * 4;
    return memory.data();
  };
  ASSERT_TRUE(DecodePngBgraInto(file.data(), file.size(), destination, reason)) << reason;
  EXPECT_EQ(askedWidth, 5);
  EXPECT_EQ(askedHeight, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 7; ++x) {
      const uint8_t* got = memory.data() + y * 28 + x * 4;
      if (x >= 5) {
        EXPECT_EQ(got[0], 0xEE);
        continue;
      }
      const auto want = PixelAt(rgba, x, y);
      // Bytes come back in B, G, R, A order; swapping the first and third turns them back into
      // RGBA for comparison with the plain decode.
      EXPECT_EQ((std::array<uint8_t, 4>{got[2], got[1], got[0], got[3]}), want) << x << "," << y;
    }
  }
  // A destination that has no room refuses the picture cleanly.
  const auto none = [](int, int, int*, std::string&) -> uint8_t* { return nullptr; };
  // A null destination must make the decode fail rather than be written through.
  EXPECT_FALSE(DecodePngBgraInto(file.data(), file.size(), none, reason));
  const auto narrow = [&](int, int, int* pitch, std::string&) {
    *pitch = 4;
    return memory.data();
  };
  // A pitch of 4 bytes is smaller than the 20 bytes one 5-pixel row needs, so the decode must
  // refuse.
  EXPECT_FALSE(DecodePngBgraInto(file.data(), file.size(), narrow, reason));
}

TEST(DecodePng, SideLimitIsCheckedFromTheHeader) {
  struct Case {
    uint32_t width, height;
    bool ok;
  };
  // Exactly at the side limit passes and one over fails, checked for width and height separately.
  for (const Case& c : {Case{PICTURE_MAX_SIDE, 1, true}, Case{1, PICTURE_MAX_SIDE, true},
                        Case{PICTURE_MAX_SIDE + 1, 1, false}, Case{1, PICTURE_MAX_SIDE + 1, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Every sample is 7; only the dimensions matter here.
    RawPng png{c.width, c.height, GREY, 8, false, std::vector<uint16_t>(size_t(c.width) * c.height, 7), {}, {}};
    const Bytes bytes = Encode(png);
    DecodedPicture pic;
    std::string reason;
    EXPECT_EQ(DecodePng(bytes.data(), bytes.size(), pic, reason), c.ok) << reason;
  }

  // A 20000 x 20000 claim backed by almost nothing must be refused before
  // its 1.6 GB buffer is asked for.
  const Bytes huge = Join({kSignature, Ihdr(20000, 20000, 8, RGBA), Chunk("IDAT", ZlibStored({0, 0, 0, 0, 0})),
                           Chunk("IEND", {})});
  DecodedPicture pic;
  std::string reason;
  // Reset just before the call so only allocations made by this decode count.
  g_largestNew = 0;
  EXPECT_FALSE(DecodePng(huge.data(), huge.size(), pic, reason));
  // A refusal after allocating 20000*20000*4 bytes, about 1.6 GB, would show up here; anything
  // from 1 MiB upward counts as too much.
  EXPECT_LT(g_largestNew.load(), size_t{1} << 20);
  EXPECT_NE(reason.find("20000 x 20000"), std::string::npos) << reason;
}

// Every cut and every single damaged byte of a small good file: no crash (the
// sanitizer build watches), and anything accepted is a whole picture.
TEST(DecodePng, CutsAndFlippedBytesNeverHurt) {
  for (const Bytes& good : {Encode(Gradient(4, 3)), Encode(Gradient(5, 5, true)),
                            Encode(RawPng{3, 1, PALETTE, 4, false, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}})}) {
    // IEND is the last 12 bytes (length, type, CRC, no payload); every cut before it must fail,
    // while cuts inside IEND are not checked.
    const size_t iendStart = good.size() - 12;
    for (size_t cut = 0; cut < iendStart; ++cut) {
      DecodedPicture pic;
      std::string reason;
      EXPECT_FALSE(DecodePng(good.data(), cut, pic, reason)) << "cut at " << cut;
    }
    for (size_t at = 0; at < good.size(); ++at) {
      const Bytes bad = WithByteFlipped(good, at);
      DecodedPicture pic;
      std::string reason;
      // A flipped byte may still decode; either way the result must be a whole picture or a stated
      // reason.
      if (DecodePng(bad.data(), bad.size(), pic, reason)) {
        EXPECT_EQ(pic.rgba.size(), size_t(pic.width) * pic.height * 4) << "flip at " << at;
      } else {
        EXPECT_FALSE(reason.empty()) << "flip at " << at;
      }
    }
  }
}

// ---- Reading game files: the archive rule ------------------------------------

// Runs each test in a fresh "game" folder inside a fresh temporary folder, so
// that "..\" from the game folder lands on a file we planted.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern string becomes the created
    // folder's path.
    std::string pattern = (fs::temp_directory_path() / "zumbo-pictures-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    game_ = root_ / "game";
    fs::create_directories(game_);
    previous_ = fs::current_path();
    // Game paths are read relative to the current directory, so each test runs inside its own game
    // folder and TearDown restores the previous one.
    fs::current_path(game_);
    // The archive extension is global state; setting it here and again in TearDown keeps one
    // test's choice from reaching the next.
    SetArchiveExtension("dat");
  }

  void TearDown() override {
    SetArchiveExtension("dat");
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void Put(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // A zip of the given members, made with the zip tool; staged beside the
  // game folder so nothing stray ends up inside.
  void Zip(const fs::path& archive, const std::map<std::string, Bytes>& members, const char* options = "") {
    // A numbered stage per call keeps members of successive archives apart.
    const fs::path stage = root_ / ("stage" + std::to_string(stages_++));
    fs::create_directories(stage);
    for (const auto& [name, bytes] : members) Put(stage / name, bytes);
    // Building into a .tmp file and then moving it over the archive replaces an existing archive
    // outright instead of letting zip update it in place; options are pasted unquoted, so "-P
    // secret" becomes two arguments.
    const std::string command = "cd '" + stage.string() + "' && zip -q -X -r " + options + " '" +
                                fs::absolute(archive).string() + ".tmp' . && mv '" +
                                fs::absolute(archive).string() + ".tmp' '" + fs::absolute(archive).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  static std::string Read(const char* gamePath, bool& ok) {
    Bytes bytes;
    std::string reason;
    ok = ReadGameFile(gamePath, bytes, reason);
    // Gives the file's content on success and the reason on failure, so a single string can be
    // compared either way.
    return ok ? std::string(bytes.begin(), bytes.end()) : reason;
  }

  fs::path root_, game_, previous_;
  int stages_ = 0;
};

struct ArchiveCase {
  const char* name;
  const char* extension;
  std::map<std::string, std::string> plain;                   // files under the game folder
  std::optional<std::map<std::string, std::string>> zipped;  // members of resource.dat
  std::optional<std::string> notZip;                          // or these bytes as resource.dat
  const char* path;
  bool ok;
  const char* expect;  // the content read, or a piece of the reason
};

const std::map<std::string, std::string> kPlainTitle{{"resource/title.png", "from folder"}};
const std::map<std::string, std::string> kZippedTitle{{"title.png", "from archive"}};

// A zip's end records alone, listing the given members: the archive library
// would walk them all before the game reads one.
std::string LittleEndianBytes(uint64_t value, int bytes) {
  // Writes the lowest byte first, as every zip field is little-endian.
  std::string out;
  for (int i = 0; i < bytes; ++i, value >>= 8) out += static_cast<char>(value & 0xFF);
  return out;
}
// The 22-byte classic end-of-central-directory record: zero disk numbers, the member count twice,
// zero directory size and offset, no comment.
std::string EndRecord(uint16_t members) {
  return "PK\x05\x06"s + LittleEndianBytes(0, 4) + LittleEndianBytes(members, 2) + LittleEndianBytes(members, 2) +
         LittleEndianBytes(0, 8) + LittleEndianBytes(0, 2);
}
// A zip64 end record, then its locator pointing at recordAt, then a classic record whose count
// 0xFFFF tells readers to use the zip64 counts.
std::string Zip64EndRecords(uint64_t members, uint64_t recordAt = 0) {
  const std::string record = "PK\x06\x06"s + LittleEndianBytes(44, 8) + LittleEndianBytes(45, 2) +
                             LittleEndianBytes(45, 2) + LittleEndianBytes(0, 8) + LittleEndianBytes(members, 8) +
                             LittleEndianBytes(members, 8) + LittleEndianBytes(0, 16);
  const std::string locator = "PK\x06\x07"s + LittleEndianBytes(0, 4) + LittleEndianBytes(recordAt, 8) +
                              LittleEndianBytes(1, 4);
  return record + locator + EndRecord(0xFFFF);
}
std::map<std::string, std::string> ManyMembers(int count) {
  std::map<std::string, std::string> members{{"title.png", "from archive"}};
  // Top-level files only: a folder would add its own directory entry and raise the member count
  // beyond count.
  for (int i = 1; i < count; ++i) members[std::to_string(i) + ".f"] = "";  // no folder: its entry would count
  return members;
}

// The plain file always exists unless a case says otherwise, so a failing archive case shows the
// archive is not bypassed for the folder.
const ArchiveCase kArchiveCases[] = {
    {"member wins over the plain file", "dat", kPlainTitle, kZippedTitle, std::nullopt, "resource\\title.png", true,
     "from archive"},
    {"forward slash too", "dat", kPlainTitle, kZippedTitle, std::nullopt, "resource/title.png", true, "from archive"},
    {"missing member fails though the plain file exists", "dat", kPlainTitle,
     std::map<std::string, std::string>{{"start.png", "x"}}, std::nullopt, "resource\\title.png", false,
     "resource.dat has no member title.png"},
    {"archive that is not a zip fails", "dat", kPlainTitle, std::nullopt, "PK but not really a zip archive"s,
     "resource\\title.png", false, "resource.dat is not a readable zip"},
    {"empty archive file fails", "dat", kPlainTitle, std::nullopt, ""s, "resource\\title.png", false,
     "not a readable zip"},
    // An older archive format whose member names would fit ours.
    {"a GRP archive is not a zip", "dat", kPlainTitle, std::nullopt,
     "KenSilverman\x01\0\0\0title.png\0\0\0\x0c\0\0\0from archive"s, "resource\\title.png", false,
     "not a readable zip"},
    // The member count is read from the end records before the archive is
    // walked: past the cap the archive is refused, as if its member were missing.
    // End records that contradict themselves are no zip at all.
    {"as many members as the cap", "dat", kPlainTitle, ManyMembers(1024), std::nullopt, "resource\\title.png", true,
     "from archive"},
    {"one member past the cap", "dat", kPlainTitle, ManyMembers(1025), std::nullopt, "resource\\title.png", false,
     "resource.dat lists 1025 members, more than the 1024"},
    {"an end record listing 65535 members", "dat", kPlainTitle, std::nullopt, EndRecord(0xFFFF),
     "resource\\title.png", false, "not a readable zip"},
    {"a zip64 end record listing 2^40 members", "dat", kPlainTitle, std::nullopt, Zip64EndRecords(1ull << 40),
     "resource\\title.png", false, "more than the 1024"},
    {"a zip64 locator pointing past the file", "dat", kPlainTitle, std::nullopt, Zip64EndRecords(3, 1ull << 40),
     "resource\\title.png", false, "more than the 1024"},
    {"no archive: plain file", "dat", kPlainTitle, std::nullopt, std::nullopt, "resource\\title.png", true,
     "from folder"},
    {"no archive, no file", "dat", {}, std::nullopt, std::nullopt, "resource\\title.png", false,
     "no resource folder or resource.dat"},
    {"folder without the file", "dat", {{"resource/start.png", "x"}}, std::nullopt, std::nullopt,
     "resource\\title.png", false, "cannot open resource/title.png"},
    {"nested member", "dat", {{"resource/sub/deep.png", "from folder"}},
     std::map<std::string, std::string>{{"sub/deep.png", "deep in archive"}, {"deep.png", "top of archive"}},
     std::nullopt, "resource\\sub\\deep.png", true, "deep in archive"},
    {"nested member missing", "dat", {{"resource/sub/deep.png", "from folder"}},
     std::map<std::string, std::string>{{"deep.png", "top of archive"}}, std::nullopt, "resource\\sub\\deep.png",
     false, "resource.dat has no member sub/deep.png"},
    {"nested, no archive", "dat", {{"resource/sub/deep.png", "from folder"}}, std::nullopt, std::nullopt,
     "resource\\sub\\deep.png", true, "from folder"},
    {"a folder inside the archive is not a file", "dat", {},
     std::map<std::string, std::string>{{"sub/deep.png", "x"}}, std::nullopt, "resource\\sub", false,
     "is not a file"},
    {"no folder: always plain", "dat", {{"top.png", "from folder"}}, kZippedTitle, std::nullopt, "top.png", true,
     "from folder"},
    {"another folder's archive does not count", "dat", {{"other/title.png", "from folder"}}, kZippedTitle,
     std::nullopt, "other\\title.png", true, "from folder"},
    {"empty extension: no archives", "", kPlainTitle, kZippedTitle, std::nullopt, "resource\\title.png", true,
     "from folder"},
    {"other extension: resource.dat is just a file", "pak", kPlainTitle, kZippedTitle, std::nullopt,
     "resource\\title.png", true, "from folder"},
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(GameFolder, ArchiveRuleTable) {
  for (const ArchiveCase& c : kArchiveCases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so files from the previous case are removed before this one is
    // set up.
    fs::remove_all("resource");
    fs::remove_all("other");
    fs::remove("top.png");
    fs::remove("resource.dat");
    // Each case sets its own extension; cases with "" or "pak" show resource.dat is then ignored.
    SetArchiveExtension(c.extension);
    for (const auto& [path, content] : c.plain) Put(path, ToBytes(content));
    if (c.zipped) {
      std::map<std::string, Bytes> members;
      for (const auto& [name, content] : *c.zipped) members[name] = ToBytes(content);
      Zip("resource.dat", members);
    }
    // Raw bytes written as resource.dat, used for files that only claim to be zips.
    if (c.notZip) Put("resource.dat", ToBytes(*c.notZip));

    bool ok = false;
    const std::string got = Read(c.path, ok);
    ASSERT_EQ(ok, c.ok) << got;
    if (ok) {
      EXPECT_EQ(got, c.expect);
    } else {
      // Failure reasons need only contain the expected text, not equal it.
      EXPECT_NE(got.find(c.expect), std::string::npos) << got;
    }
  }
}

TEST_F(GameFolder, PathsThatLeaveTheGameFolderAreRefused) {
  Put(root_ / "secret.png", Text("outside"));
  Put("resource/title.png", Text("inside"));
  const std::string absolute = (root_ / "secret.png").string();
  // Parent steps, absolute paths, a drive prefix, a leading separator, doubled separators, "."
  // components, a trailing separator and the empty path are all refused, though resource\title.png
  // exists.
  for (const char* path : {"..\\secret.png", "../secret.png", "resource\\..\\..\\secret.png", absolute.c_str(),
                           "\\secret.png", "C:\\secret.png", "resource\\\\title.png", "resource\\.\\title.png",
                           "resource\\", ""}) {
    SCOPED_TRACE(path);
    // Each path is tried with and without archives, so neither lookup may resolve it.
    for (const char* ext : {"dat", ""}) {
      SetArchiveExtension(ext);
      bool ok = true;
      const std::string got = Read(path, ok);
      EXPECT_FALSE(ok) << got;
    }
  }
  SetArchiveExtension("dat");
  bool ok = false;
  // The refusals above are not a general failure: a plain path still reads.
  EXPECT_EQ(Read("resource\\title.png", ok), "inside");
}

TEST_F(GameFolder, ArchiveIsLookedForOnEveryLoad) {
  Put("resource/title.png", Text("from folder"));
  bool ok = false;
  EXPECT_EQ(Read("resource\\title.png", ok), "from folder");

  Zip("resource.dat", {{"title.png", Text("first archive")}});
  EXPECT_EQ(Read("resource\\title.png", ok), "first archive");

  Zip("resource.dat", {{"title.png", Text("second, replacing archive")}});
  EXPECT_EQ(Read("resource\\title.png", ok), "second, replacing archive");

  // A broken archive fails the load instead of falling back to the folder.
  Put("resource.dat", Text("now garbage"));
  Read("resource\\title.png", ok);
  EXPECT_FALSE(ok);

  // Once the archive is gone the plain file is used again, so nothing about an archive is
  // remembered between loads.
  fs::remove("resource.dat");
  EXPECT_EQ(Read("resource\\title.png", ok), "from folder");
}

TEST_F(GameFolder, EachFolderHasItsOwnArchive) {
  Zip("resource.dat", {{"title.png", Text("resource's")}});
  Zip("other.dat", {{"title.png", Text("other's")}, {"only.png", Text("only in other")}});
  bool ok = false;
  EXPECT_EQ(Read("resource\\title.png", ok), "resource's");
  EXPECT_EQ(Read("other\\title.png", ok), "other's");
  EXPECT_EQ(Read("resource\\title.png", ok), "resource's");
  // A member of other.dat is not visible under resource.
  Read("resource\\only.png", ok);
  EXPECT_FALSE(ok);
}

// ---- Reading game files: what cannot or must not be read ---------------------

TEST_F(GameFolder, UnreadableFilesFailCleanly) {
  // A directory named like the picture, a dangling symlink and a FIFO must each fail without
  // blocking.
  fs::create_directories("resource/title.png");
  fs::create_symlink("nowhere.png", "resource/dangling.png");
  ASSERT_EQ(mkfifo("resource/pipe.png", 0644), 0);  // opening it blocking would stall the game
  // A directory named folder.dat still stops folder\title.png from being read from the folder.
  fs::create_directories("folder.dat");
  Put("folder/title.png", Text("from folder"));
  for (const char* path : {"resource\\title.png", "resource\\dangling.png", "resource\\pipe.png",
                           "folder\\title.png"}) {
    SCOPED_TRACE(path);
    bool ok = true;
    const std::string got = Read(path, ok);
    EXPECT_FALSE(ok) << got;
    EXPECT_FALSE(got.empty());
  }
}

TEST_F(GameFolder, FilesOverTheCapAreRefusedUnread) {
  // Sparse: the size is real, the disk is not touched.
  Put("resource/big.png", {});
  // resize_file makes a sparse file whose size is one byte over the cap without writing its
  // contents.
  fs::resize_file("resource/big.png", PICTURE_MAX_FILE_BYTES + 1);
  bool ok = true;
  std::string got = Read("resource\\big.png", ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(got.find("larger than 64 MiB"), std::string::npos) << got;

  // The same size as an archive member (zeros compress to almost nothing).
  const fs::path stage = root_ / "bigstage";
  fs::create_directories(stage);
  Put(stage / "big.png", {});
  fs::resize_file(stage / "big.png", PICTURE_MAX_FILE_BYTES + 1);
  // The member's uncompressed size is over the cap while the archive itself stays small.
  const std::string command = "cd '" + stage.string() + "' && zip -q -X '" + (game_ / "big.dat").string() + "' big.png";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::create_directories("big");
  g_largestNew = 0;
  got = Read("big\\big.png", ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(got.find("larger than 64 MiB"), std::string::npos) << got;
  // The oversized member must be refused from its recorded size, before a buffer for it is
  // allocated.
  EXPECT_LT(g_largestNew.load(), size_t{1} << 20);
}

// Root reads anything, so as root the check runs in a child that has become
// nobody. Both a locked plain file and a locked archive must fail; the locked
// archive must not send the load to the folder it stands in for.
TEST_F(GameFolder, FilesWithoutReadPermissionFail) {
  Put("resource/title.png", Text("locked"));
  Put("sealed.dat", Text("whatever"));
  Put("sealed/title.png", Text("from folder"));
  fs::permissions("resource/title.png", fs::perms::none);
  fs::permissions("sealed.dat", fs::perms::none);
  for (const fs::path& dir : {root_, game_, game_ / "resource", game_ / "sealed"}) {
    // The folders stay readable and searchable by anyone, so only the locked files and sealed.dat
    // block the reads.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  auto bothFail = [] {
    Bytes bytes;
    std::string reason;
    return !ReadGameFile("resource\\title.png", bytes, reason) && !reason.empty() &&
           !ReadGameFile("sealed\\title.png", bytes, reason) && !reason.empty();
  };
  // An unprivileged run checks directly; root can read the locked files, so it needs the child
  // below.
  if (geteuid() != 0) {
    EXPECT_TRUE(bothFail());
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped first, because after setuid the process can no longer change its group;
    // exit 2 means dropping root failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit leaves the child without running the parent's exit handlers or test teardown.
    _exit(bothFail() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A child that died by a signal fails the WIFEXITED check above instead of being read as a
  // status.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a locked file was read; 2: could not drop root";
}

// ---- Whole loads: file or member, then decoding -------------------------------

TEST_F(GameFolder, LoadPictureFromArchiveAndFromFolder) {
  Put("resource/folder.png", Encode(Gradient(4, 3)));
  Zip("pics.dat", {{"inner.png", Encode(Gradient(16, 16))}});
  DecodedPicture pic;
  std::string reason;
  ASSERT_TRUE(LoadPictureFile("resource\\folder.png", pic, reason)) << reason;
  EXPECT_EQ(pic.width, 4);
  EXPECT_EQ(pic.height, 3);
  // Pixel (3,2) of a 4x3 gradient is 60, 80, 5, 255-6 = 249.
  EXPECT_EQ(PixelAt(pic, 3, 2), (std::array<uint8_t, 4>{60, 80, 5, 249}));
  ASSERT_TRUE(LoadPictureFile("pics\\inner.png", pic, reason)) << reason;
  EXPECT_EQ(pic.width, 16);
  // Pixel (15,1) is 300 & 0xFF = 44, 40, 16, 255-15 = 240.
  EXPECT_EQ(PixelAt(pic, 15, 1), (std::array<uint8_t, 4>{44, 40, 16, 240}));
}

TEST_F(GameFolder, DamagedPicturesInArchivesFail) {
  const Bytes good = Encode(Gradient(64, 64));
  // Stored members, one a PNG cut short.
  Zip("stored.dat", {{"cut.png", Bytes(good.begin(), good.begin() + good.size() / 2)}}, "-0");
  // A deflated member whose compressed stream is then trampled.
  Zip("deflated.dat", {{"title.png", good}}, "-9");
  {
    // Reads the first local file header to find the deflated data; this relies on the deflated
    // member being the archive's first entry.
    std::fstream zip("deflated.dat", std::ios::in | std::ios::out | std::ios::binary);
    uint8_t header[30];
    zip.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_EQ(std::memcmp(header, "PK\3\4", 4), 0);
    ASSERT_EQ(header[8], 8) << "expected a deflated member";
    // Data begins after the 30-byte header, the name (length at offset 26) and the extra field
    // (length at offset 28).
    const size_t data = 30 + (header[26] | header[27] << 8) + (header[28] | header[29] << 8);
    // Compressed size from offset 18, using its three low bytes; ample for a 64x64 picture.
    const size_t packed = header[18] | header[19] << 8 | header[20] << 16;
    ASSERT_GT(packed, 32u);
    // Overwrites 16 bytes of filler in the middle of the compressed stream, leaving header and
    // directory intact.
    zip.seekp(std::streamoff(data + packed / 2));
    const std::string junk(16, '\xA5');
    zip.write(junk.data(), std::streamsize(junk.size()));
  }
  // Encrypted: without its password only noise would come out.
  Zip("locked.dat", {{"title.png", good}}, "-P secret");
  // A truncated stored PNG, a corrupted deflate stream and an encrypted member without a password
  // must each fail with a reason and no pixels.
  for (const char* path : {"stored\\cut.png", "deflated\\title.png", "locked\\title.png"}) {
    SCOPED_TRACE(path);
    DecodedPicture pic;
    std::string reason;
    EXPECT_FALSE(LoadPictureFile(path, pic, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(pic.rgba.empty());
  }
}

}  // namespace
