// LAS well-log headers, up to the data section.
#include <cstdio>

#include "data/las_file.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

// Parses the input from a stream opened on its scratch file; the stream stays this function's to
// close once readLasFile returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".las");
    if (path == nullptr) return 0;
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return 0;
    clearErrors();
    readLasFile(stream, path);
    std::fclose(stream);
    return 0;
}
