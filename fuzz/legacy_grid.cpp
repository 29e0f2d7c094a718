// Legacy record-framed grids (the old big-endian 2D and 3D formats), with and without the
// values.
#include <cstdio>
#include <vector>

#include "data/legacy_grid.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".grd");
    if (path == nullptr) return 0;
    std::vector<float> values;
    for (int pass = 0; pass < 2; ++pass) {
        FILE* stream = std::fopen(path, "rb");
        if (stream == nullptr) return 0;
        clearErrors();
        readOldGrid(stream, pass == 0 ? &values : nullptr, path);
        std::fclose(stream);
    }
    return 0;
}
