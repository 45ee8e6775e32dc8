// Every committed fuzzing input, seeds and regressions alike, replayed through
// the fuzz targets' own entry points: no crash, no broken promise of the
// loaders, and under the asan preset no leak. The seeds are also held to what
// they claim to be, since a seed that stops at the signature check fuzzes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "platform/picture_file.h"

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
      // PhysicsFS will not mount a zip with no members at all.
      {"empty.zip", 0, "is not a readable zip"},
      {"title-is-folder.zip", 0, "is not a file"},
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
    CloseArchives();
  }
}

}  // namespace
