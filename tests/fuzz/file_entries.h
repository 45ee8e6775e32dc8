// SPDX-License-Identifier: MIT
// The bodies of the fuzz targets of the files the game reads from disk: the
// records table, a saved run as --watch reads it, the sound setting and the
// sound files. Shared by the libFuzzer programs and the regression test.
#pragma once

#include <cstddef>
#include <cstdint>

// ParseRecords; a table read is held to its rules and reads back the same
// once written. Aborts on a broken promise.
int FuzzRecords(const uint8_t* data, size_t size);

// The seed line, ParseScript and the frame total as --watch takes them; a
// short run read is written again by the run recorder and must play the same.
int FuzzSavedRun(const uint8_t* data, size_t size);

// ParseSoundSettings: a refusal leaves the setting alone, an acceptance is a
// volume in range that reads back the same.
int FuzzSoundSetting(const uint8_t* data, size_t size);

// DecodeWav: what it accepts is within the cap and encodes and decodes back
// to the same samples.
int FuzzWav(const uint8_t* data, size_t size);
