// Implements: the calendar seconds and process id that seed the generator; in
// scripted mode, the values that make the seed word the script asked for.
#include <ctime>

#include <unistd.h>

#include "platform/platform_state.h"

int64_t PlatCalendarSeconds() {
  if (Plat.mode == PlatMode::Scripted || Plat.watching) return static_cast<uint32_t>(Plat.script.seed);
  return static_cast<int64_t>(std::time(nullptr));
}

int PlatProcessId() {
  if (Plat.mode == PlatMode::Scripted || Plat.watching) return 1;
  return static_cast<int>(getpid());
}
