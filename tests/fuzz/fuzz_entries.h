// SPDX-License-Identifier: MIT
// The bodies of the fuzz targets, shared by the libFuzzer programs and by the
// regression test that replays every committed input through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// DecodePng on arbitrary bytes, and again on a copy with the PNG chunk
// checksums made right; aborts when a result breaks the header's promises.
int FuzzDecodePng(const uint8_t* data, size_t size);

// Makes a private temporary folder the working directory and turns the
// archive lookup on. Returns the folder; call once per process.
std::string FuzzArchiveSetUp();

// The bytes become resource.dat; then the picture, a missing member and a
// nested one are looked up through it, and the archives closed again.
int FuzzArchiveLookup(const uint8_t* data, size_t size);

// Leaves the folder made by FuzzArchiveSetUp and removes it.
void FuzzArchiveTearDown();
