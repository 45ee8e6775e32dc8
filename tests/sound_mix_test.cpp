// SPDX-License-Identifier: MIT
// The mixer, the sound files' reader and the player's sound setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sound/mixer.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"
#include "sound/sound_settings.h"
#include "sound/wav.h"
#include "sound/wav_file.h"
#include "temp_dir.h"
#include "userdata/file_writer.h"
#include "userdata/user_files.h"

namespace {

std::vector<int16_t> Tone(int length, double frequency, double amplitude) {
  std::vector<int16_t> s(length);
  for (int i = 0; i < length; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(6.283185307179586 * frequency * i / 48000)));
  return s;
}

std::vector<int16_t> Render(Mixer& mixer, int count) {
  std::vector<int16_t> out(count);
  MixerRender(mixer, out.data(), count);
  return out;
}

TEST(Mixer, OneQuietSoundPassesUnchangedAndTheMixFallsSilentAfterIt) {
  const std::vector<int16_t> tone = Tone(1000, 440, 0.25);
  Mixer mixer;
  MixerPlay(mixer, tone);
  const std::vector<int16_t> out = Render(mixer, 1200);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[i], tone[i]) << i;
  for (int i = 1000; i < 1200; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(MixerBusy(mixer));
}

TEST(Mixer, ABurstOfLoudSoundsStaysBelowTheCeiling) {
  const std::vector<int16_t> tone = Tone(4800, 523.25, 0.89);
  Mixer mixer;
  for (int i = 0; i < MIXER_VOICES + 4; ++i) MixerPlay(mixer, tone);  // more than there are voices
  const std::vector<int16_t> out = Render(mixer, 4800);
  int peak = 0;
  for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LE(peak, static_cast<int>(MIXER_CEILING * 32768) + 1);
  EXPECT_GT(peak, 25000);  // limited, not silenced
}

// A device that stalls is caught up by skipping what it could not play: what
// follows must be the mix it would have heard, with a sound that ended in the
// gap gone, one half-way through at its place, and one still waiting on time.
TEST(Mixer, SkippingLeavesTheMixWhereRenderingWould) {
  const std::vector<int16_t> shortOne = Tone(1500, 700, 0.3), longOne = Tone(9000, 300, 0.3);
  auto start = [&] {
    Mixer mixer;
    MixerPlay(mixer, shortOne);
    MixerPlay(mixer, longOne, 600);
    MixerPlay(mixer, shortOne, 5000);
    Render(mixer, 512);
    return mixer;
  };
  Mixer played = start(), skipped = start();
  Render(played, 3000);
  MixerSkip(skipped, 3000);
  EXPECT_EQ(skipped.rendered, played.rendered);
  EXPECT_EQ(Render(skipped, 9000), Render(played, 9000));
  EXPECT_FALSE(MixerBusy(skipped));
}

TEST(Mixer, VolumeGlidesInsteadOfJumping) {
  const std::vector<int16_t> dc(4800, 8000);
  Mixer mixer;
  MixerPlay(mixer, dc);
  Render(mixer, 100);
  MixerSetVolume(mixer, 0.0f);
  const std::vector<int16_t> out = Render(mixer, 2400);
  EXPECT_GT(out[0], 7900);        // no step at the change
  EXPECT_LT(out[0] - out[1], 40);
  EXPECT_EQ(out.back(), 0);       // and down to nothing within 50 ms
}

