// SPDX-License-Identifier: MIT
// Implements: the calendar seconds and process id that seed the generator, and
// the seed a scripted or watched run gives instead. A scripted run's calendar
// stands still at its seed, so its runs and records are named the same each
// time; a watched run (the page's ?seed=N among them) dates by the clock.
#include <ctime>

#include <unistd.h>

#include "platform/platform_state.h"

int64_t PlatCalendarSeconds() {
  if (Plat.mode == PlatMode::Scripted) return static_cast<uint32_t>(Plat.script.seed);
  return static_cast<int64_t>(std::time(nullptr));
}

bool PlatGivenSeed(int32_t& seed) {
  if (Plat.mode != PlatMode::Scripted && !Plat.watching) return false;
  seed = Plat.script.seed;
  return true;
}

int PlatProcessId() {
  if (Plat.mode == PlatMode::Scripted || Plat.watching) return 1;
  return static_cast<int>(getpid());
}
