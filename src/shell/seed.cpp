// SPDX-License-Identifier: MIT
#include "platform/platform.h"
#include "rules/random.h"
#include "shell/session.h"

// Kept apart from the generator itself so that the rules, which draw from the
// generator, never link the platform.
namespace {
int32_t seedWord = 0;
}

void RandSeed() {
  if (!PlatGivenSeed(seedWord)) {
    const uint32_t seconds = static_cast<uint32_t>(PlatCalendarSeconds());
    const uint32_t pid = static_cast<uint32_t>(PlatProcessId());
    seedWord = static_cast<int32_t>(seconds * pid);
  }
  RandSeedFrom(seedWord);
}

int32_t RunSeedWord() { return seedWord; }