TEST(Mixer, TheSameCallsGiveTheSameSamples) {
  const std::vector<int16_t> a = Tone(3000, 700, 0.6), b = Tone(2000, 300, 0.7);
  auto run = [&] {
    Mixer mixer;
    MixerPlay(mixer, a);
    std::vector<int16_t> out = Render(mixer, 800);
    MixerPlay(mixer, b);
    MixerPlay(mixer, a);
    const std::vector<int16_t> more = Render(mixer, 3000);
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  EXPECT_EQ(run(), run());
}

// The live device pulls 512 samples at a time, the replay tool renders 800 a
// frame, and silent blocks are skipped: the samples must not depend on the cut.
// A limited burst, a volume change and a silence long enough for the limiter to
// come back, then a sound again.
TEST(Mixer, SilenceIsSkippedOnlyWhereItChangesNothingSoBlocksMayBeCutAnywhere) {
  const std::vector<int16_t> loud = Tone(2400, 523.25, 0.89), soft = Tone(1200, 440, 0.3);
  auto run = [&](int block) {
    Mixer mixer;
    std::vector<int16_t> out;
    int quietBlocks = 0;
    auto render = [&](int count) {
      for (int done = 0; done < count;) {
        const int n = std::min(block, count - done);
        std::vector<int16_t> part(n, 1);
        if (!MixerRender(mixer, part.data(), n)) {
          ++quietBlocks;
          for (int16_t s : part) EXPECT_EQ(s, 0);
        }
        out.insert(out.end(), part.begin(), part.end());
        done += n;
      }
    };
    for (int i = 0; i < 6; ++i) MixerPlay(mixer, loud);
    render(3000);
    MixerSetVolume(mixer, 0.5f);
    render(60000);
    MixerPlay(mixer, soft);
    render(2000);
    return std::make_pair(out, quietBlocks);
  };
  const auto [whole, none] = run(65000);
  EXPECT_EQ(none, 0);
  for (int block : {1, 512, 800}) {
    const auto [cut, quiet] = run(block);
    EXPECT_GT(quiet, 0) << block;
    EXPECT_EQ(cut, whole) << block;
  }
}

// The live game hands over a frame's cues whenever it runs that frame, which
// while the device wakes may be several frames before any is heard; the
// replay tool renders each frame as it comes. Cues given their frames' samples
// ahead of time must mix to the same samples, and an already rendered sample
// means the next one.
TEST(Mixer, SoundsGivenALaterSampleStartThereAsIfPlayedThen) {
  const std::vector<int16_t> a = Tone(3000, 700, 0.6), b = Tone(2000, 300, 0.7);
  Mixer asPlayed;
  MixerPlay(asPlayed, a);
  std::vector<int16_t> expected = Render(asPlayed, 2400);
  MixerPlay(asPlayed, b);
  MixerPlay(asPlayed, a);
  const std::vector<int16_t> rest = Render(asPlayed, 4000);
  expected.insert(expected.end(), rest.begin(), rest.end());

  Mixer ahead;
  MixerPlay(ahead, a, 0);
  MixerPlay(ahead, b, 2400);
  MixerPlay(ahead, a, 2400);
  std::vector<int16_t> out;
  for (int block = 0; block < 12; ++block) {  // cut as the device cuts it
    if (block < 5) {
      EXPECT_TRUE(MixerBusy(ahead)) << block;  // a waiting sound keeps the device awake
    }
    const std::vector<int16_t> part = Render(ahead, 512);
    out.insert(out.end(), part.begin(), part.end());
  }
  out.resize(expected.size());
  EXPECT_EQ(out, expected);

  Mixer late;
  Render(late, 1000);
  MixerPlay(late, b, 10);
  EXPECT_EQ(Render(late, 2000), b);
}

// Watching at 2x to 16x hands the mixer that many times as many cues a
// second. A fast player's stretch (a piece every 30 frames: two turns, four
// steps, the landing, a clear after every second piece) at the loudest
// volume, its cues spaced as the live layer spaces them and played softer by
// the factor's gain: the limiter takes more than 1 dB off for only a small
// part of it. Printed beside it: the same with each group of frames' cues
// started together at full level, as fast-forward once played them (at 16x
// the limiter then held the mix down most of the time).
TEST(Mixer, FastForwardedSoundLeavesTheLimiterMostlyAlone) {
  SoundBank bank;
  while (MakeNextSound(bank)) {
  }
  struct Timed { int frame; CueKind kind; };
  std::vector<Timed> cues;
  for (int piece = 0; piece < 40; ++piece) {
    const int f = piece * 30;
    for (const Timed& cue : {Timed{f, CUE_TURN}, Timed{f + 3, CUE_TURN}, Timed{f + 4, CUE_STEP},
                             Timed{f + 9, CUE_STEP}, Timed{f + 14, CUE_STEP}, Timed{f + 19, CUE_STEP},
                             Timed{f + 26, CUE_LAND}})
      cues.push_back(cue);
    if (piece % 2) cues.push_back({f + 29, CUE_CLEAR});
  }
  // Of the samples from the first cue to the last one's end: the share the
  // limiter took more than 1 dB off, the most it took and the mix's level, in
  // dB. Cues start `spacing` samples a frame apart, or (spacing 0) as the
  // game once started them while fast-forwarding: each group of `factor`
  // frames' cues together.
  struct Figures { float share, most, level; };
  auto limited = [&](int factor, int spacing, float gain) {
    Mixer mixer;
    MixerSetVolume(mixer, SoundVolumeGain(SOUND_VOLUME_STEPS) * gain);
    mixer.gain = mixer.volume;
    size_t next = 0;
    int pinned = 0, samples = 0;
    float least = 1.0f;
    double energy = 0;
    int16_t out;
    auto startOf = [&](int frame) {
      return spacing ? frame * spacing : frame / factor * SOUND_FRAME_SAMPLES;
    };
    for (int at = 0; next < cues.size() || MixerBusy(mixer); ++at, ++samples) {
      for (; next < cues.size() && startOf(cues[next].frame) == at; ++next)
        MixerPlay(mixer, bank.sounds[SoundIndexOf(Cue{cues[next].kind, 1})]);
      MixerRender(mixer, &out, 1);
      least = std::min(least, mixer.limiterGain);
      if (mixer.limiterGain < 0.8913f) ++pinned;
      energy += (out / 32768.0) * (out / 32768.0);
    }
    return Figures{static_cast<float>(pinned) / samples, 20 * std::log10(least),
                   static_cast<float>(10 * std::log10(energy / samples))};
  };
  for (int factor : {1, 2, 4, 16}) {
    const Figures now = limited(factor, SOUND_FRAME_SAMPLES / factor, SoundFastForwardGain(factor));
    const Figures once = limited(factor, 0, 1.0f);
    std::printf("%2dx: limiter past 1 dB %4.1f %% of the time, at most %5.1f dB, mix %5.1f dBFS"
                " (grouped, full level: %4.1f %%, %5.1f dB, %5.1f dBFS)\n",
                factor, 100 * now.share, now.most, now.level, 100 * once.share, once.most, once.level);
    EXPECT_LT(now.share, 0.05f) << factor << "x";
  }
}

TEST(Wav, WrittenFilesReadBackAndOthersAreRefusedWithAReason) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 0};
  const std::string good = EncodeWav(samples);
  std::vector<int16_t> read;
  std::string reason;
  ASSERT_TRUE(DecodeWav(reinterpret_cast<const uint8_t*>(good.data()), good.size(), read, reason)) << reason;
  EXPECT_EQ(read, samples);

  std::string stereo = good;
  stereo[22] = 2;
  const struct {
    std::string bytes;
    const char* reason;
  } bad[] = {
      {"", "not a RIFF WAVE file"},
      {good.substr(0, good.size() - 1), "a chunk runs past the end of the file"},
      {EncodeWav(samples, 44100), "not 16-bit mono PCM at 48000 Hz"},
      {stereo, "not 16-bit mono PCM at 48000 Hz"},
      {good.substr(0, 36), "no sample data"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(DecodeWav(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), read, reason));
    EXPECT_EQ(reason, c.reason);
  }
}

