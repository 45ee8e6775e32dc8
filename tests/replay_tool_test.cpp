// The replay tool's script, options and JSON: its output is a contract.
#include <gtest/gtest.h>

#include <cmath>

#include "json_writer.h"
#include "options.h"
#include "script.h"

namespace {

TEST(ReplayScript, ReadsWordsRunsClosesAndSkipsCommentsAndBlanks) {
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript("# a comment\n0\n  a1\t\r\n\nFFFFFFFF*3\n   # indented comment\nclose\n10*2", script,
                          error))
      << error;
  const struct {
    int64_t frame;
    int32_t pad;
    bool close;
  } expected[] = {{0, 0, false}, {1, 0xa1, false}, {2, -1, false}, {4, -1, false},
                  {5, 0, true},  {6, 0x10, false}, {7, 0x10, false}, {8, 0, false}, {1000, 0, false}};
  for (const auto& e : expected) {
    const ScriptEntry entry = script.At(e.frame);
    EXPECT_EQ(entry.pad, e.pad) << "frame " << e.frame;
    EXPECT_EQ(entry.close, e.close) << "frame " << e.frame;
  }
  EXPECT_EQ(script.At(1).pad, 0xa1) << "looking back works too";
}

TEST(ReplayScript, RejectsBadLinesNamingThem) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"0\nzz\n", "line 2:"},        {"123456789\n", "line 1:"}, {"0\n\n1*0\n", "line 3:"},
      {"1*\n", "line 1:"},           {"*3\n", "line 1:"},        {"1*-2\n", "line 1:"},
      {"1 * 2\n", "line 1:"},        {"Close\n", "line 1:"},     {"0x10\n", "line 1:"},
      {"1*99999999999999999999\n", "line 1:"},
  };
  for (const auto& c : cases) {
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " gave '" << error << "'";
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

bool Parse(std::vector<const char*> args, ReplayOptions& options, std::string& error) {
  args.insert(args.begin(), "zumbo-replay");
  return ParseReplayOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ReplayOptions, AcceptsTheWholeSet) {
  ReplayOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--seed", "-2147483648", "--script", "-", "--frames", "7", "--draws", "--quiet", "--shots", "d",
                     "--shot", "0,5,12"},
                    options, error))
      << error;
  EXPECT_EQ(options.seed, INT32_MIN);
  EXPECT_EQ(options.scriptPath, "-");
  EXPECT_EQ(options.frames, 7);
  EXPECT_TRUE(options.draws);
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.shots, (std::vector<int>{0, 5, 12}));
}

TEST(ReplayOptions, RejectsMalformedOnes) {
  const std::vector<std::vector<const char*>> cases = {
      {},                                    // no seed
      {"--seed", "2147483648"},              // out of range
      {"--seed", "12a"},
      {"--seed"},
      {"--seed", "1", "--frames", "0"},
      {"--seed", "1", "--frames", "x"},
      {"--seed", "1", "--shots", "d"},       // without --shot
      {"--seed", "1", "--shot", "1"},        // without --shots
      {"--seed", "1", "--shots", "d", "--shot", "1,,2"},
      {"--seed", "1", "--bogus"},
  };
  for (const auto& args : cases) {
    ReplayOptions options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, error)) << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(error.empty());
  }
}

TEST(JsonWriter, WritesCompactObjectsArraysAndEscapes) {
  JsonWriter json;
  json.BeginObject().Key("f").Int(3).Key("a").BeginArray().Int(-1).String("x\"y\\z\n\x01").Null().EndArray();
  json.Key("t").String("得点").Key("e").BeginArray().EndArray().EndObject();
  EXPECT_EQ(json.Text(), R"({"f":3,"a":[-1,"x\"y\\z\n\u0001",null],"t":"得点","e":[]})");
}

TEST(JsonWriter, NumbersAreIntegersWhenWholeAndRoundTripOtherwise) {
  EXPECT_EQ(FormatJsonNumber(1.0), "1");
  EXPECT_EQ(FormatJsonNumber(0.0), "0");
  EXPECT_EQ(FormatJsonNumber(-3.0), "-3");
  EXPECT_EQ(FormatJsonNumber(0.5), "0.5");
  for (double value : {std::sin(0.1) / 5.0, -std::sin(1.7) / 5.0, 1e-300, 123456.789}) {
    const std::string text = FormatJsonNumber(value);
    EXPECT_EQ(std::stod(text), value) << text;
  }
  EXPECT_EQ(FormatJsonNumber(std::nan("")), "null");
}

}  // namespace
