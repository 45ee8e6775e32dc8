// SPDX-License-Identifier: MIT
// zumbo-make-sounds: writes the game's sound files into a folder (resource/).
// Same bytes on every run: no randomness, no clock.
#include <cstdio>
#include <fstream>
#include <string>

#include "sound/sound_bank.h"
#include "sound/wav.h"
#include "sound/synth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zumbo-make-sounds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const std::string& name : SoundFileNames()) {
    const std::vector<int16_t> samples = MakeSound(name);
    if (samples.empty()) {
      std::fprintf(stderr, "zumbo-make-sounds: no recipe for %s\n", name.c_str());
      return 1;
    }
    const std::string path = folder + "/" + name;
    const std::string bytes = EncodeWav(samples);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "zumbo-make-sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