// A long recording goes to its file as it is made. The file is the one
// EncodeWav would make of all the samples at once; a sound past what the
// 32-bit sizes hold, or a file given up, leaves the path as it was and no
// temporary file beside it.
TEST(WavFile, WrittenAsEncodedAtOnceAndNeverLeftHalfWritten) {
  const TempDir dir("zumbo-wav");
  const std::string path = (dir.path / "a.wav").string();
  const std::vector<int16_t> samples = Tone(100000, 440, 0.5);
  const auto slurp = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto onlyThePath = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()) == 1;
  };
  std::ofstream(path) << "old";

  enum class End { Finish, TooLong, Abandon };
  for (const End end : {End::Finish, End::TooLong, End::Abandon}) {
    WavFile file;
    std::string reason;
    ASSERT_TRUE(OpenWavFile(file, path, reason)) << reason;
    // In pieces that do not fall on the writes' boundaries.
    for (size_t at = 0; at < samples.size(); at += 7001) {
      ASSERT_TRUE(AppendWavFile(file, samples.data() + at, std::min<size_t>(7001, samples.size() - at)));
    }
    if (end == End::TooLong) {
      file.dataBytes = WAV_MAX_DATA_BYTES - 2;
      EXPECT_TRUE(AppendWavFile(file, samples.data(), 1));
      EXPECT_FALSE(AppendWavFile(file, samples.data(), 1));
      EXPECT_FALSE(AppendWavFile(file, samples.data(), 0)) << "once failed, always failed";
      EXPECT_FALSE(FinishWavFile(file, reason));
      EXPECT_NE(reason.find("outgrew what a WAV file holds"), std::string::npos) << reason;
    } else if (end == End::Abandon) {
      AbandonWavFile(file);
    } else {
      ASSERT_TRUE(FinishWavFile(file, reason)) << reason;
    }
    EXPECT_EQ(slurp(), end == End::Finish ? EncodeWav(samples) : "old");
    EXPECT_TRUE(onlyThePath());
    std::ofstream(path) << "old";
  }

  WavFile file;
  std::string reason;
  EXPECT_FALSE(OpenWavFile(file, (dir.path / "no-such" / "a.wav").string(), reason));
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
  EXPECT_FALSE(OpenWavFile(file, "/dev/null", reason));
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
}

