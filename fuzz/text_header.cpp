// "#"-line text headers of data files: keywords, fields, projections and the problem
// report.
#include <cstdio>

#include "data/data_header.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".dat");
    if (path == nullptr) return 0;
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return 0;
    clearErrors();
    int firstDataChar = 0;
    parseDataHeader(stream, path, 0, &firstDataChar);
    std::fclose(stream);
    return 0;
}
