// Binary grid files (every magic and byte order, plain and bricked bodies), read whole with
// the border stripped, whole as stored, and header only.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/grid_file.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".3grd");
    if (path == nullptr) return 0;
    std::vector<float> values;
    for (int pass = 0; pass < 3; ++pass) {
        clearErrors();
        DataHeaderPtr header = readGridPath(path, pass == 2 ? nullptr : &values, pass == 0);
        if (header && header->grid && pass == 2) {
            // The data readers of a known header, as the grid library calls them.
            // The stored counts include the border while its flag is set; the readers refuse
            // a destination that is too small, so a capped one is enough.
            const GridInfo& grid = *header->grid;
            int64_t border = hasGridBorder(header.get()) ? 2 : 0;
            int64_t nx = grid.nx + border, ny = grid.ny + border, nz = header->type == 6 ? grid.nz + border : 1;
            if (nx > 0 && ny > 0 && nz > 0 && nx <= (1 << 20) && ny <= (1 << 20) && nz <= (1 << 20)) {
                size_t count = static_cast<size_t>(std::min<int64_t>(nx * ny * nz, 1 << 20));
                std::vector<float> reals(count);
                std::vector<uint16_t> levels(count);
                if (FILE* stream = std::fopen(path, "rb")) {
                    readGrid32Data(*header, stream, path, reals.data(), reals.size());
                    std::rewind(stream);
                    readGrid16Data(*header, stream, path, levels.data(), levels.size());
                    std::fclose(stream);
                }
            }
        }
    }
    return 0;
}
