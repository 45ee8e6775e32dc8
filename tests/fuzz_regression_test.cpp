// SPDX-License-Identifier: MIT
// Every committed fuzzing input, seeds and regressions alike, replayed through
// the fuzz targets' own entry points: no crash, no broken promise of the
// loaders, and under the asan preset no leak. The seeds are also held to what
// they claim to be, since a seed that stops at the signature check fuzzes
// nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/file_entries.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/replay_entries.h"
#include "platform/sdl/picture_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kFuzzDir = ZUMBO_FUZZ_DIR;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> Inputs(const std::string& target, const char* kind) {
  std::vector<fs::path> found;
  const fs::path dir = kFuzzDir / kind / target;
  if (fs::is_directory(dir)) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> AllInputs(const std::string& target) {
  std::vector<fs::path> all = Inputs(target, "corpus");
  const std::vector<fs::path> found = Inputs(target, "regressions");
  all.insert(all.end(), found.begin(), found.end());
  return all;
}

TEST(FuzzRegression, DecodePngTakesEveryInput) {
  const std::vector<fs::path> inputs = AllInputs("decode_png");
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << kFuzzDir;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const Bytes bytes = ReadAll(input);
    FuzzDecodePng(bytes.data(), bytes.size());
  }
}

TEST(FuzzRegression, EveryPngSeedDecodes) {
  for (const fs::path& input : Inputs("decode_png", "corpus")) {
    const Bytes bytes = ReadAll(input);
    DecodedPicture picture;
    std::string reason;
    EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), picture, reason)) << input.filename() << ": " << reason;
  }
}

TEST(FuzzRegression, ParsersTakeEveryInput) {
  using Entry = int (*)(const uint8_t*, size_t);
  const std::pair<const char*, Entry> targets[] = {
      {"replay_script", FuzzReplayScript}, {"replay_options", FuzzReplayOptions}, {"records", FuzzRecords},
      {"saved_run", FuzzSavedRun},         {"sound_setting", FuzzSoundSetting},    {"wav", FuzzWav},
  };
  for (const auto& [target, entry] : targets) {
    const std::vector<fs::path> inputs = AllInputs(target);
    EXPECT_FALSE(inputs.empty()) << "no inputs for " << target;
    for (const fs::path& input : inputs) {
      SCOPED_TRACE(input.filename().string());
      const Bytes bytes = ReadAll(input);
      entry(bytes.data(), bytes.size());
    }
  }
}

// ---- Memory: what a file may cost -------------------------------------------

size_t PeakAddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string key;
  size_t kib = 0;
  while (status >> key) {
    if (key == "VmPeak:" && status >> kib) return kib * 1024;
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// How far the address space rose while `run` ran. Measured in a child: a new
// process's peak starts at its size when forked, so earlier tests do not hide
// the rise. A buffer asked for and never touched still shows here.
size_t AddressSpaceRise(const std::function<void()>& run) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return SIZE_MAX;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    const size_t before = PeakAddressSpace();
    run();
    const size_t rise = PeakAddressSpace() - before;
    _exit(write(pipeFds[1], &rise, sizeof rise) == sizeof rise ? 0 : 1);
  }
  close(pipeFds[1]);
  size_t rise = SIZE_MAX;
  if (read(pipeFds[0], &rise, sizeof rise) != sizeof rise) rise = SIZE_MAX;
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return rise;
}

uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// The pixels a file's header asks for when the decoder accepts its sides.
size_t DeclaredPixelBytes(const Bytes& png) {
  if (png.size() < 24 || std::string(png.begin() + 12, png.begin() + 16) != "IHDR") return 0;
  const uint32_t width = Be32(&png[16]);
  const uint32_t height = Be32(&png[20]);
  if (width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE) return 0;
  return size_t{width} * height * 4;
}

void PutChunk(Bytes& png, const char* type, const Bytes& body, uint32_t claimedLength) {
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(claimedLength >> shift));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
}

// A decoder that sizes a buffer from a length field it has not checked
// against the data can be made to ask for gigabytes by a few bytes. Every
// committed input, and a file made for the purpose, may cost its declared
// pixels and a little more, never what a chunk merely claims.
TEST(FuzzRegression, NoInputCostsMoreThanItsPicture) {
  std::vector<std::pair<std::string, Bytes>> files;
  {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}, 13);
    PutChunk(png, "sPLT", {'p', 0, 8, 1, 2, 3, 4}, 0x7FFFFFFF);  // an ancillary chunk claiming 2 GiB
    files.emplace_back("a chunk claiming 2 GiB", png);
  }
  for (const fs::path& input : AllInputs("decode_png")) files.emplace_back(input.filename().string(), ReadAll(input));

  constexpr size_t kSlack = size_t{64} << 20;
  for (const auto& [name, bytes] : files) {
    const size_t rise = AddressSpaceRise([&bytes] { FuzzDecodePng(bytes.data(), bytes.size()); });
    EXPECT_LE(rise, DeclaredPixelBytes(bytes) + kSlack) << name << " (" << bytes.size() << " bytes)";
  }
}

class ArchiveFuzzRegression : public ::testing::Test {
 protected:
  void SetUp() override { FuzzArchiveSetUp(); }
  void TearDown() override { FuzzArchiveTearDown(); }
};

TEST_F(ArchiveFuzzRegression, LookupTakesEveryInput) {
  const std::vector<fs::path> inputs = AllInputs("archive");
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << kFuzzDir;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const Bytes bytes = ReadAll(input);
    FuzzArchiveLookup(bytes.data(), bytes.size());
  }
}

TEST_F(ArchiveFuzzRegression, SeedsGiveTheirTitle) {
  struct Case {
    const char* seed;
    int width;           // of resource\title.png, 0 when it must fail
    const char* reason;  // part of the reason when it fails
  };
  const Case cases[] = {
      {"stored-title.zip", 4, ""},
      {"deflated-title.zip", 9, ""},
      {"nested-folder.zip", 5, ""},
      // minizip will not open a zip with no members at all.
      {"empty.zip", 0, "is not a readable zip"},
      {"title-is-folder.zip", 0, "is not a file"},
      {"zip64-title.zip", 4, ""},
      // Links inside the archive are not followed: title.png is a link there.
      {"symlinks.zip", 0, "member title.png of resource.dat is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const Bytes bytes = ReadAll(kFuzzDir / "corpus" / "archive" / c.seed);
    ASSERT_FALSE(bytes.empty());
    std::ofstream("resource.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    DecodedPicture picture;
    std::string reason;
    const bool ok = LoadPictureFile("resource\\title.png", picture, reason);
    EXPECT_EQ(ok, c.width != 0) << reason;
    EXPECT_EQ(picture.width, c.width);
    if (!ok) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }
}

}  // namespace
