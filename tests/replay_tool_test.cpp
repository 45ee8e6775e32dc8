// SPDX-License-Identifier: MIT
// The replay tool's script, options and JSON: its output is a contract.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/json_writer.h"
#include "formats/run_script.h"
#include "replay/options.h"

namespace {

TEST(ReplayScript, ReadsWordsRunsClosesAndSkipsCommentsAndBlanks) {
  // Traced: 0 and a1 take frames 0 and 1, FFFFFFFF*3 takes frames 2 to 4 and reads as -1, close
  // takes 5, 10*2 takes 6 and 7, endgame 8, and 7 frame 9; later frames read pad 0 with no flags,
  // and comments and blank lines take no frame.
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(
      "# a comment\n0\n  a1\t\r\n\nFFFFFFFF*3\n   # indented comment\nclose\n10*2\n endgame \n7", script, error))
      << error;
  const struct {
    int64_t frame;
    int32_t pad;
    bool close, endGame;
  } expected[] = {{0, 0, false, false},     {1, 0xa1, false, false}, {2, -1, false, false}, {4, -1, false, false},
                  {5, 0, true, false},      {6, 0x10, false, false}, {7, 0x10, false, false}, {8, 0, false, true},
                  {9, 7, false, false},     {10, 0, false, false},   {1000, 0, false, false}};
  for (const auto& e : expected) {
    const ScriptEntry entry = script.At(e.frame);
    EXPECT_EQ(entry.pad, e.pad) << "frame " << e.frame;
    EXPECT_EQ(entry.close, e.close) << "frame " << e.frame;
    EXPECT_EQ(entry.endGame, e.endGame) << "frame " << e.frame;
  }
  EXPECT_EQ(script.At(1).pad, 0xa1) << "looking back works too";

  // 3000000000 frames of 0 cover 0 to 2999999999, so the 5 lands on frame 3000000000 and pad reads
  // 0 after it.
  ASSERT_TRUE(ParseScript("0*3000000000\n5\n", script, error)) << error;
  EXPECT_EQ(script.At(2999999999).pad, 0) << "frames past 2^31 count on";
  EXPECT_EQ(script.At(3000000000).pad, 5);
  EXPECT_EQ(script.At(3000000001).pad, 0);

  // The first run ends at INT64_MAX - 1 and the second starts at INT64_MAX, so the parse accepts
  // counts whose sum passes the largest int64.
  ASSERT_TRUE(ParseScript("1*9223372036854775807\n2*9223372036854775807\n", script, error)) << error;
  EXPECT_EQ(script.At(INT64_MAX - 1).pad, 1) << "counts that add up past the largest frame";
  EXPECT_EQ(script.At(INT64_MAX).pad, 2);
}

// A run written down reads back as it was played: closes and ends of games
// take their frame alone and a pad word of 0.
TEST(ReplayScript, WrittenRunsReadBackFrameForFrame) {
  RunScript run(-7);
  // Each entry gives the pad word and the close and end-of-game flags for one frame.
  const struct {
    int32_t pad;
    bool close, endGame;
  } frames[] = {{0, false, false}, {0, false, false}, {0x20, false, false}, {0x20, false, true},
                {0x20, false, false}, {0, false, true}, {0, false, true}, {0, false, false}, {0x31, true, true}};
  for (const auto& f : frames) run.AddFrame(f.pad, f.close, f.endGame);
  run.NoteGame(2, 300);
  run.NoteGame(5, 0);
  // Game notes go after the seed line and before any entry; endgame and close take a line of their
  // own and drop the pad, so frame 3's 0x20 is not written and frame 8, which both closes and
  // ends, writes only close.
  EXPECT_EQ(run.Text(), "# seed -7\n# game 2 300\n# game 5 0\n0*2\n20\nendgame\n20\nendgame\nendgame\n0\nclose\n");
  // The two notes read back in order, each with its first frame and score.
  const std::vector<GameNote> notes = ScriptGameNotes(run.Text());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].firstFrame, 5);
  EXPECT_EQ(notes[0].score, 300);
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(run.Text(), script, error)) << error;
  for (int64_t k = 0; k < 9; ++k) {
    const ScriptEntry entry = script.At(k);
    // A close wins over an end of game on the same frame, so frame 8 reads back as a close alone.
    const bool ended = frames[k].endGame && !frames[k].close;
    EXPECT_EQ(entry.pad, frames[k].close || ended ? 0 : frames[k].pad) << k;
    EXPECT_EQ(entry.close, frames[k].close) << k;
    EXPECT_EQ(entry.endGame, ended) << k;
  }
}

// The games a run notes come before its first entry; anything else that
// looks like a note is no note.
TEST(ReplayScript, ReadsTheGamesARunNotes) {
  // Only "# game" lines with exactly two whole numbers, the first not negative, count, and only
  // before the first entry; a note after an entry, a missing or extra field, or no note at all
  // gives 0.
  const struct {
    const char* text;
    size_t games;
  } cases[] = {
      {"# seed 1\n# game 10 200\r\n  # game 20 100\n0\n", 2},
      {"# seed 1\n0\n# game 10 200\n", 0},
      {"# seed 1\n# game -1 200\n# game 10\n# game 10 200 x\n", 0},
      {"0*5\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptGameNotes(c.text).size(), c.games) << c.text;
}

// What --watch plays to its end: the frames of every entry together, or no
// total at all when they add up past the largest frame number.
TEST(ReplayScript, CountsItsFramesWithoutOverflow) {
  // INT64_MAX - 1 frames of 0 plus a close make INT64_MAX and fit; one frame more passes it,
  // Frames returns false, and no later entry brings a total back.
  const struct {
    const char* text;
    int64_t frames;  // -1: past the largest frame number
  } cases[] = {
      {"", 0},
      {"# seed 5\n", 0},
      {"0\n5*3\nclose\n", 5},
      {"0*9223372036854775806\nclose\n", INT64_MAX},
      {"0*9223372036854775807\nclose\n", -1},
      {"0*9223372036854775807\n0*9223372036854775807\n", -1},
      {"0*9223372036854775807\n0*9223372036854775807\n0*9223372036854775807\n7\n", -1},
  };
  for (const auto& c : cases) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.text, script, error)) << error;
    int64_t frames = 0;
    EXPECT_EQ(script.Frames(frames), c.frames >= 0) << c.text;
    if (c.frames >= 0) {
      EXPECT_EQ(frames, c.frames) << c.text;
    }
  }
}

