// SPDX-License-Identifier: MIT
// Where the data folder is found: the places derived from the executable's
// real path, and the first place holding the folder or its archive wins.
#include "platform/resource_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ResourcePlaces, FromTheExecutablesRealPath) {
  struct Case {
    const char* exe;
    const char* dataFromBin;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"/opt/zumbo/bin/zumbo", "../share/zumbo", {"", "/opt/zumbo/bin", "/opt/zumbo/share/zumbo"}},
      {"/usr/games/zumbo", "../share/games/zumbo", {"", "/usr/games", "/usr/share/games/zumbo"}},
      {"/x/zumbo", ".", {"", "/x"}},   // a data folder that is the bin folder is looked at once
      {"/zumbo", "../share/zumbo", {"", "/", "/share/zumbo"}},
      {"", "../share/zumbo", {""}},   // no executable path: the working directory alone
  };
  for (const Case& c : cases) EXPECT_EQ(ResourcePlacesFor(c.exe, c.dataFromBin), c.places) << c.exe;
}

class Places : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("zumbo-places-" + std::to_string(getpid()));
    for (const char* dir : {"cwd", "bin", "data"}) fs::create_directories(root_ / dir);
    fs::current_path(root_ / "cwd");
    places_ = {"", (root_ / "bin").string(), (root_ / "data").string()};
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(root_);
  }
  ResourcePlace Choose() { return ChooseResourcePlace("resource", "dat", places_); }

  fs::path home_, root_;
  std::vector<std::string> places_;
};

TEST_F(Places, FirstPlaceHoldingTheFolderOrArchive) {
  const std::string cwd = (root_ / "cwd").string(), bin = (root_ / "bin").string(), data = (root_ / "data").string();

  ResourcePlace none = Choose();
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.tried, (std::vector<std::string>{cwd, bin, data}));

  fs::create_directories(root_ / "data" / "resource");
  ResourcePlace installed = Choose();
  EXPECT_TRUE(installed.found);
  EXPECT_EQ(installed.prefix, data + "/");
  EXPECT_EQ(installed.tried, (std::vector<std::string>{cwd, bin, data}));

  std::ofstream(root_ / "bin" / "resource.dat") << "an archive beside the executable";
  EXPECT_EQ(Choose().prefix, bin + "/");

  // A file named like the folder is not the folder.
  std::ofstream(root_ / "cwd" / "resource") << "not a folder";
  EXPECT_EQ(Choose().prefix, bin + "/");

  fs::remove(root_ / "cwd" / "resource");
  fs::create_directories(root_ / "cwd" / "resource");
  ResourcePlace here = Choose();
  EXPECT_EQ(here.prefix, "");
  EXPECT_EQ(here.tried, std::vector<std::string>{cwd});

  // Without an archive extension only folders count.
  fs::remove(root_ / "cwd" / "resource");
  EXPECT_EQ(ChooseResourcePlace("resource", "", places_).prefix, data + "/");
}

TEST_F(Places, TheWorkingDirectoryIsNotTriedTwice) {
  places_[1] = (root_ / "cwd").string();
  EXPECT_EQ(Choose().tried, (std::vector<std::string>{(root_ / "cwd").string(), (root_ / "data").string()}));
}

}  // namespace