// The page makes its sounds instead of fetching the files: one a call, and
// the same samples as the files the generator wrote.
TEST(SoundBank, MadeOneAtATimeTheSameAsTheFiles) {
  const std::vector<std::string> names = SoundFileNames();
  SoundBank bank;
  size_t calls = 1;
  while (MakeNextSound(bank)) ++calls;
  EXPECT_EQ(calls, names.size());
  ASSERT_EQ(bank.sounds.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::ifstream file("resource/" + names[i], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples;
    std::string reason;
    ASSERT_TRUE(DecodeWav(bytes.data(), bytes.size(), samples, reason)) << names[i] << ": " << reason;
    EXPECT_EQ(bank.sounds[i], samples) << names[i];
  }
}

TEST(SoundSettings, TextFormReadsBackAndBadLinesAreRefused) {
  SoundSettings s;
  std::string reason;
  ASSERT_TRUE(ParseSoundSettings(FormatSoundSettings({false, 3}), s, reason));
  EXPECT_FALSE(s.on);
  EXPECT_EQ(s.volume, 3);
  for (const char* text : {"sound maybe\n", "volume 11\n", "volume -1\n", "volume 5x\n", "loud\n",
                           // past what an int holds: no wrapping round to a volume
                           "volume 4294967296\n", "volume 4294967303\n", "volume 99999999999999999999\n"}) {
    SoundSettings untouched{false, 2};
    EXPECT_FALSE(ParseSoundSettings(text, untouched, reason)) << text;
    EXPECT_FALSE(untouched.on);
    EXPECT_EQ(untouched.volume, 2);
  }
  EXPECT_EQ(SoundVolumeGain(0), 0.0f);
  EXPECT_EQ(SoundVolumeGain(SOUND_VOLUME_STEPS), 1.0f);
}

TEST(SoundSettings, KeptUnderTheUserDataFolderWhichIsCreatedWhenMissing) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("zumbo-sound-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string path = SoundSettingsPath();
  EXPECT_EQ(path, (home / "zumbo" / "sound").string());
  EXPECT_TRUE(LoadSoundSettings(path).on);  // no file yet: the defaults, silently
  SaveSoundSettings(path, {true, 9});
  SaveSoundSettings(path, {false, 4});
  FinishFileWrites();
  const SoundSettings read = LoadSoundSettings(path);
  EXPECT_FALSE(read.on);
  EXPECT_EQ(read.volume, 4);
  std::filesystem::remove_all(home);
}

}  // namespace
