// SPDX-License-Identifier: MIT
// The submission reader: which names pass, and the one normal form of a run.
#include "submission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/submission_entries.h"

TEST(SubmissionName, TakesAnyScriptUpToTwentyFourCharacters) {
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"a", true},
      {std::string(24, 'x'), true},
      {std::string(25, 'x'), false},
      {"\xe7\xac\x91\xe7\xac\x91", true},                        // two characters of three bytes
      {[] { std::string s; for (int i = 0; i < 24; ++i) s += "\xe7\xac\x91"; return s; }(), true},
      {"\xf0\x9f\x8e\xae", true},                                // four bytes
      {"", false},
      {"   ", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"a\xc2\x85", false},                                      // C1 control, NEL
      {"a\xe2\x80\xae", false},                                  // right-to-left override
      {"\xc0\xaf", false},                                       // overlong '/'
      {"\xed\xa0\x80", false},                                   // a surrogate
      {"\xf4\x90\x80\x80", false},                               // past U+10FFFF
      {"\xe7\xac", false},                                       // cut short
      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NameProblem(c.name).empty(), c.ok) << c.name;
}

TEST(SubmissionRun, OneRunOfTheGameIsOneText) {
  Submission a, b;
  std::string error;
  ASSERT_TRUE(NormaliseRun("# seed 5\n0*3\n0\n# a note\n  A*2 \r\n10\nclose\nclose\n", a, error)) << error;
  ASSERT_TRUE(NormaliseRun("#  seed  5 \n0*4\na\na\n10*1\nclose\nclose", b, error)) << error;
  EXPECT_EQ(a.runText, "# seed 5\n0*4\na*2\n10\nclose\nclose\n");
  EXPECT_EQ(a.runText, b.runText);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.frames, 9);
  EXPECT_EQ(RunId(a.hash).size(), 16u);
  EXPECT_TRUE(LooksLikeRunId(RunId(a.hash)));

  Submission other;
  ASSERT_TRUE(NormaliseRun("# seed 6\n0*4\na*2\n10\nclose\nclose\n", other, error));
  EXPECT_NE(other.hash, a.hash) << "the seed is part of the run";
}

TEST(SubmissionRun, RefusesWhatIsNoRunOrTooLong) {
  Submission s;
  std::string error;
  for (const char* text : {"0*3\n", "# seed 2147483648\n0\n", "# seed 1\nzz\n", "# seed 1\n0*432001\n",
                           "# seed 1\n0*9223372036854775807\n0*9223372036854775807\n"}) {
    EXPECT_FALSE(NormaliseRun(text, s, error)) << text;
  }
  EXPECT_TRUE(NormaliseRun("# seed 1\n0*432000\n", s, error)) << error;
}

TEST(SubmissionBody, TakesNameAndRunOnly) {
  Submission s;
  std::string error;
  EXPECT_TRUE(ParseSubmission(R"({"name":"Zo\u00eb","run":"# seed 1\n0\n"})", s, error)) << error;
  EXPECT_EQ(s.name, "Zo\xc3\xab");
  for (const char* body : {R"({"name":"a","run":"# seed 1\n0\n","score":5})", R"({"name":"a"})",
                           R"({"name":1,"run":"# seed 1\n"})", R"(["a"])", R"({"name":"a","run":["x"]})", "{", ""}) {
    EXPECT_FALSE(ParseSubmission(body, s, error)) << body;
  }
}

// The fuzz target's committed inputs, seeds and regressions alike, through its
// own body: no refusal without a reason, no broken promise, and under the
// asan preset no leak. At least one seed is a body the server takes, or the
// seeds fuzz nothing past the JSON reader.
TEST(SubmissionFuzzInputs, EveryCommittedInputKeepsTheReadersPromises) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(ZUMBO_FUZZ_DIR) / kind / "submission";
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << ZUMBO_FUZZ_DIR;
  int taken = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream in(input, std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(in), {}};
    FuzzSubmission(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    Submission s;
    std::string error;
    taken += ParseSubmission(body, s, error);
  }
  EXPECT_GT(taken, 0) << "no seed is a body the server takes";
}
