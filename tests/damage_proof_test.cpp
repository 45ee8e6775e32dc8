// SPDX-License-Identifier: MIT
// Redrawing only the damage over the shown frame gives the same picture as
// redrawing everything: on every frame of the scenario scripts, and on random
// programs of drawing operations.
#include "damage_proof.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "formats/run_script.h"
#include "scripted_driver.h"

namespace {

struct Scenario {
  int32_t seed;
  std::string script;
  // Stays -1 unless the case line gives --frames, in which case RunScripted's own maxFrames is
  // left alone.
  int64_t frames;  // -1: until the program ends
};
void PrintTo(const Scenario& s, std::ostream* out) { *out << "seed " << s.seed << " " << s.script; }

// The replay tool's scenario cases, each seed and script once.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> found;
  // The path is relative to the repository root. If the file cannot be opened, the loop reads
  // nothing and no scenarios are made.
  std::ifstream cases("tests/replay_golden/cases");
  std::string line;
  while (std::getline(cases, line)) {
    std::istringstream words(line);
    Scenario s{0, "", -1};
    std::string word;
    // Blank lines and lines whose first word starts with # are skipped. The first word is the
    // seed, the second the script, and --frames N may come anywhere after them.
    if (!(words >> word) || word[0] == '#') continue;
    s.seed = static_cast<int32_t>(std::stol(word));
    words >> s.script;
    while (words >> word) {
      if (word == "--frames") words >> s.frames;
    }
    bool seen = false;
    // A case with the same seed, script and frame count as an earlier one is kept only once; other
    // options on the line do not make it different.
    for (const Scenario& f : found) seen |= f.seed == s.seed && f.script == s.script && f.frames == s.frames;
    if (!seen) found.push_back(s);
  }
  return found;
}

class ScenarioProof : public ::testing::TestWithParam<Scenario> {};

TEST_P(ScenarioProof, EveryFrame) {
  const Scenario& scenario = GetParam();
  std::ifstream file("tests/replay_golden/" + scenario.script);
  ASSERT_TRUE(file) << scenario.script << " not found (run from the repository root)";
  std::stringstream text;
  text << file.rdbuf();
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(text.str(), script, error)) << error;

  DamageProof proof;
  std::string why;
  ScriptedGame game;
  game.seed = scenario.seed;
  // Each frame's pad word and close flag come from the parsed script entry for that frame.
  game.pad = [&](int frame) { return script.At(frame).pad; };
  game.close = [&](int frame) { return script.At(frame).close; };
  if (scenario.frames > 0) game.maxFrames = static_cast<int>(scenario.frames);
  // A shot frame that never comes: the renderer in memory, no files.
  game.shotFrames = {-1};
  // `why` holds the text of a failing frame, so the empty-string check after the run covers every
  // frame.
  game.onFrame = [&](const ScriptedFrame&) { return proof.CheckFrame(&why); };
  const ScriptedResult result = RunScripted(game);
  EXPECT_EQ(why, "");
  EXPECT_GT(proof.frames(), 0);
  // Equal counts mean every frame the game ran went through the proof.
  EXPECT_EQ(proof.frames(), result.frames);
  // The shortcut was taken: most frames of a longer run redraw a part only.
  if (proof.frames() >= 100) {
    // Fewer than a quarter may be whole, so 400 frames allow at most 99 whole ones.
    EXPECT_LT(proof.wholeFrames() * 4, proof.frames());
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioProof, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           // The script name up to its first dot, plus the seed, with anything not
                           // alphanumeric turned into '_'. For example, "title.txt" with seed -3
                           // gives "title_seed_3".
                           std::string name = info.param.script.substr(0, info.param.script.find('.')) + "_seed" +
                                              std::to_string(info.param.seed);
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

class DamageProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The offscreen platform is chosen before PlatInit. The pictures are loaded once per test and
    // used by every program in it.
    PlatUseOffscreen();
    ASSERT_EQ(PlatInit(), 0) << PlatLastError();
    ASSERT_TRUE(LoadProofPictures(pictures_));
  }
  void TearDown() override { PlatShutdown(); }
  ProofPictures pictures_;
};

TEST_F(DamageProgram, RandomProgramsOfDrawingOperations) {
  std::mt19937 random(20261217);
  int frames = 0;
  for (int program = 0; program < 100; ++program) {
    // 600 random bytes per program, each read as commands until they run out.
    std::vector<uint8_t> bytes(600);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Every program starts with each file slot holding its own file, whatever the program before
    // it released or swapped.
    ResetProofPictures(pictures_);
    DamageProof proof;
    std::string why;
    ASSERT_TRUE(PlayDrawingProgram(bytes.data(), bytes.size(), pictures_, proof, &why))
        << "program " << program << ": " << why;
    frames += proof.frames();
  }
  // More than 1500 frames over 100 programs is an average above 15 each, so the programs did reach
  // many frame ends.
  EXPECT_GT(frames, 1500);
}

// The fuzz target's committed inputs, as the fuzz target plays them.
TEST_F(DamageProgram, CommittedFuzzInputs) {
  int inputs = 0;
  // A missing folder is skipped, but at least one input must be found across the two.
  for (const char* folder : {"tests/fuzz/corpus/damage", "tests/fuzz/regressions/damage"}) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      ResetProofPictures(pictures_);
      DamageProof proof;
      std::string why;
      // At most 8 frames, the same limit the fuzz target uses.
      EXPECT_TRUE(PlayDrawingProgram(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pictures_,
                                     proof, &why, 8))
          << entry.path() << ": " << why;
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
