// SPDX-License-Identifier: MIT
#include "sound/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RATE = 48000.0;
constexpr double TWO_PI = 6.283185307179586;
// Every cue is levelled to this short loudness (about -16 dBFS): quiet enough
// that a few at once stay far below full scale before the mixer's limiter.
constexpr double TARGET_LOUDNESS = 0.16;

struct Partial {
  double ratio;  // frequency over the fundamental
  double amp;
  double decay;  // seconds to fall to 1/e; 0: no decay
};

size_t Samples(double seconds) { return static_cast<size_t>(seconds * RATE); }

// Adds a note starting at `start` seconds: partials over a fundamental that
// glides exponentially from f0 to f1 over the note's length.
void AddNote(std::vector<double>& out, double start, double length, double f0, double f1,
             const std::vector<Partial>& partials, double attack) {
  const size_t first = Samples(start);
  const size_t count = Samples(length);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  std::vector<double> phase(partials.size(), 0.0);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double f = f0 * std::pow(f1 / f0, t / length);
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double v = 0;
    for (size_t p = 0; p < partials.size(); ++p) {
      const Partial& partial = partials[p];
      phase[p] += TWO_PI * f * partial.ratio / RATE;
      const double env = partial.decay > 0 ? std::exp(-t / partial.decay) : 1.0;
      v += partial.amp * env * std::sin(phase[p]);
    }
    out[first + i] += rise * v;
  }
}

// A sound of one note from the start.
std::vector<double> OneNote(double length, double f0, double f1, const std::vector<Partial>& partials,
                            double attack) {
  std::vector<double> s;
  AddNote(s, 0, length, f0, f1, partials, attack);
  return s;
}

std::vector<double> Cursor() {
  return OneNote(0.09, 1320, 1320, {{1, 1, 0.025}, {2, 0.25, 0.012}}, 0.002);
}

std::vector<double> Confirm() {
  std::vector<double> s;
  AddNote(s, 0, 0.14, 880, 880, {{1, 1, 0.05}, {2, 0.3, 0.03}}, 0.002);
  AddNote(s, 0.07, 0.2, 1320, 1320, {{1, 1, 0.07}, {2, 0.3, 0.04}}, 0.002);
  return s;
}

// A soft rising swell under the white fade (about 52 frames).
std::vector<double> Fade() {
  std::vector<double> s;
  AddNote(s, 0, 0.85, 330, 880, {{1, 1, 0}, {2, 0.2, 0}, {3, 0.06, 0}}, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(s.size());
    s[i] *= std::sin(3.141592653589793 * x) * std::sin(3.141592653589793 * x);
  }
  return s;
}

std::vector<double> Step() {
  return OneNote(0.045, 620, 560, {{1, 1, 0.012}, {2.01, 0.35, 0.006}}, 0.001);
}

std::vector<double> Turn() {
  return OneNote(0.07, 760, 1040, {{1, 1, 0.025}, {2, 0.2, 0.012}}, 0.002);
}

// A soft low tick: heard, but plainly not a turn.
std::vector<double> Refused() {
  return OneNote(0.04, 210, 190, {{1, 1, 0.012}, {3, 0.3, 0.006}}, 0.001);
}

std::vector<double> Land() {
  return OneNote(0.14, 150, 85, {{1, 1, 0.045}, {2, 0.4, 0.02}, {3.1, 0.15, 0.008}}, 0.002);
}

// Link k of a chain: a bell a step higher up a pentatonic scale for each
// link, with brighter upper partials, so chains are read by ear.
std::vector<double> Clear(int link) {
  static const int semitones[] = {0, 2, 4, 7, 9, 12, 14, 16};
  const double f0 = 523.2511306011972 * std::pow(2.0, semitones[link - 1] / 12.0);
  const double k = link;
  std::vector<double> s;
  AddNote(s, 0, 0.6, f0, f0,
          {{1, 1, 0.2},
           {2, 0.12 + 0.05 * k, 0.12},
           {3, 0.04 + 0.035 * k, 0.08},
           {4.2, 0.02 * k, 0.05}},
          0.003);
  // A quieter echo an octave up gives the clear its shimmer.
  AddNote(s, 0.05, 0.4, 2 * f0, 2 * f0, {{1, 0.18, 0.12}}, 0.003);
  return s;
}

std::vector<double> GameOver() {
  std::vector<double> s;
  const double notes[] = {392.0, 329.63, 261.63, 196.0};
  for (int i = 0; i < 4; ++i) {
    AddNote(s, 0.28 * i, i == 3 ? 0.9 : 0.5, notes[i], notes[i] * (i == 3 ? 0.97 : 1.0),
            {{1, 1, 0.3}, {2, 0.25, 0.15}, {3, 0.1, 0.1}}, 0.004);
  }
  return s;
}

double Mean(const std::vector<double>& s) {
  double sum = 0;
  for (double v : s) sum += v;
  return sum / static_cast<double>(s.size());
}

// Raised-cosine edges (4 ms in, 10 ms out) so the cue starts and ends at
// silence, then the DC taken out under a window that is itself zero at both
// ends, so the edges stay silent.
void Clean(std::vector<double>& s) {
  const size_t in = Samples(0.004), out = Samples(0.010);
  for (size_t i = 0; i < in && i < s.size(); ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(in);
    s[i] *= 0.5 - 0.5 * std::cos(3.141592653589793 * x);
  }
  for (size_t i = 0; i < out && i < s.size(); ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(out);
    s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(3.141592653589793 * x);
  }
  std::vector<double> window(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    window[i] = 0.5 - 0.5 * std::cos(TWO_PI * static_cast<double>(i) / static_cast<double>(s.size() - 1));
  const double shift = Mean(s) / Mean(window);
  for (size_t i = 0; i < s.size(); ++i) s[i] -= shift * window[i];
}

}  // namespace

double ShortLoudness(const std::vector<double>& signal) {
  const size_t window = Samples(0.020), hop = Samples(0.001);
  double best = 0;
  for (size_t at = 0; at < signal.size(); at += hop) {
    const size_t end = std::min(signal.size(), at + window);
    double sum = 0;
    for (size_t i = at; i < end; ++i) sum += signal[i] * signal[i];
    best = std::max(best, sum / static_cast<double>(window));
    if (end == signal.size()) break;
  }
  return std::sqrt(best);
}

std::vector<int16_t> MakeSound(const std::string& name) {
  std::vector<double> s;
  double level = 1.0;  // relative to the common loudness
  if (name == "cursor.wav") s = Cursor();
  else if (name == "confirm.wav") s = Confirm();
  else if (name == "fade.wav") s = Fade();
  else if (name == "step.wav") s = Step();
  else if (name == "turn.wav") s = Turn();
  else if (name == "refused.wav") { s = Refused(); level = 0.8; }  // -2 dB: a soft tick
  else if (name == "land.wav") s = Land();
  else if (name == "gameover.wav") s = GameOver();
  else if (name.size() == 10 && name.compare(0, 5, "clear") == 0 && name[5] >= '1' && name[5] <= '8')
    s = Clear(name[5] - '0');
  else return {};
  Clean(s);
  const double gain = TARGET_LOUDNESS * level / ShortLoudness(s);
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<int16_t>(std::lround(s[i] * gain * 32767.0));
  return out;
}
