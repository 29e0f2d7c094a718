// What every fuzz target shares: the entry point libFuzzer calls and the scratch file that
// hands an input to a reader that opens files by name.
//
// The targets in fuzz/ are built two ways from the same source: with clang and libFuzzer
// (scripts/fuzz, ASan and UBSan) to search for faults, and with the normal compiler and
// support/replay_main.cpp to replay the seeds and kept reproducers in CTest.
#pragma once

#include <cstddef>
#include <cstdint>

// One input through the reader; always 0 (libFuzzer's "keep going").
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Writes the input over this process's scratch file for the extension (".faces", ".3grd",
// ...) and returns its path; the file is made once per extension in the temporary
// directory and removed when the process ends. Null when it cannot be written.
const char* fuzzInputFile(const uint8_t* data, size_t size, const char* extension);