TEST(ReplayScript, RejectsBadLinesNamingAndShowingThemEscaped) {
  using namespace std::string_literals;
  // Nine hex digits are more than a 32-bit pad word holds; a zero count, a missing side of *, a
  // sign, spaces around *, a capital letter and a 0x prefix are all refused, and a 500-digit line
  // is cut short.
  const struct {
    std::string text;
    const char* start;  // the message begins with the line's number and its text, escaped
  } cases[] = {
      {"0\nzz\n", "line 2 'zz': "},
      {"123456789\n", "line 1 '123456789': "},
      {"0\n\n1*0\n", "line 3 '1*0': "},
      {"1*\n", "line 1 '1*': "},
      {"*3\n", "line 1 '*3': "},
      {"1*-2\n", "line 1 '1*-2': "},
      {"1 * 2\n", "line 1 '1 * 2': "},
      {"Close\n", "line 1 'Close': "},
      {"endgame*2\n", "line 1 'endgame*2': "},
      {"0x10\n", "line 1 '0x10': "},
      {"1*99999999999999999999\n", "line 1 '1*99999999999999999999': "},
      // What the terminal would hide, cut short or obey.
      {"10\0\n"s, "line 1 '10\\x00': "},
      {"10\r\r\n", "line 1 '10\\r': "},
      {"\x1b]0;pwn\x07\n", "line 1 '\\x1b]0;pwn\\x07': "},
      {"\t1\\'\xff\n", "line 1 '\\t1\\\\\\'\\xff': "},
      {std::string(500, '7') + "\n", "line 1 '7777777777"},
  };
  for (const auto& c : cases) {
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.start;
    EXPECT_EQ(error.rfind(c.start, 0), 0u) << c.start << " gave '" << error << "'";
    // No raw newline, carriage return, escape or zero byte may reach the message.
    EXPECT_EQ(error.find_first_of(std::string("\n\r\x1b\0"s)), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << "a long line is cut short";
  }
}

// Puts the program name in front as argv[0], the way a real command line has it.
bool Parse(std::vector<const char*> args, ReplayOptions& options, std::string& error) {
  args.insert(args.begin(), "zumbo-replay");
  return ParseReplayOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// 3000000000 for --frames and 2147483648 as a shot fit only in 64 bits, and "-" is kept as the
// script path.
TEST(ReplayOptions, AcceptsTheWholeSet) {
  ReplayOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--seed", "-2147483648", "--script", "-", "--frames", "3000000000", "--draws", "--quiet",
                     "--shots", "d", "--shot", "0,5,2147483648"},
                    options, error))
      << error;
  EXPECT_EQ(options.seed, INT32_MIN);
  EXPECT_EQ(options.scriptPath, "-");
  EXPECT_EQ(options.frames, 3000000000);
  EXPECT_TRUE(options.draws);
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.shots, (std::vector<int64_t>{0, 5, 2147483648}));
}

// --frames must be a positive int64, --shots and --shot need each other, shot lists reject empty
// and negative items, and an unknown option is echoed back escaped.
TEST(ReplayOptions, RejectsMalformedOnesSayingWhy) {
  const struct {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{}, "--seed is required"},
      {{"--seed", "2147483648"}, "not '2147483648'"},
      {{"--seed", "12a"}, "not '12a'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "1", "--frames", "0"}, "--frames must be"},
      {{"--seed", "1", "--frames", "x"}, "--frames must be"},
      {{"--seed", "1", "--frames", "9223372036854775808"}, "--frames must be"},
      {{"--seed", "1", "--shots", "d"}, "go together"},
      {{"--seed", "1", "--shot", "1"}, "go together"},
      {{"--seed", "1", "--shots", "d", "--shot", "1,,2"}, "--shot takes"},
      {{"--seed", "1", "--shots", "d", "--shot", "-1"}, "--shot takes"},
      {{"--seed", "1", "--bogus"}, "unknown option '--bogus'"},
      {{"--seed", "1", "--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
      // An empty name would run with no input, or shoot into the working folder.
      {{"--seed", "1", "--script", ""}, "--script needs a file name"},
      {{"--seed", "1", "--shots", "", "--shot", "1"}, "--shots needs a folder name"},
  };
  for (const auto& c : cases) {
    ReplayOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << "'" << error << "' does not say " << c.says;
  }
}

TEST(JsonWriter, WritesCompactObjectsArraysAndEscapes) {
  JsonWriter json;
  json.BeginObject().Key("f").Int(3).Key("a").BeginArray().Int(-1).String("x\"y\\z\n\x01").Null().EndArray();
  json.Key("t").String("得点").Key("e").BeginArray().EndArray().EndObject();
  EXPECT_EQ(json.Text(), R"({"f":3,"a":[-1,"x\"y\\z\n\u0001",null],"t":"得点","e":[]})");
}

// Whole values print without a fraction, other values with enough digits to read back exactly
// through stod, and NaN prints as null.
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
